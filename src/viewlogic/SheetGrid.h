#pragma once

#include <cstdint>

#include "Types.h"

// The grid that cuts a whole sheet into cells, for exporting every cell and for drawing it over the
// view. Cell (0, 0) starts at the offset; each further cell follows after the spacing. What lies
// left of or above the offset is a margin that belongs to no cell. A negative offset puts the first
// cells partly before the picture: the first cell is then the first one that reaches into it.
struct TSheetGrid {
    int CellWd = 32;   // cell width, picture pixels, at least 1
    int CellHt = 32;   // cell height, picture pixels, at least 1
    int OffsetX = 0;   // left edge of the first column (the window's seX)
    int OffsetY = 0;   // top edge of the first row (the window's seY)
    int SpacingX = 0;  // pixels between two columns, at least 0
    int SpacingY = 0;  // pixels between two rows, at least 0
    friend bool operator==(const TSheetGrid&, const TSheetGrid&) = default;
};

// Spacing of a grid stays within 0 ... this, like the offsets and cell sizes within the window's range.
constexpr int kMaxSheetSpacing = 1 << 28;

// Whether every value of grid lies in its range, so that the arithmetic below cannot overflow.
bool IsValidSheetGrid(const TSheetGrid& grid);

// The cells of one axis over a picture extent: Count cells, cell k spanning
// [Start + k * Pitch, Start + k * Pitch + Cell). Every cell reaches into the picture; only the first
// (with a negative offset) and the last (at the far edge) may reach past it.
struct TSheetAxis {
    int64_t Start = 0;
    int64_t Cell = 1;
    int64_t Pitch = 1;
    int64_t Count = 0;
    int64_t Extent = 0;

    int64_t CellStart(int64_t k) const { return Start + k * Pitch; }
    int64_t CellEnd(int64_t k) const { return CellStart(k) + Cell; }
    // The cell lies wholly inside the picture.
    bool IsWhole(int64_t k) const { return CellStart(k) >= 0 && CellEnd(k) <= Extent; }
    // Cells wholly inside the picture: all but a cut first and a cut last one.
    int64_t WholeCount() const;
    friend bool operator==(const TSheetAxis&, const TSheetAxis&) = default;
};

// offset, cell and spacing must satisfy IsValidSheetGrid; extent lies in 0 ... kMaxGridCoordinate.
TSheetAxis SheetAxis(int offset, int cell, int spacing, int extent);

// A grid laid over a picture of width x height (each at most kMaxGridCoordinate, as every picture is):
// Columns() x Rows() cells, every one reaching into the picture. Cells are numbered from 0 in rows, left to
// right: index = row * Columns() + column.
class TSheetLayout {
public:
    TSheetLayout() = default;
    // grid must satisfy IsValidSheetGrid.
    TSheetLayout(const TSheetGrid& grid, int width, int height);

    const TSheetGrid& Grid() const { return grid_; }
    const TSheetAxis& Across() const { return across_; }
    const TSheetAxis& Down() const { return down_; }
    int64_t Columns() const { return across_.Count; }
    int64_t Rows() const { return down_.Count; }
    int64_t CellCount() const { return Columns() * Rows(); }
    int64_t WholeCellCount() const { return across_.WholeCount() * down_.WholeCount(); }

    // The whole cell, which may reach past the picture.
    TRect CellRect(int64_t row, int64_t column) const;
    // The part of the cell inside the picture.
    TRect CellInside(int64_t row, int64_t column) const;
    bool IsWhole(int64_t row, int64_t column) const;
    friend bool operator==(const TSheetLayout&, const TSheetLayout&) = default;

private:
    TSheetGrid grid_;
    TSheetAxis across_;
    TSheetAxis down_;
};
