/*
 * Lays a sheet grid over a picture, one axis at a time. SheetAxis finds the first cell that
 * reaches into the picture and counts the cells up to the far edge. TSheetLayout pairs two such
 * axes with the grid and answers cell rectangles and wholeness from them. IsValidSheetGrid bounds
 * the inputs of this 64-bit arithmetic.
 */
#include "SheetGrid.h"

#include <algorithm>

#include "ViewGeometry.h"

namespace {

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// Rounds up for a non-negative numerator and a positive denominator, which every caller here
// passes.
int64_t CeilDiv(int64_t numerator, int64_t denominator) {
    return (numerator + denominator - 1) / denominator;
}

}  // namespace

bool IsValidSheetGrid(const TSheetGrid& grid) {
    return InRange(grid.CellWd, 1, kMaxGridCoordinate) && InRange(grid.CellHt, 1, kMaxGridCoordinate) &&
           InRange(grid.OffsetX, -kMaxGridCoordinate, kMaxGridCoordinate) &&
           InRange(grid.OffsetY, -kMaxGridCoordinate, kMaxGridCoordinate) &&
           InRange(grid.SpacingX, 0, kMaxSheetSpacing) && InRange(grid.SpacingY, 0, kMaxSheetSpacing);
}

int64_t TSheetAxis::WholeCount() const {
    if (Count == 0) {
        return 0;
    }
    if (Count == 1) {
        return IsWhole(0) ? 1 : 0;
    }
    // Only the first and last cells can be cut, so at most two are subtracted. Count 1 needs its
    // own case, or one cut cell would be subtracted twice.
    return Count - (IsWhole(0) ? 0 : 1) - (IsWhole(Count - 1) ? 0 : 1);
}

TSheetAxis SheetAxis(int offset, int cell, int spacing, int extent) {
    TSheetAxis axis;
    axis.Cell = cell;
    axis.Pitch = int64_t(cell) + spacing;
    axis.Extent = extent;
    // The first cell is the first that ends after pixel 0 (cells before it lie wholly outside).
    const int64_t skipped = int64_t(offset) + cell > 0 ? 0 : CeilDiv(1 - int64_t(cell) - offset, axis.Pitch);
    axis.Start = offset + skipped * axis.Pitch;
    // Continuing with extent 100: ceil(106 / 32) = 4 cells, starting at -6, 26, 58 and 90, the
    // last reaching past the edge. An offset at or beyond the extent gives no cells.
    axis.Count = extent > 0 && axis.Start < extent ? CeilDiv(extent - axis.Start, axis.Pitch) : 0;
    return axis;
}

TSheetLayout::TSheetLayout(const TSheetGrid& grid, int width, int height)
    : grid_(grid),
      across_(SheetAxis(grid.OffsetX, grid.CellWd, grid.SpacingX, width)),
      down_(SheetAxis(grid.OffsetY, grid.CellHt, grid.SpacingY, height)) {}

TRect TSheetLayout::CellRect(int64_t row, int64_t column) const {
    return {int(across_.CellStart(column)), int(down_.CellStart(row)), int(across_.CellEnd(column)),
            int(down_.CellEnd(row))};
}

TRect TSheetLayout::CellInside(int64_t row, int64_t column) const {
    const TRect cell = CellRect(row, column);
    // Clamps each side to 0 ... extent, so a cut first or last cell gives only its visible part.
    return {std::max(cell.Left, 0), std::max(cell.Top, 0), int(std::min<int64_t>(cell.Right, across_.Extent)),
            int(std::min<int64_t>(cell.Bottom, down_.Extent))};
}

bool TSheetLayout::IsWhole(int64_t row, int64_t column) const {
    return across_.IsWhole(column) && down_.IsWhole(row);
}
