// The sheet grid's cell arithmetic and the grid lines drawn over the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GridOverlay.h"
#include "SheetGrid.h"
#include "ViewGeometry.h"

namespace {

// "W" for a whole cell, "P" for a partial one, in order along the axis.
std::string Kinds(const TSheetAxis& axis) {
    std::string kinds;
    for (int64_t k = 0; k < axis.Count; ++k) {
        kinds += axis.IsWhole(k) ? 'W' : 'P';
    }
    return kinds;
}

TEST(SheetGridTest, AxisCountsTheCellsThatReachIntoThePicture) {
    struct Case {
        const char* what;
        int offset, cell, spacing, extent;
        int64_t start;
        std::string kinds;
    };
    // Worked: offset -5, cell 32, extent 90 gives cells -5..27 (cut at 0), 27..59 (whole) and
    // 59..91 (cut at 90), hence "PWP"; offset -100 skips three whole cells to start at -4, and
    // both -4..28 and 28..60 are cut, by 0 and by 59.
    const Case cases[] = {
        {"exact fit", 0, 32, 0, 128, 0, "WWWW"},
        {"partial cell at the far edge", 0, 32, 0, 100, 0, "WWWP"},
        {"margin before the offset", 10, 32, 0, 106, 10, "WWW"},
        {"margin and a partial cell", 10, 32, 0, 107, 10, "WWWP"},
        {"one-pixel spacing", 1, 16, 1, 69, 1, "WWWW"},
        {"spacing: the picture ends inside a gap", 0, 16, 4, 38, 0, "WW"},
        {"spacing: the picture ends one pixel into a cell", 0, 16, 4, 41, 0, "WWP"},
        {"negative offset: the first cell is cut", -5, 32, 0, 90, -5, "PWP"},
        {"offset far before the picture skips whole cells", -100, 32, 0, 59, -4, "PP"},
        {"offset before the picture by exactly whole cells", -64, 32, 0, 64, 0, "WW"},
        {"negative offset with spacing", -40, 16, 4, 40, 0, "WW"},
        {"grid larger than the picture", 0, 64, 0, 32, 0, "P"},
        {"offset past the picture", 50, 8, 0, 40, 50, ""},
        {"empty picture", 0, 32, 0, 0, 0, ""},
        {"one-pixel cells", 0, 1, 0, 3, 0, "WWW"},
    };
    // With cell 16 and spacing 4 the pitch is 20: an extent of 38 ends in the gap 36..40, so two
    // cells count, while 41 reaches one pixel into the third cell at 40.
    for (const Case& c : cases) {
        const TSheetAxis axis = SheetAxis(c.offset, c.cell, c.spacing, c.extent);
        EXPECT_EQ(Kinds(axis), c.kinds) << c.what;
        EXPECT_EQ(axis.WholeCount(), int64_t(std::count(c.kinds.begin(), c.kinds.end(), 'W'))) << c.what;
        // Start is checked only when a cell exists; the first cell must end after 0 and the last
        // must start before the extent, so no counted cell lies wholly outside the picture.
        if (axis.Count > 0) {
            EXPECT_EQ(axis.Start, c.start) << c.what;
            EXPECT_GT(axis.CellEnd(0), 0) << c.what;
            EXPECT_LT(axis.CellStart(axis.Count - 1), c.extent) << c.what;
        }
    }
}

TEST(SheetGridTest, LayoutGivesEachCellItsRectangle) {
    // A 70 x 41 sheet, 16 x 8 cells from (3, 1) with 1 pixel between columns and 2 between rows.
    const TSheetLayout layout(TSheetGrid{16, 8, 3, 1, 1, 2}, 70, 41);
    // Columns 3..19, 20..36, 37..53 and 54..70 fill the width exactly; rows 1..9, 11..19, 21..29
    // and 31..39 fit, and a fifth row would start at 41, the height itself.
    EXPECT_EQ(layout.Columns(), 4);
    EXPECT_EQ(layout.Rows(), 4);
    EXPECT_EQ(layout.CellCount(), 16);
    struct Case {
        int64_t row, column;
        TRect rect, inside;
        bool whole;
    };
    // Rectangles read as left, top, right, bottom with right and bottom exclusive; these cells lie
    // inside the sheet, so CellInside equals CellRect.
    const Case cases[] = {
        {0, 0, {3, 1, 19, 9}, {3, 1, 19, 9}, true},       {0, 1, {20, 1, 36, 9}, {20, 1, 36, 9}, true},
        {1, 2, {37, 11, 53, 19}, {37, 11, 53, 19}, true}, {0, 3, {54, 1, 70, 9}, {54, 1, 70, 9}, true},
        {3, 0, {3, 31, 19, 39}, {3, 31, 19, 39}, true},   {3, 3, {54, 31, 70, 39}, {54, 31, 70, 39}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout.CellRect(c.row, c.column), c.rect) << c.row << "," << c.column;
        EXPECT_EQ(layout.CellInside(c.row, c.column), c.inside) << c.row << "," << c.column;
        EXPECT_EQ(layout.IsWhole(c.row, c.column), c.whole) << c.row << "," << c.column;
    }

    // Cut at both ends: a negative offset and a picture that ends inside the last cells.
    const TSheetLayout cut(TSheetGrid{10, 10, -4, 0, 0, 0}, 25, 15);
    // Columns -4..6, 6..16 and 16..26 are cut, whole and cut at width 25; rows 0..10 and 10..20
    // are whole and cut at height 15, so only row 0, column 1 is whole.
    EXPECT_EQ(cut.Columns(), 3);
    EXPECT_EQ(cut.Rows(), 2);
    EXPECT_EQ(cut.WholeCellCount(), 1);
    EXPECT_EQ(cut.CellRect(0, 0), (TRect{-4, 0, 6, 10}));
    EXPECT_EQ(cut.CellInside(0, 0), (TRect{0, 0, 6, 10}));
    EXPECT_FALSE(cut.IsWhole(0, 0));
    EXPECT_TRUE(cut.IsWhole(0, 1));
    EXPECT_EQ(cut.CellInside(1, 2), (TRect{16, 10, 25, 15}));
    // A cell is whole only when it is whole on both axes: column 1 is, but row 1 is cut.
    EXPECT_FALSE(cut.IsWhole(1, 1));
}

TEST(SheetGridTest, ValuesOutsideTheirRangesAreRefused) {
    // A default grid passes; each value at its limit passes, while one past it, a zero width, a
    // negative height or a negative spacing fails.
    EXPECT_TRUE(IsValidSheetGrid(TSheetGrid{}));
    EXPECT_TRUE(
        IsValidSheetGrid(TSheetGrid{1, 1, -kMaxGridCoordinate, kMaxGridCoordinate, 0, kMaxSheetSpacing}));
    EXPECT_FALSE(IsValidSheetGrid(TSheetGrid{0, 32, 0, 0, 0, 0}));
    EXPECT_FALSE(IsValidSheetGrid(TSheetGrid{32, -1, 0, 0, 0, 0}));
    EXPECT_FALSE(IsValidSheetGrid(TSheetGrid{32, 32, 0, 0, -1, 0}));
    EXPECT_FALSE(IsValidSheetGrid(TSheetGrid{32, 32, kMaxGridCoordinate + 1, 0, 0, 0}));
    EXPECT_FALSE(IsValidSheetGrid(TSheetGrid{32, 32, 0, 0, 0, kMaxSheetSpacing + 1}));
    // The largest values stay inside the arithmetic's range.
    const TSheetAxis far = SheetAxis(-kMaxGridCoordinate, 1, kMaxSheetSpacing, kMaxGridCoordinate);
    // Skipping the whole widest span from -kMaxGridCoordinate must land on a single cell starting
    // at 1, with no overflow on the way.
    EXPECT_EQ(far.Count, 1);
    EXPECT_EQ(far.Start, 1);
}

// The marked display pixels of [first, first + count), as a string of '|' (line), '-' (between
// lines) and '.' (neither).
std::string Marks(const TSheetAxis& axis, double scale, int first, int count) {
    const TGridMarks marks = GridMarks(axis, scale, first, count);
    std::string text;
    for (int i = 0; i < count; ++i) {
        // A line takes precedence over a span at the same pixel.
        text += marks.Line[size_t(i)] ? '|' : marks.Span[size_t(i)] ? '-' : '.';
    }
    return text;
}

TEST(GridOverlayTest, LinesLieOnEachCellsFirstPixelAndTheFirstAfterIt) {
    struct Case {
        const char* what;
        TSheetAxis axis;
        double scale;
        int first, count;
        std::string marks;
    };
    // Worked: offset -2, cell 4 gives cells -2..2, 2..6 and 6..10, so pixels 0 and 1 are span, 2
    // and 6 lines, and 7 and 8 span although the picture ends at 8; zoomed in twice, cells 1..3
    // and 4..6 become display 2..6 and 8..12.
    const Case cases[] = {
        {"cells side by side share their lines", SheetAxis(0, 4, 0, 12), 1, 0, 14, "|---|---|---|."},
        {"a margin before the first cell", SheetAxis(3, 4, 0, 11), 1, 0, 12, "...|---|---|"},
        {"spacing leaves the gap unmarked", SheetAxis(0, 4, 2, 10), 1, 0, 12, "|---|.|---|."},
        {"zoomed in twice", SheetAxis(1, 2, 1, 7), 2, 0, 14, "..|---|.|---|."},
        {"a region in the middle", SheetAxis(0, 4, 0, 40), 1, 9, 6, "---|--"},
        {"zoomed out by half", SheetAxis(0, 8, 0, 32), 0.5, 0, 17, "|---|---|---|---|"},
        {"cut cells before the picture", SheetAxis(-2, 4, 0, 8), 1, 0, 9, "--|---|--"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Marks(c.axis, c.scale, c.first, c.count), c.marks) << c.what;
    }
}

TEST(GridOverlayTest, GridIsDrawnOnlyWhereCellsStayVisible) {
    const TSheetLayout layout(TSheetGrid{8, 16, 0, 0, 0, 0}, 64, 64);
    EXPECT_TRUE(GridShownAt(layout, 1));
    // At 0.5 the narrower side of an 8 x 16 cell is 4 display pixels and the grid is still shown.
    EXPECT_TRUE(GridShownAt(layout, 0.5));
    EXPECT_FALSE(GridShownAt(layout, 0.25));                                             // 2-pixel-wide cells
    EXPECT_FALSE(GridShownAt(TSheetLayout(TSheetGrid{8, 8, 100, 0, 0, 0}, 64, 64), 1));  // no cell

    // A region far into a huge sheet looks only at the cells it shows.
    const TSheetAxis huge = SheetAxis(0, 16, 0, kMaxGridCoordinate);
    EXPECT_EQ(Marks(huge, 16, 1 << 23, 8), "|-------");
}

TEST(GridOverlayTest, RegionJoinsLinesOfOneAxisWithSpansOfTheOther) {
    // Cells 4 x 4 with 2 pixels between them: the gaps carry no grid.
    const TSheetLayout layout(TSheetGrid{4, 4, 0, 0, 2, 2}, 10, 10);
    // Both axes have lines at 0, 4, 6 and 10 and pixel 5 unmarked; a pixel is on the grid when one
    // axis has a line there and the other a line or a span, so row 5 and column 5 stay empty.
    const TGridRegion region{GridMarks(layout.Across(), 1, 0, 11), GridMarks(layout.Down(), 1, 0, 11)};
    std::vector<std::string> rows;
    for (int y = 0; y < 11; ++y) {
        std::string row;
        for (int x = 0; x < 11; ++x) {
            row += region.IsOnGrid(x, y) ? '#' : '.';
        }
        rows.push_back(row);
    }
    const std::vector<std::string> expected = {
        "#####.#####", "#...#.#...#", "#...#.#...#", "#...#.#...#", "#####.#####", "...........",
        "#####.#####", "#...#.#...#", "#...#.#...#", "#...#.#...#", "#####.#####",
    };
    EXPECT_EQ(rows, expected);
}

}  // namespace
