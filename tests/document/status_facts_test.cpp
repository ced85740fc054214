// What the status bar tells: the pixel and cell under the pointer for a table of pointer positions,
// grids and zooms, the selection with the cells it spans, the picture's kind and the zoom.
#include <gtest/gtest.h>

#include "../model/PictureTestSupport.h"
#include "Document.h"
#include "StatusFacts.h"
#include "ViewGeometry.h"

using namespace picture_test;

namespace {

// Each test opens a TestPicture in a fresh TDocument, sets grid or zoom through the document's
// setters, calls StatusFactsOf with a display point or std::nullopt and checks one part of the
// TStatusFacts it returns. The pointer cases go through cell size, offset, spacing and zoom
// together. The selection test first checks CellsSpanned on its own and then a drag made through
// BeginDrag, DragTo and EndDrag. The picture test reads pixel format and transparency from
// pictures of several forms, and finally the cell size and zoom of a document that was never
// opened.
TEST(StatusFactsTest, PointerPixelAndCellForPositionsGridsAndZooms) {
    struct Case {
        const char* Name;
        TSheetGrid Grid;
        float ZoomExp;
        TPoint Display;
        // Empty when the point lies outside the picture; a present value with an empty cell means
        // the pixel lies outside every cell.
        std::optional<TPointerFacts> Expected;
    };
    // Cell indices run along rows: with 32-pixel cells a 100-pixel width has 4 columns, so column
    // 3 of row 2 is index 2 * 4 + 3 = 11.
    const auto cell = [](int64_t column, int64_t row, int64_t index) {
        return std::optional<TCellPlace>(TCellPlace{column, row, index});
    };
    // A 100 x 70 picture.
    const Case cases[] = {
        {"top-left", {32, 32, 0, 0, 0, 0}, 0, {0, 0}, TPointerFacts{0, 0, cell(0, 0, 0)}},
        {"second row", {32, 32, 0, 0, 0, 0}, 0, {40, 33}, TPointerFacts{40, 33, cell(1, 1, 5)}},
        {"last partial cell", {32, 32, 0, 0, 0, 0}, 0, {99, 69}, TPointerFacts{99, 69, cell(3, 2, 11)}},
        {"zoomed in twice", {32, 32, 0, 0, 0, 0}, 1, {81, 67}, TPointerFacts{40, 33, cell(1, 1, 5)}},
        {"zoomed out", {32, 32, 0, 0, 0, 0}, -1, {20, 17}, TPointerFacts{40, 34, cell(1, 1, 5)}},
        {"zoomed in by a step", {10, 10, 0, 0, 0, 0}, 0.5f, {15, 15}, TPointerFacts{10, 10, cell(1, 1, 11)}},
        {"in the margin before the offset", {16, 16, 5, 3, 0, 0}, 0, {4, 10}, TPointerFacts{4, 10, {}}},
        {"after the offset", {16, 16, 5, 3, 0, 0}, 0, {21, 19}, TPointerFacts{21, 19, cell(1, 1, 7)}},
        {"in the gap after a cell: that cell",
         {8, 8, 0, 0, 2, 2},
         0,
         {9, 0},
         TPointerFacts{9, 0, cell(0, 0, 0)}},
        {"after the gap: the next cell",
         {8, 8, 0, 0, 2, 2},
         0,
         {10, 10},
         TPointerFacts{10, 10, cell(1, 1, 11)}},
        {"a negative offset: the cut first cell counts",
         {32, 32, -16, 0, 0, 0},
         0,
         {20, 0},
         TPointerFacts{20, 0, cell(1, 0, 1)}},
        {"outside the picture", {32, 32, 0, 0, 0, 0}, 0, {100, 5}, std::nullopt},
    };
    // The expected pixels bear out a scale of 2 to the ZoomExp: at 1, display (81, 67) halves to
    // (40, 33); at 0.5, 15 / 1.414 gives 10. A 5-pixel offset leaves 95 pixels, which is 6 columns
    // of 16, so cell (1, 1) is index 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDocument document;
        document.Open(TestPicture(pf24bit, TForm::Opaque, 100, 70), "");
        // Grid and zoom are set before StatusFactsOf, so every case sees its own grid and zoom.
        document.SetCellSize(c.Grid.CellWd, c.Grid.CellHt);
        document.SetOffset(c.Grid.OffsetX, c.Grid.OffsetY);
        document.SetSpacing(c.Grid.SpacingX, c.Grid.SpacingY);
        document.SetZoomExp(c.ZoomExp);
        EXPECT_EQ(StatusFactsOf(document, c.Display).Pointer, c.Expected);
    }
}

