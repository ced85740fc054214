/*
 * Works out which display pixels of a painted strip carry the sheet grid, for each axis
 * separately. GridShownAt decides whether the grid is drawn at all. GridMarks then maps only the
 * cells near the strip to display pixels and marks each cell's two line pixels and the pixels
 * between them. TGridRegion combines the marks of the two axes.
 */
#include "GridOverlay.h"

#include <algorithm>
#include <cmath>

#include "ViewGeometry.h"

namespace {

// Clips [from, through] to the region. With first 100 and 50 entries, from 140 through 160 marks
// entries 40 to 49. A range outside the region marks nothing.
void Mark(std::vector<uint8_t>& marks, int64_t first, int64_t from, int64_t through) {
    const int64_t last = first + int64_t(marks.size()) - 1;
    for (int64_t i = std::max(from, first); i <= std::min(through, last); ++i) {
        marks[size_t(i - first)] = 1;
    }
}

}  // namespace

bool GridShownAt(const TSheetLayout& layout, double scale) {
    return layout.CellCount() > 0 && double(layout.Grid().CellWd) * scale >= kMinGridCellDisplay &&
           double(layout.Grid().CellHt) * scale >= kMinGridCellDisplay;
}

TGridMarks GridMarks(const TSheetAxis& axis, double scale, int64_t first, int count) {
    TGridMarks marks{std::vector<uint8_t>(size_t(count)), std::vector<uint8_t>(size_t(count))};
    if (axis.Count == 0 || count <= 0) {
        return marks;
    }
    // Only the cells whose lines can fall into the region, with one more on each side for rounding.
    const double from = (double(first) / scale - double(axis.Start) - double(axis.Cell)) / double(axis.Pitch);
    const double to = (double(first + count) / scale - double(axis.Start)) / double(axis.Pitch);
    const int64_t low = std::max<int64_t>(0, int64_t(std::floor(from)) - 1);
    const int64_t high = std::min<int64_t>(axis.Count - 1, int64_t(std::floor(to)) + 1);
    for (int64_t k = low; k <= high; ++k) {
        const int64_t start = PictureToDisplay(axis.CellStart(k), scale);
        const int64_t end = PictureToDisplay(axis.CellEnd(k), scale);
        Mark(marks.Line, first, start, start);
        Mark(marks.Line, first, end, end);
        Mark(marks.Span, first, start, end);
    }
    return marks;
}
