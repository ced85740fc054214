// The window's pure rules: grid snapping, the view mapping and its zoom limits, the outline's
// pixels and the cell-size text.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "CellSizeText.h"
#include "Grid.h"
#include "ViewGeometry.h"

namespace {

TEST(GridTest, SnapPutsPointsOnTheShiftedGrid) {
    struct Case {
        int p, o, c, expected;
    };
    // The cases follow offset + (p - offset) / cell * cell with truncation toward zero: 41 with
    // offset 10 gives 31 / 32 = 0, so 10; -22 gives -32 / 32 = -1, so -22; -40 with offset 0 gives
    // -32, not -64.
    const Case cases[] = {
        {40, 0, 32, 32},
        {70, 0, 32, 64},
        {31, 0, 32, 0},
        {0, 0, 32, 0},
        // Left of the offset, within a cell, still snaps to the offset (truncation toward zero).
        {0, 10, 32, 10},
        {41, 10, 32, 10},
        {42, 10, 32, 42},
        {-21, 10, 32, 10},
        {-22, 10, 32, -22},
        {-40, 0, 32, -32},
        {5, 0, 1, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Snap(c.p, c.o, c.c), c.expected) << c.p << " " << c.o << " " << c.c;
    }
}

TEST(GridTest, DragSpanIncludesTheAnchorCellOnlyRightOrDown) {
    struct Case {
        int anchor, pointerCell, cell;
        TDragSpan expected;
    };
    // TDragSpan reads as start and length: from anchor 64 back to the cell at -32 it runs 96
    // pixels up to 64, the anchor's edge, while from 32 right to the cell at 96 it runs 96 pixels
    // to 128.
    const Case cases[] = {
        {32, 32, 32, {32, 32}},  // same cell
        {32, 96, 32, {32, 96}},  // right: anchor through pointer cell
        {32, 0, 32, {0, 32}},    // left: pointer cell up to the anchor's edge
        {64, -32, 32, {-32, 96}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DragSpan(c.anchor, c.pointerCell, c.cell), c.expected) << c.anchor << " " << c.pointerCell;
    }
}

TEST(GridTest, NearestCellEdgeMovesToTheShiftedGrid) {
    struct Case {
        int edge, o, c, expected;
    };
    // Edges move to the nearer line counted from the offset, halves going up: 64 with offset 5 is
    // 59 / 32 = 1.84 cells, so 69; 80 is exactly 2.5 cells and goes to 96; 13 with offset 1 and
    // cell 5 is 2.4 cells, so 11.
    const Case cases[] = {{64, 5, 32, 69},
                          {80, 0, 32, 96},
                          {79, 0, 32, 64},
                          {64, 0, 32, 64},
                          {0, -5, 32, -5},
                          // Odd cells: an edge goes to the nearer grid line.
                          {3, 0, 7, 0},
                          {4, 0, 7, 7},
                          {10, 0, 7, 7},
                          {11, 0, 7, 14},
                          {12, 1, 5, 11},
                          {13, 1, 5, 11},
                          {14, 1, 5, 16}};
    for (const Case& c : cases) {
        EXPECT_EQ(NearestCellEdge(c.edge, c.o, c.c), c.expected) << c.edge << " " << c.o << " " << c.c;
    }
}

TEST(GridTest, OddCellSizesPutEveryPixelInExactlyOneCell) {
    // Every pixel from the offset on snaps to the left edge of the cell that holds it, and a drag
    // over whole cells spans whole cells.
    for (const int cell : {1, 3, 5, 7, 33}) {
        for (const int offset : {0, 2, -3}) {
            for (int p = offset; p < offset + 5 * cell; ++p) {
                const int edge = Snap(p, offset, cell);
                EXPECT_LE(edge, p) << cell << " " << offset << " " << p;
                EXPECT_GT(edge + cell, p) << cell << " " << offset << " " << p;
                // Since p starts at the offset, edge - offset is never negative, so a zero
                // remainder means the edge lies on a grid line.
                EXPECT_EQ((edge - offset) % cell, 0) << cell << " " << offset << " " << p;
            }
            // The fourth cell's last pixel snaps to offset + 3 * cell, so a drag from the second
            // cell covers three cells from offset + cell.
            const TDragSpan span = DragSpan(offset + cell, Snap(offset + 4 * cell - 1, offset, cell), cell);
            EXPECT_EQ(span, (TDragSpan{offset + cell, 3 * cell})) << cell << " " << offset;
        }
    }
}

TEST(ViewGeometryTest, ZoomStepsAreExactAndMapBothWays) {
    // Fourteen steps landing exactly on 0 show the step is exact in binary floating point; a
    // drifting exponent would never return to 1:1.
    float zoomExp = 0;
    for (int i = 0; i < 7; ++i) {
        zoomExp += kZoomStep;
    }
    for (int i = 0; i < 7; ++i) {
        zoomExp -= kZoomStep;
    }
    EXPECT_EQ(zoomExp, 0.0f);

    const double root2 = DisplayScale(0.5f);
    EXPECT_EQ(root2, std::sqrt(2.0));
    struct Case {
        double scale;
        int display, picture;
    };
    // Conversions truncate toward zero: 100 / sqrt(2) = 70.7 gives 70, -3 / sqrt(2) = -2.12 gives
    // -2, 420 * sqrt(2) = 593.97 gives 593 and -0.5 gives 0.
    const Case toPicture[] = {{2, 40, 20},      {2, 70, 35},     {0.5, 7, 14},
                              {root2, 100, 70}, {root2, -3, -2}, {1, -40, -40}};
    for (const Case& c : toPicture) {
        EXPECT_EQ(DisplayToPicture(c.display, c.scale), c.picture) << c.scale << " " << c.display;
    }
    EXPECT_EQ(PictureToDisplay(32, 2), 64);
    EXPECT_EQ(PictureToDisplay(420, root2), 593);
    EXPECT_EQ(PictureToDisplay(-1, 0.5), 0);
    // Far outside the picture the quotient is held inside the grid's range.
    EXPECT_EQ(DisplayToPicture(1 << 30, kMinDisplayScale), kMaxGridCoordinate);
}

TEST(ViewGeometryTest, DisplaySizeStopsWhereTheViewCannotReach) {
    // Sizes truncate: 420 and 315 at 2^-0.5 are 296.98 and 222.7, so 296 x 222.
    EXPECT_EQ(DisplaySizeAt(420, 315, 1), std::optional(TDisplaySize{420, 315}));
    EXPECT_EQ(DisplaySizeAt(420, 315, DisplayScale(-0.5f)), std::optional(TDisplaySize{296, 222}));
    EXPECT_EQ(DisplaySizeAt(3, 3, DisplayScale(-20)), std::optional(TDisplaySize{0, 0}));
    EXPECT_EQ(DisplaySizeAt(8192, 8192, 16), std::optional(TDisplaySize{131072, 131072}));
    // 4096 * 2^11.5 is about 11.9 million pixels and fits; even a 0 x 0 picture has no size at 25
    // or -33, so the exponent is bounded too.
    EXPECT_TRUE(DisplaySizeAt(1, 4096, DisplayScale(11.5f)).has_value());
    EXPECT_FALSE(DisplaySizeAt(1, 4096, DisplayScale(12)).has_value());  // 2^24 > the widget limit
    EXPECT_FALSE(DisplaySizeAt(0, 0, DisplayScale(25)).has_value());     // even an empty picture
    EXPECT_FALSE(DisplaySizeAt(0, 0, DisplayScale(-33)).has_value());

    // A requested exponent is stepped back to a showable one: 12 on a 1 x 4096 picture comes back
    // half a step to 11.5, and -40 is raised to -32.
    EXPECT_EQ(ShowableZoomExp(2, 100, 100), 2.0f);
    EXPECT_EQ(ShowableZoomExp(12, 1, 4096), 11.5f);
    EXPECT_EQ(ShowableZoomExp(-40, 10, 10), -32.0f);
}

TEST(ViewGeometryTest, ZoomIsReachableOnlyWhereTheViewCanShowThePicture) {
    EXPECT_TRUE(ZoomReachable(0, 420, 315));
    EXPECT_TRUE(ZoomReachable(11.5f, 1, 4096));
    EXPECT_FALSE(ZoomReachable(12, 1, 4096));
    EXPECT_TRUE(ZoomReachable(-32, 420, 315));
    EXPECT_FALSE(ZoomReachable(-32.5f, 420, 315));
    // Equal numbers of steps in and out, each one reachable, come back to exactly 1:1.
    float zoomExp = 0;
    int steps = 0;
    // Steps in from 1:1 until the next step would not be reachable for a 300 x 200 picture, then
    // takes as many steps back out.
    while (ZoomReachable(zoomExp + kZoomStep, 300, 200)) {
        zoomExp += kZoomStep;
        ++steps;
    }
    EXPECT_GT(steps, 20);
    while (steps-- > 0) {
        zoomExp -= kZoomStep;
    }
    EXPECT_EQ(zoomExp, 0.0f);
}

TEST(ViewGeometryTest, ZoomingKeepsThePicturePointAtTheMiddleOfTheView) {
    struct Case {
        const char* name;
        int64_t scroll;
        int view;
        int64_t display;
        double oldScale, newScale;
        int64_t newDisplay;
        int newView;
        int64_t expected;
    };
    // The middle point scroll + view / 2 is divided by the old scale, multiplied by the new, and
    // half the new view taken off; a growing view gives 300 * 2 - 150 = 450, and a display smaller
    // than the new view gives 0.
    const Case cases[] = {
        // Middle at display 300 = picture 300; at scale 2 it lies at 600, so the view starts at 550.
        {"in, scrolled", 250, 100, 1000, 1, 2, 2000, 100, 550},
        {"out, scrolled", 550, 100, 2000, 2, 1, 1000, 100, 250},
        {"in, whole picture in view: its middle stays in the middle", 0, 500, 400, 1, 2, 800, 500, 150},
        {"near the end: held by the scroll range", 900, 100, 1000, 1, 2, 2000, 100, 1850},
        {"out to a display smaller than the view", 550, 100, 2000, 2, 0.5, 500, 100, 100},
        {"out to less than the view: no scrolling", 100, 300, 1000, 1, 0.25, 250, 300, 0},
        {"a view that grows with the zoom", 250, 100, 1000, 1, 2, 2000, 300, 450},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            ScrollKeepingCentre(c.scroll, c.view, c.display, c.oldScale, c.newScale, c.newDisplay, c.newView),
            c.expected)
            << c.name;
    }
}

