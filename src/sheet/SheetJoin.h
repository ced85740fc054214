#pragma once

#include <cstdint>
#include <string>

#include "CellNames.h"
#include "Picture.h"
#include "SheetGrid.h"

struct TJoinOptions {
    TSheetGrid Grid;
    // Names without ".png" or ".bmp" are read as PNG files.
    std::string NameTemplate = kDefaultCellNameTemplate;
    // Where the cell files are.
    std::string Folder;
    // {name} of the template.
    std::string SheetName;
    // Without a sheet to follow, the new sheet holds this many whole cells across and down.
    int64_t Columns = 0;
    int64_t Rows = 0;
};

struct TJoinResult {
    TPicture Sheet;
    int64_t Placed = 0;
    int64_t Missing = 0;
};

// Puts cell files back into one sheet: over a copy of like when given (its size and its pixels where
// a cell has no file), or over a blank sheet of options.Columns x options.Rows whole cells (white, or
// transparent when a cell has transparency). The sheet keeps the cells' pixel format and palette
// (with like: like's) when that holds every cell's colours, and is made 24-bit otherwise so that no
// colour is lost. A cell file holds the whole cell or, at the sheet's edges, the part of it inside the sheet.
// Raises Exception for an unreadable cell file, one of another size, a sheet too large or without any
// cell file, ECellNameTemplate for a bad template.
TJoinResult JoinCells(const TJoinOptions& options, const TPicture* like);