TEST(StatusFactsTest, SelectionCountsTheCellsItSpans) {
    struct Case {
        int Length, Cell, Spacing;
        int64_t Cells;
    };
    const Case cases[] = {
        {32, 32, 0, 1}, {96, 32, 0, 3}, {48, 32, 0, 2}, {1, 32, 0, 1}, {0, 32, 0, 0},
        {8, 8, 2, 1},   {18, 8, 2, 2},  {28, 8, 2, 3},  {20, 8, 2, 2}, {-5, 8, 0, 0},
    };
    // The expected counts match length over (cell + spacing), rounded up and never below 0: 20
    // over 10 gives 2, because a trailing gap starts no new cell.
    for (const Case& c : cases) {
        EXPECT_EQ(CellsSpanned(c.Length, c.Cell, c.Spacing), c.Cells)
            << c.Length << " " << c.Cell << " " << c.Spacing;
    }
    TDocument document;
    document.Open(TestPicture(pf24bit, TForm::Opaque, 100, 70), "");
    // Before any drag there is no selection.
    EXPECT_EQ(StatusFactsOf(document, std::nullopt).Selection, std::nullopt);
    document.BeginDrag(40, 10);
    document.DragTo(99, 40);
    document.EndDrag();
    // The drag snaps to whole cells: across, 40 to 99 covers cells from 32 to 128, three wide,
    // past the 100-pixel edge; down, 10 to 40 covers two rows, 64 high.
    EXPECT_EQ(StatusFactsOf(document, std::nullopt).Selection, (TSelectionFacts{32, 0, 96, 64, 3, 2}));
}

TEST(StatusFactsTest, PictureKindCellSizeAndZoom) {
    struct Case {
        TPixelFormat Format;
        TForm Form;
        TPictureFacts Expected;
    };
    const Case cases[] = {
        {pf24bit, TForm::Opaque, {9, 7, 24, false, false}},
        {pf32bit, TForm::Alpha, {9, 7, 32, false, true}},
        {pf8bit, TForm::Opaque, {9, 7, 8, true, false}},
        {pf4bit, TForm::TransparentColour, {9, 7, 4, true, true}},
        {pf1bit, TForm::Opaque, {9, 7, 1, true, false}},
        {pf16bit, TForm::Opaque, {9, 7, 16, false, false}},
    };
    // The fourth field is true only for the palette formats, the fifth for alpha or a transparent
    // colour.
    for (const Case& c : cases) {
        TDocument document;
        document.Open(TestPicture(c.Format, c.Form, 9, 7), "");
        EXPECT_EQ(StatusFactsOf(document, std::nullopt).Picture, c.Expected) << int(c.Format);
    }
    // No picture is opened here, yet cell size and zoom are still reported.
    TDocument document;
    document.SetCellSize(50, 35);
    document.SetZoomExp(-1.5f);
    const TStatusFacts facts = StatusFactsOf(document, TPoint{0, 0});
    EXPECT_EQ(facts.CellWd, 50);
    EXPECT_EQ(facts.CellHt, 35);
    EXPECT_EQ(facts.ZoomExp, -1.5f);
    EXPECT_EQ(facts.Pointer, std::nullopt) << "an empty picture has no pixel under the pointer";
}

}  // namespace
