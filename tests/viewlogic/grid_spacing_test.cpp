// Selection rules on a grid with spacing between its cells: clicks, drags, the nearest cell after an
// offset change and the keyboard; spacing 0 keeps the rules of a grid whose cells touch.
#include <gtest/gtest.h>

#include "Grid.h"
#include "GridKeys.h"

namespace {

struct TAxis {
    int o, c, s;
};

TEST(GridSpacingTest, ZeroSpacingKeepsTheRulesOfTouchingCells) {
    const TAxis grids[] = {{0, 32, 0}, {10, 32, 0}, {-7, 5, 0}, {3, 1, 0}};
    for (const TAxis& g : grids) {
        for (int p = -80; p <= 80; ++p) {
            const int legacySnap = ((p - g.o) / g.c) * g.c + g.o;
            ASSERT_EQ(Snap(p, g.o, g.c, 0), legacySnap) << p;
            const int legacyNearest = ((p + g.c / 2 - g.o) / g.c) * g.c + g.o;
            ASSERT_EQ(NearestCellEdge(p, g.o, g.c, 0), legacyNearest) << p;
            const int anchor = Snap(7, g.o, g.c);
            const int cell = Snap(p, g.o, g.c);
            const int end = cell < anchor ? anchor : cell + g.c;
            ASSERT_EQ(DragSpan(anchor, cell, g.c, 0),
                      (TDragSpan{std::min(cell, anchor), end - std::min(cell, anchor)}))
                << p;
        }
    }
}

TEST(GridSpacingTest, ClicksAndDragsSelectWholeCellsAndTheGapsBetween) {
    // Cells of 32 starting at 1, 33, 66, ... with a one-pixel line between them (a bordered tile set),
    // and cells of 16 after a margin of 4 with gaps of 3.
    struct Case {
        const char* what;
        TAxis g;
        int press, release;  // picture coordinates along one axis
        TDragSpan expected;
    };
    const Case cases[] = {
        {"click in the first cell", {1, 32, 1}, 5, 5, {1, 32}},
        {"click on the cell's last pixel", {1, 32, 1}, 32, 32, {1, 32}},
        {"click in the gap belongs to the cell before", {1, 32, 1}, 33, 33, {1, 32}},
        {"click on the second cell's first pixel", {1, 32, 1}, 34, 34, {34, 32}},
        {"click in the margin falls into the first cell", {1, 32, 1}, 0, 0, {1, 32}},
        {"drag right over three cells", {1, 32, 1}, 5, 70, {1, 98}},
        {"drag right ending in a gap", {1, 32, 1}, 5, 66, {1, 65}},
        {"drag left stops before the anchor cell and its gap", {1, 32, 1}, 70, 5, {1, 65}},
        {"drag left by one cell", {1, 32, 1}, 40, 5, {1, 32}},
        {"wide gaps", {4, 16, 3}, 25, 62, {23, 54}},
        {"wide gaps, ending in a gap", {4, 16, 3}, 25, 60, {23, 35}},
        {"wide gaps, in the gap", {4, 16, 3}, 21, 21, {4, 16}},
        {"wide gaps, drag left", {4, 16, 3}, 60, 4, {4, 35}},
        {"spacing 0, the classic drag", {0, 32, 0}, 40, 100, {32, 96}},
        {"spacing 0, drag left leaves out the anchor", {0, 32, 0}, 40, 5, {0, 32}},
    };
    for (const Case& c : cases) {
        const int anchor = Snap(c.press, c.g.o, c.g.c, c.g.s);
        const int pointer = Snap(c.release, c.g.o, c.g.c, c.g.s);
        const TDragSpan span =
            c.press == c.release ? TDragSpan{anchor, c.g.c} : DragSpan(anchor, pointer, c.g.c, c.g.s);
        EXPECT_EQ(span.Start, c.expected.Start) << c.what;
        EXPECT_EQ(span.Length, c.expected.Length) << c.what;
    }
}

TEST(GridSpacingTest, FixedSizeMovesAndOffsetChangesLandOnCellStarts) {
    // A fixed-size selection moves with its top-left corner on the pointer's cell.
    EXPECT_EQ(Snap(100, 1, 32, 1), 100);
    EXPECT_EQ(Snap(98, 1, 32, 1), 67);
    EXPECT_EQ(Snap(99, 1, 32, 1), 67);  // the gap after the third cell
    // Moved to the nearest cell start of the changed grid: half a pitch rounds up.
    EXPECT_EQ(NearestCellEdge(34, 1, 32, 1), 34);
    EXPECT_EQ(NearestCellEdge(51, 1, 32, 1), 67);
    EXPECT_EQ(NearestCellEdge(50, 1, 32, 1), 34);
    EXPECT_EQ(NearestCellEdge(60, 0, 16, 4), 60);
    // Sums past the int range stay exact.
    EXPECT_EQ(Snap(1 << 28, -(1 << 28), 1 << 28, 1 << 28), 1 << 28);
    EXPECT_EQ(Snap((1 << 28) - 1, -(1 << 28), 1 << 28, 1 << 28), -(1 << 28));
}

TEST(GridSpacingTest, KeysMoveGrowAndJumpAlongTheCells) {
    // 100 x 70 picture, cells 20 x 10 from (2, 1) with gaps of 2 x 1: columns start at 2, 24, 46, 68,
    // 90 (the last cut by the edge); rows at 1, 12, 23, 34, 45, 56, 67.
    const TSheetLayout layout({20, 10, 2, 1, 2, 1}, 100, 70);
    using K = TSelectionKey;
    const TCellSelection none;
    const TCellSelection one{24, 12, 20, 10};
    const TCellSelection two{24, 12, 42, 10};
    struct Case {
        const char* what;
        TCellSelection before;
        K key;
        bool grow;
        TCellSelection expected;
    };
    const Case cases[] = {
        {"an arrow without a selection selects the first cell", none, K::Right, false, {2, 1, 20, 10}},
        {"Home without a selection too", none, K::RowStart, false, {2, 1, 20, 10}},
        {"right by one cell", one, K::Right, false, {46, 12, 20, 10}},
        {"left by one cell", one, K::Left, false, {2, 12, 20, 10}},
        {"down by one cell", one, K::Down, false, {24, 23, 20, 10}},
        {"up by one cell", one, K::Up, false, {24, 1, 20, 10}},
        {"a move keeps the size", two, K::Right, false, {46, 12, 42, 10}},
        {"no move past the first cell", {2, 1, 20, 10}, K::Left, false, {2, 1, 20, 10}},
        {"no move past the last cell", {90, 67, 20, 10}, K::Right, false, {90, 67, 20, 10}},
        {"no move past the last row", {90, 67, 20, 10}, K::Down, false, {90, 67, 20, 10}},
        {"Shift+Right adds a cell and its gap", one, K::Right, true, two},
        {"Shift+Down adds a row", one, K::Down, true, {24, 12, 20, 21}},
        {"Shift+Left takes a cell away", two, K::Left, true, one},
        {"Shift+Left keeps the last cell", one, K::Left, true, one},
        {"Shift+Up keeps the last row", one, K::Up, true, one},
        {"Shift+Right stops at the last cell", {68, 12, 20, 10}, K::Right, true, {68, 12, 42, 10}},
        {"Shift+Right past the last cell", {68, 12, 42, 10}, K::Right, true, {68, 12, 42, 10}},
        {"Home goes to the row's first cell", two, K::RowStart, false, {2, 12, 42, 10}},
        {"End goes to the row's last cell", one, K::RowEnd, false, {90, 12, 20, 10}},
        {"End with two cells ends at the last", two, K::RowEnd, false, {68, 12, 42, 10}},
        {"Ctrl+Home goes to the first cell", {46, 45, 20, 10}, K::First, false, {2, 1, 20, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeySelection(c.before, c.key, c.grow, layout), c.expected) << c.what;
    }
    // A picture without cells leaves everything as it was.
    EXPECT_EQ(KeySelection(none, K::Right, false, TSheetLayout({20, 10, 0, 0, 0, 0}, 0, 0)), none);
}

}  // namespace
