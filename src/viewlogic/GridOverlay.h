#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SheetGrid.h"

// The sheet grid drawn over the zoomed view, one display pixel wide, computed only for the part of
// the view being painted. Each cell is outlined as the selection is: its lines lie on its first
// display pixel and on the first one after it.

// Cells narrower or lower than this many display pixels show no grid: the lines would hide them.
constexpr int kMinGridCellDisplay = 4;

// Whether the grid of layout is drawn at scale.
bool GridShownAt(const TSheetLayout& layout, double scale);

// One axis of a painted region [first, first + count) of the view.
struct TGridMarks {
    // Line[i]: display pixel first + i carries a line of some cell.
    std::vector<uint8_t> Line;
    // Span[i]: display pixel first + i lies between the two lines of some cell, both included.
    std::vector<uint8_t> Span;
};
TGridMarks GridMarks(const TSheetAxis& axis, double scale, int64_t first, int count);

// The marks of both axes of a region: display pixel (u, v) of the region is on the grid when a
// vertical line meets a row span or a horizontal line a column span.
struct TGridRegion {
    TGridMarks Across;
    TGridMarks Down;
    bool IsOnGrid(int x, int y) const {
        return (Across.Line[size_t(x)] && Down.Span[size_t(y)]) ||
               (Down.Line[size_t(y)] && Across.Span[size_t(x)]);
    }
};
