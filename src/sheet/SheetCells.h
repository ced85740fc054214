#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CellNames.h"
#include "Picture.h"
#include "SheetGrid.h"

// Which cells of a sheet an export takes, and under which names.
struct TCellChoice {
    TSheetGrid Grid;
    std::string NameTemplate = kDefaultCellNameTemplate;
    // {name} of the template.
    std::string SheetName;
    // The files' extension, appended to each name unless it ends in it; none for names of frames.
    std::optional<TPictureFileKind> Extension;
    // Cells that hold nothing (see IsEmptyCell) are left out.
    bool SkipEmpty = false;
    // Cells cut by the picture's edges are taken with the part inside the picture; otherwise left out.
    bool Partial = false;
    // Each cell is cut down to the box of its pixels that are not fully transparent.
    bool Trim = false;
};

struct TChosenCell {
    std::string Name;
    // The cell, or the part of it inside the sheet.
    TRect Cell;
    // What the cell's file holds: Cell, or the box within it that trimming kept. A trimmed cell
    // without a visible pixel keeps its first pixel, a transparent one.
    TRect Rect;
};

struct TChosenCells {
    std::vector<TChosenCell> Cells;
    int64_t EmptySkipped = 0;
    int64_t PartialLeftOut = 0;
};

// The cells of the grid over sheet in order (rows, left to right). Raises ECellNameTemplate for a bad
// template, Exception for an invalid grid, too many cells or a name that two cells would share.
TChosenCells ChooseCells(const TPicture& sheet, const TCellChoice& choice);

// The smallest box within rect (which lies inside the sheet) holding every pixel that is not fully
// transparent; an empty rect when there is none. alpha is the sheet's alpha plane (255 - alpha), or
// nullptr when every pixel is opaque.
TRect VisibleBounds(const TBitmap* alpha, const TRect& rect);