TEST(ViewGeometryTest, OutlineInvertsEachPixelOnceAndIsItsOwnUndo) {
    struct Case {
        int64_t x, y, w, h;
    };
    const Case cases[] = {{0, 64, 64, 64}, {3, 2, 5, 4}, {3, 2, 0, 4},
                          {3, 2, 5, 0},    {3, 2, 0, 0}, {-2, -3, 6, 7}};
    using Pixel = std::pair<int64_t, int64_t>;
    // Erase removes a present pixel, otherwise it is inserted, so a pixel touched twice is gone,
    // as with an inverting pen.
    const auto toggle = [](std::set<Pixel>& pixels, const Pixel& pixel) {
        if (!pixels.erase(pixel)) {
            pixels.insert(pixel);
        }
    };
    for (const Case& c : cases) {
        // The pen's path, walked pixel by pixel without each line's end point; a pixel passed an
        // even number of times is back to its colour.
        std::set<Pixel> expected;
        const Pixel corners[] = {
            {c.x, c.y}, {c.x + c.w, c.y}, {c.x + c.w, c.y + c.h}, {c.x, c.y + c.h}, {c.x, c.y}};
        for (int line = 0; line < 4; ++line) {
            auto [px, py] = corners[line];
            const auto [ex, ey] = corners[line + 1];
            while (px != ex || py != ey) {
                toggle(expected, {px, py});
                // Each step moves one pixel by the sign of the remaining difference, so a line of
                // n pixels toggles n and leaves its end for the next line.
                px += (ex > px) - (ex < px);
                py += (ey > py) - (ey < py);
            }
        }
        std::set<Pixel> actual;
        // Segments are half-open rectangles; their pixels, each toggled, must leave exactly the
        // pixels the pen path passes an odd number of times.
        for (const TDisplayRect& segment : OutlineSegments(c.x, c.y, c.w, c.h)) {
            for (int64_t y = segment.Top; y < segment.Bottom; ++y) {
                for (int64_t x = segment.Left; x < segment.Right; ++x) {
                    toggle(actual, {x, y});
                }
            }
        }
        EXPECT_EQ(actual, expected) << c.x << " " << c.y << " " << c.w << " " << c.h;
    }
}

