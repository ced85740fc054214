#pragma once

#include <cstdint>
#include <optional>

#include "SheetGrid.h"

class TDocument;

// The cell of the grid under a picture point, numbered as the export numbers cells: in reading order
// from 0 (index = row * columns + column).
struct TCellPlace {
    int64_t Column = 0;
    int64_t Row = 0;
    int64_t Index = 0;
    friend bool operator==(const TCellPlace&, const TCellPlace&) = default;
};

// The cell whose span holds (px, py) in the grid laid over the picture: the cell and the gap after
// it, as a click there selects that cell. Nothing in the margin before the first cell or outside the
// picture.
std::optional<TCellPlace> CellAt(const TSheetLayout& layout, int px, int py);

// How many cells of size cell, spacing apart, a selection of length starting on a cell reaches into:
// whole cells with the gaps between them count exactly, a part of a cell counts as one.
int64_t CellsSpanned(int length, int cell, int spacing);

// The picture pixel under the pointer and the cell it lies in.
struct TPointerFacts {
    int X = 0;
    int Y = 0;
    std::optional<TCellPlace> Cell;
    friend bool operator==(const TPointerFacts&, const TPointerFacts&) = default;
};

struct TSelectionFacts {
    int X = 0;
    int Y = 0;
    int Wd = 0;
    int Ht = 0;
    int64_t Columns = 0;
    int64_t Rows = 0;
    friend bool operator==(const TSelectionFacts&, const TSelectionFacts&) = default;
};

// The picture's size and the kind of its pixels.
struct TPictureFacts {
    int Width = 0;
    int Height = 0;
    // Bits a pixel is stored in: 1, 4 or 8 with a palette, 15, 16, 24 or 32 without.
    int Bits = 24;
    bool Palette = false;
    // An alpha plane or a transparent colour.
    bool Transparency = false;
    friend bool operator==(const TPictureFacts&, const TPictureFacts&) = default;
};

// Everything the window's status bar tells.
struct TStatusFacts {
    std::optional<TPointerFacts> Pointer;
    std::optional<TSelectionFacts> Selection;
    TPictureFacts Picture;
    // The cell size in force (what a "/n" text comes to).
    int CellWd = 0;
    int CellHt = 0;
    float ZoomExp = 0;
};

// What the status bar tells of document with the pointer at the display pixel (x, y) of the zoomed
// view, or away from the view.
TStatusFacts StatusFactsOf(const TDocument& document, std::optional<TPoint> displayPointer);
