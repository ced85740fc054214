/*
 * Checks that TPreviewFrames turns a grid, a picture size and an optional selection into frames in
 * reading order. It also checks that the frames are counted rather than stored, and that
 * PreviewFramePicture copies one frame's pixels and alpha. Frames are read back only through Count
 * and Rect(i), so every expectation goes through the same index-to-rectangle path.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AlphaPlane.h"
#include "Bitmap.h"
#include "PreviewFrames.h"

namespace {

// Asks for Rect(i) for each index below Count(), so comparing the vector checks the number of
// frames and their order in one go.
std::vector<TRect> AllFrames(const TPreviewFrames& frames) {
    std::vector<TRect> rects;
    for (int64_t i = 0; i < frames.Count(); ++i) {
        rects.push_back(frames.Rect(i));
    }
    return rects;
}

TEST(PreviewFramesTest, CellsInReadingOrder) {
    struct Case {
        const char* Name;
        TSheetGrid Grid;
        int Width;
        int Height;
        std::optional<TRect> Selection;
        std::vector<TRect> Frames;
    };
    // Worked numbers: 40 x 33 with 16-pixel cells keeps columns at 0 and 16 and rows at 0 and 16,
    // because 32 + 16 passes both sides. With offset 1 and spacing 1, cells start at 1, 10 and 19,
    // and 19 + 8 = 27 fits in 28. With offset -5 the cell from -5 to 5 is cut and left out, and 25
    // + 10 overshoots 30. The selection from 10 to 40 holds the 8-pixel cells at 10, 20 and 30
    // when the spacing across is 2.
    const Case cases[] = {
        {"whole grid, partial cells left out",
         {16, 16, 0, 0, 0, 0},
         40,
         33,
         std::nullopt,
         {Rect(0, 0, 16, 16), Rect(16, 0, 32, 16), Rect(0, 16, 16, 32), Rect(16, 16, 32, 32)}},
        {"offset and spacing",
         {8, 8, 1, 1, 1, 1},
         28,
         19,
         std::nullopt,
         {Rect(1, 1, 9, 9), Rect(10, 1, 18, 9), Rect(19, 1, 27, 9), Rect(1, 10, 9, 18), Rect(10, 10, 18, 18),
          Rect(19, 10, 27, 18)}},
        {"a negative offset cuts the first cells",
         {10, 10, -5, 0, 0, 0},
         30,
         10,
         std::nullopt,
         {Rect(5, 0, 15, 10), Rect(15, 0, 25, 10)}},
        {"the selected block of cells",
         {8, 8, 0, 0, 2, 0},
         60,
         24,
         Rect(10, 8, 40, 24),
         {Rect(10, 8, 18, 16), Rect(20, 8, 28, 16), Rect(30, 8, 38, 16), Rect(10, 16, 18, 24),
          Rect(20, 16, 28, 24), Rect(30, 16, 38, 24)}},
        {"a cell only partly selected is left out",
         {8, 8, 0, 0, 0, 0},
         32,
         8,
         Rect(4, 0, 24, 8),
         {Rect(8, 0, 16, 8), Rect(16, 0, 24, 8)}},
        {"a selection off the grid plays as itself",
         {8, 8, 0, 0, 0, 0},
         32,
         32,
         Rect(3, 3, 7, 9),
         {Rect(3, 3, 7, 9)}},
        {"a picture smaller than a cell plays whole",
         {32, 32, 0, 0, 0, 0},
         20,
         10,
         std::nullopt,
         {Rect(0, 0, 20, 10)}},
        {"an empty picture has no frame", {32, 32, 0, 0, 0, 0}, 0, 0, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AllFrames(TPreviewFrames(c.Grid, c.Width, c.Height, c.Selection)), c.Frames) << c.Name;
    }
}

// One-pixel cells over a large picture: the frames are counted, not listed.
TEST(PreviewFramesTest, MillionsOfCellsCostNothingToHold) {
    // 8192 x 8192 one-pixel cells make 67,108,864 frames. Index 8192 * 3 + 5 lands on row 3,
    // column 5, so the index is row times columns plus column.
    const TPreviewFrames frames({1, 1, 0, 0, 0, 0}, 8192, 8192, std::nullopt);
    EXPECT_EQ(frames.Count(), int64_t(8192) * 8192);
    EXPECT_EQ(frames.Rect(8192 * 3 + 5), Rect(5, 3, 6, 4));
}

TEST(PreviewFramesTest, AFramePictureHoldsTheCellsPixelsAndAlpha) {
    TBitmap pixels(20, 10, pf24bit);
    TBitmap alpha = NewAlphaPlane(20, 10, kAlphaOpaque);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            pixels.SetPixel(x, y, RGBColor(uint8_t(x * 9), uint8_t(y * 20), uint8_t(x + y)));
            // Each alpha value (x * 10 + y, at most 199) differs from its neighbours, so a frame
            // copied from the wrong offset would fail.
            alpha.ScanLine(y)[x] = uint8_t(x * 10 + y);
        }
    }
    const TPicture sheet(pixels, alpha);
    // Rect(12, 2, 18, 9) is 6 wide and 7 high, and frame pixel (x, y) must equal sheet pixel (x +
    // 12, y + 2).
    const TPicture frame = PreviewFramePicture(sheet, Rect(12, 2, 18, 9));
    ASSERT_EQ(frame.Width(), 6);
    ASSERT_EQ(frame.Height(), 7);
    ASSERT_TRUE(frame.HasAlpha());
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(frame.Pixels().Pixel(x, y), pixels.Pixel(x + 12, y + 2));
            EXPECT_EQ(frame.Alpha().ScanLine(y)[x], alpha.ScanLine(y + 2)[x + 12]);
        }
    }
}

}  // namespace