TEST(CellSizeTextTest, FollowsTheSlashFormAndRejectsUnusableSizes) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    // Other cell size 24, picture extent 200.
    const Case cases[] = {
        {"16", 16},
        {" 16 ", 16},
        {"+16", 16},
        {"", 24},
        {"/", 24},
        {"/4", 50},
        {"/3", 66},
        {"/0", std::nullopt},
        {"abc", std::nullopt},
        {"16px", std::nullopt},
        {"/abc", std::nullopt},
        {"0", std::nullopt},
        {"-8", std::nullopt},
        {"+-8", std::nullopt},
        {"/-2", std::nullopt},
        {"/300", std::nullopt},
        {"999999999999", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"268435457", std::nullopt},
    };
    // Empty text and "/" take the other size 24; "/n" divides the extent 200 and floors, so "/3"
    // is 66, and a quotient of 0, as "/300" gives, is refused.
    for (const Case& c : cases) {
        EXPECT_EQ(ParseCellSize(c.text, 24, 200), c.expected) << '"' << c.text << '"';
    }
}

}  // namespace

namespace {

TEST(ViewGeometryTest, ZoomKeepsThePointUnderThePointer) {
    struct Case {
        const char* name;
        int64_t scroll;
        int point;
        double oldScale, newScale;
        int64_t newDisplay;
        int newView;
        int64_t expected;
    };
    const Case cases[] = {
        // Pointer at view 30 of a view scrolled to 100: picture 130; at scale 2 it lies at 260.
        {"in", 100, 30, 1, 2, 2000, 300, 230},
        {"out", 230, 30, 2, 1, 1000, 300, 100},
        {"by a step of sqrt 2", 0, 100, 1, std::sqrt(2.0), 1414, 300, 41},
        {"out to less than the view: no scrolling", 100, 30, 1, 0.25, 250, 300, 0},
        {"near the start: held at 0", 0, 10, 2, 1, 1000, 300, 0},
        {"near the end: held by the scroll range", 900, 50, 1, 2, 2000, 300, 1700},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrollKeepingPoint(c.scroll, c.point, c.oldScale, c.newScale, c.newDisplay, c.newView),
                  c.expected)
            << c.name;
    }
}

TEST(ViewGeometryTest, FitTakesTheLargestStepAtWhichTheWholePictureFits) {
    struct Case {
        const char* name;
        int width, height, viewWidth, viewHeight;
        float expected;
    };
    // 100 x 50 in 400 x 300 fits at 2 (400 x 200) but not at 2.5 (565 wide); 401 wide in 400 drops
    // one half step to -0.5, 283 wide.
    const Case cases[] = {
        {"exactly the view", 400, 300, 400, 300, 0},
        {"one pixel too large", 401, 300, 400, 300, -0.5f},
        {"small: zoomed in", 100, 50, 400, 300, 2},
        {"a step of sqrt 2", 100, 100, 150, 150, 0.5f},
        {"the height decides", 100, 400, 1000, 300, -0.5f},
        {"8192 x 8192 on a 1280 x 1024 screen", 8192, 8192, 1260, 900, -3.5f},
        {"a very long strip", 1 << 20, 1, 1000, 1000, -10.5f},
        {"1 x 1 in a large view", 1, 1, 1000, 1000, 9.5f},
    };
    for (const Case& c : cases) {
        const float exp = FitZoomExp(0, c.width, c.height, c.viewWidth, c.viewHeight);
        EXPECT_EQ(exp, c.expected) << c.name;
        // The returned exponent must give a showable size within both sides of the view.
        const auto fitted = DisplaySizeAt(c.width, c.height, DisplayScale(exp));
        ASSERT_TRUE(fitted) << c.name;
        EXPECT_LE(fitted->Width, c.viewWidth) << c.name;
        EXPECT_LE(fitted->Height, c.viewHeight) << c.name;
    }
    EXPECT_EQ(FitZoomExp(1.5f, 0, 0, 400, 300), 1.5f) << "an empty picture keeps its zoom";
    EXPECT_EQ(FitZoomExp(1.5f, 40, 30, 0, 300), 1.5f) << "so does an empty view";
}

TEST(ViewGeometryTest, ZoomPercentText) {
    // Percentages are 100 * 2^exp in few digits: 70.7 becomes 71%, 8.84 becomes 8.8%.
    const std::pair<float, const char*> cases[] = {
        {0, "100%"}, {0.5f, "141%"},  {-0.5f, "71%"}, {1, "200%"},
        {-3, "12%"}, {-3.5f, "8.8%"}, {-8, "0.39%"},  {4, "1600%"},
    };
    for (const auto& [exp, text] : cases) {
        EXPECT_EQ(ZoomPercentText(exp), text) << exp;
    }
}

}  // namespace
