/*
 * Tests drawing onto a TBitmap: stretching, unscaled placement, rectangle copies with clipping,
 * fills, colour conversion while drawing, and assigning another kind of graphic. Most tests fill a
 * source with a pattern that differs from pixel to pixel and draw it into a fresh target.
 * ExpectPixels then walks every target pixel and asks a lambda which source pixel should show
 * there, if any. The lambdas hold the expected mapping: the floor of the scaled coordinate for
 * stretches, a plain offset for unscaled copies, and bounds checks for clipping. Untouched pixels
 * are compared against white, the colour a new bitmap starts with.
 */
#include <gtest/gtest.h>

#include <string>

#include "Bitmap.h"

namespace {

// Every pixel gets its own colour, so a misplaced pixel shows.
TColor PatternColor(int x, int y) {
    // Each channel passes through uint8_t, so values wrap modulo 256; for example (3, 2) gives red
    // 49, green 34, blue 5.
    return RGBColor(uint8_t(x * 16 + 1), uint8_t(y * 16 + 2), uint8_t(x + y));
}

// In narrow formats SetPixel may store a nearby colour rather than PatternColor itself, so the
// tests compare against source.Pixel and not against PatternColor.
TBitmap Pattern(int width, int height, TPixelFormat format = pf24bit) {
    TBitmap bitmap(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap.SetPixel(x, y, PatternColor(x, y));
        }
    }
    return bitmap;
}

// Expected picture after drawing: for each target pixel, the source pixel it shows or none.
template <typename SourceOf>
void ExpectPixels(const TBitmap& target, const TBitmap& source, SourceOf sourceOf, const std::string& what) {
    // sourceOf fills sx and sy and returns whether the target pixel was drawn. Drawn pixels must
    // equal that source pixel, and all others must still be white. ASSERT_EQ stops at the first
    // mismatching pixel.
    for (int y = 0; y < target.Height(); ++y) {
        for (int x = 0; x < target.Width(); ++x) {
            // These are only read when sourceOf returns true.
            int sx = -1;
            int sy = -1;
            const bool drawn = sourceOf(x, y, sx, sy);
            const TColor want = drawn ? source.Pixel(sx, sy) : clWhite;
            ASSERT_EQ(target.Pixel(x, y), want) << what << " at " << x << "," << y;
        }
    }
}

// Half-open range, matching rectangles whose Right and Bottom are excluded.
bool Inside(int v, int begin, int end) { return v >= begin && v < end; }

// Target (5, 3) must show source (2, 1); any rounding other than exact halving would break the 2x2
// blocks.
TEST(BitmapCanvasTest, StretchOfTwiceTheSizeGivesExactTwoByTwoBlocks) {
    const TBitmap source = Pattern(320, 200);
    TBitmap target(640, 400);
    target.StretchDraw(Rect(0, 0, 640, 400), source);
    ExpectPixels(
        target, source,
        [](int x, int y, int& sx, int& sy) {
            sx = x / 2;
            sy = y / 2;
            return true;
        },
        "2x stretch");
}

TEST(BitmapCanvasTest, StretchPicksFloorOfScaledCoordinate) {
    struct Case {
        TRect dest;
        int sourceWidth;
        int sourceHeight;
    };
    // The target is always 10x10, so destinations that reach past it also test clipping.
    const Case cases[] = {
        {Rect(0, 0, 7, 5), 10, 10},  // shrink: pixels dropped
        {Rect(0, 0, 10, 10), 3, 4},  // grow by uneven factors
        {Rect(2, 1, 9, 8), 5, 5},    // offset target
        {Rect(-3, -2, 8, 7), 6, 4},  // partly above and left of the target
        {Rect(4, 5, 20, 30), 7, 9},  // partly past the right and bottom
    };
    for (const Case& c : cases) {
        const TBitmap source = Pattern(c.sourceWidth, c.sourceHeight);
        TBitmap target(10, 10);
        target.StretchDraw(c.dest, source);
        ExpectPixels(
            target, source,
            [&](int x, int y, int& sx, int& sy) {
                // The lambda only visits target pixels, so the parts of dest outside the bitmap
                // are never checked; inside the target, pixels outside dest must stay white.
                if (!Inside(x, c.dest.Left, c.dest.Right) || !Inside(y, c.dest.Top, c.dest.Bottom)) {
                    return false;
                }
                // Measured from dest.Left even where the target cuts dest off. For a 10-wide
                // source shrunk to 7, columns 0 to 6 show 0, 1, 2, 4, 5, 7, 8, so columns 3, 6 and
                // 9 are dropped. With dest Left at -3 and width 11, target x = 0 shows 3 * 6 / 11
                // = 1.
                sx = (x - c.dest.Left) * c.sourceWidth / c.dest.Width();
                sy = (y - c.dest.Top) * c.sourceHeight / c.dest.Height();
                return true;
            },
            std::to_string(c.dest.Left) + "," + std::to_string(c.dest.Top) + "-" +
                std::to_string(c.dest.Right) + "," + std::to_string(c.dest.Bottom));
    }
}

TEST(BitmapCanvasTest, DrawAtCopiesUnscaledAndClips) {
    // (10, 0), (-4, 0), (0, -3) and (-100, 5) put the 4x3 source wholly outside the target; (8, 9)
    // and (-2, -1) put it partly outside.
    const TPoint points[] = {{0, 0}, {3, 2}, {-2, -1}, {8, 9}, {10, 0}, {-4, 0}, {0, -3}, {-100, 5}};
    for (const TPoint& p : points) {
        const TBitmap source = Pattern(4, 3);
        TBitmap target(10, 10);
        target.DrawAt(p.X, p.Y, source);
        ExpectPixels(
            target, source,
            [&](int x, int y, int& sx, int& sy) {
                sx = x - p.X;
                sy = y - p.Y;
                // For p = (-2, -1), target (0, 0) shows source (2, 1).
                return Inside(sx, 0, 4) && Inside(sy, 0, 3);
            },
            "at " + std::to_string(p.X) + "," + std::to_string(p.Y));
    }
}

TEST(BitmapCanvasTest, CopyRectClipsAgainstBothBitmaps) {
    struct Case {
        const char* name;
        TRect dest;
        TRect source;
    };
    // Every case uses a 6x6 source and a 10x10 target.
    const Case cases[] = {
        {"inside both", Rect(1, 1, 4, 3), Rect(2, 2, 5, 4)},
        {"source partly left and above", Rect(0, 0, 4, 4), Rect(-2, -1, 2, 3)},
        {"source partly past right and bottom", Rect(5, 5, 9, 9), Rect(4, 4, 8, 8)},
        {"target partly outside", Rect(-2, 7, 4, 12), Rect(0, 0, 6, 5)},
        {"source wholly outside", Rect(0, 0, 3, 3), Rect(20, 20, 23, 23)},
        {"target wholly outside", Rect(10, 0, 13, 3), Rect(0, 0, 3, 3)},
        {"empty rectangle", Rect(3, 3, 3, 6), Rect(0, 0, 0, 3)},
        {"reversed rectangle", Rect(5, 5, 2, 2), Rect(3, 3, 0, 0)},
        {"extreme coordinates", Rect(-2147483647, 0, 2147483647, 3), Rect(0, 0, 6, 3)},
    };
    for (const Case& c : cases) {
        const TBitmap source = Pattern(6, 6);
        TBitmap target(10, 10);
        target.CopyRect(c.dest, source, c.source);
        // 64-bit because the extreme case has Right - Left = 2147483647 - (-2147483647) =
        // 4294967294, which does not fit in int.
        const int64_t destWidth = int64_t(c.dest.Right) - c.dest.Left;
        const int64_t sourceWidth = int64_t(c.source.Right) - c.source.Left;
        ExpectPixels(
            target, source,
            [&](int x, int y, int& sx, int& sy) {
                // An empty or reversed rectangle on either side draws nothing at all.
                if (destWidth <= 0 || c.dest.Height() <= 0 || sourceWidth <= 0 || c.source.Height() <= 0 ||
                    !Inside(x, c.dest.Left, c.dest.Right) || !Inside(y, c.dest.Top, c.dest.Bottom)) {
                    return false;
                }
                // Here 4294967294 target columns map onto 6 source columns. Target x = 0 gives (0
                // + 2147483647) * 6 / 4294967294 = 3 exactly, and x = 9 also gives 3. The rows are
                // unscaled because both heights are 3.
                if (destWidth != sourceWidth) {  // stretched: only the extreme case
                    sx = int((int64_t(x) - c.dest.Left) * sourceWidth / destWidth);
                } else {
                    sx = x - c.dest.Left + c.source.Left;
                }
                sy = y - c.dest.Top + c.source.Top;
                // Source coordinates outside the 6x6 bitmap leave the target white, even inside
                // dest.
                return Inside(sx, 0, 6) && Inside(sy, 0, 6);
            },
            c.name);
    }
}

// A 4x4 source into 8x4 doubles only the width. Target (5, 1) shows source (2 + 2, 2 + 1) = (4,
// 3).
TEST(BitmapCanvasTest, CopyRectOfDifferentSizesStretches) {
    const TBitmap source = Pattern(8, 8);
    TBitmap target(10, 10);
    target.CopyRect(Rect(0, 0, 8, 4), source, Rect(2, 2, 6, 6));
    ExpectPixels(
        target, source,
        [](int x, int y, int& sx, int& sy) {
            sx = 2 + x / 2;
            sy = 2 + y;
            return x < 8 && y < 4;
        },
        "4x4 to 8x4");
}

// The same copy is drawn as 7x5 clip tiles and must match one unclipped draw, so the pixel mapping
// may depend only on the two rectangles and never on the clip.
TEST(BitmapCanvasTest, CopyRectInClippedPartsGivesTheWholeCopy) {
    struct Case {
        const char* name;
        TRect dest;
        TRect sourceRect;
    };
    // Odd scales, so that the parts' edges fall between repeated and dropped pixels.
    const Case cases[] = {
        {"enlarged", Rect(1, 2, 30, 19), Rect(0, 0, 11, 7)},
        {"reduced", Rect(0, 0, 5, 3), Rect(0, 0, 11, 7)},
        {"pixel for pixel", Rect(3, 1, 14, 8), Rect(0, 0, 11, 7)},
    };
    const TBitmap source = Pattern(11, 7);
    for (const Case& c : cases) {
        // Reference result drawn without a clip.
        TBitmap whole(32, 24);
        whole.CopyRect(c.dest, source, c.sourceRect);
        TBitmap parts(32, 24);
        // The tiles start at (-1, -2) so that the grid also covers clip rectangles that reach
        // outside the bitmap.
        for (int top = -1; top < 24; top += 5) {
            for (int left = -2; left < 32; left += 7) {
                parts.CopyRect(c.dest, source, c.sourceRect, Rect(left, top, left + 7, top + 5));
            }
        }
        ExpectPixels(
            parts, whole,
            [](int x, int y, int& sx, int& sy) {
                sx = x;
                sy = y;
                return true;
            },
            c.name);
        // One clip rectangle on its own: only its pixels change, and each of them equals the
        // unclipped result.
        TBitmap clipped(32, 24);
        clipped.CopyRect(c.dest, source, c.sourceRect, Rect(4, 3, 9, 6));
        ExpectPixels(
            clipped, whole,
            [](int x, int y, int& sx, int& sy) {
                sx = x;
                sy = y;
                return Inside(x, 4, 9) && Inside(y, 3, 6);
            },
            std::string(c.name) + " clipped");
    }
}

// Source and destination overlap and are one bitmap. Each pixel must come from the state before
// the copy; for example (6, 6) shows the original (5, 5), and (2, 2) must not pick up the already
// copied value of (1, 1).
TEST(BitmapCanvasTest, CopyWithinOneBitmapReadsTheOriginalPixels) {
    TBitmap bitmap = Pattern(8, 8);
    // Snapshot taken before the copy, used as the expected source.
    const TBitmap original(bitmap);
    bitmap.CopyRect(Rect(1, 1, 7, 7), bitmap, Rect(0, 0, 6, 6));
    ExpectPixels(
        bitmap, original,
        [](int x, int y, int& sx, int& sy) {
            const bool moved = Inside(x, 1, 7) && Inside(y, 1, 7);
            sx = moved ? x - 1 : x;
            sy = moved ? y - 1 : y;
            return true;
        },
        "overlapping self copy");
}

// Every ordered pair of formats, including a format to itself, is drawn both unscaled and
// stretched.
TEST(BitmapCanvasTest, DrawingBetweenFormatsConvertsColours) {
    const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice};
    const TColor colors[] = {clBlack, clWhite, RGBColor(255, 0, 0), RGBColor(0, 0, 255)};
    for (TPixelFormat from : formats) {
        for (TPixelFormat to : formats) {
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            TBitmap source(4, 1, from);
            for (int x = 0; x < 4; ++x) {
                source.SetPixel(x, 0, colors[x]);
            }
            TBitmap copied(5, 1, to);
            // Drawn at x = 1, so that column 0 must stay white.
            copied.DrawAt(1, 0, source);
            TBitmap stretched(8, 1, to);
            stretched.StretchDraw(Rect(0, 0, 8, 1), source);
            for (int x = 0; x < 4; ++x) {
                TBitmap expected(1, 1, to);
                // The expected colour is whatever the target format stores for the source's
                // read-back colour, so the test needs no knowledge of each format's rounding.
                expected.SetPixel(0, 0, source.Pixel(x, 0));
                EXPECT_EQ(copied.Pixel(x + 1, 0), expected.Pixel(0, 0)) << x;
                // A 4-to-8 stretch: target column 2x + 1 gives (2x + 1) * 4 / 8 = x.
                EXPECT_EQ(stretched.Pixel(2 * x + 1, 0), expected.Pixel(0, 0)) << x;
            }
            EXPECT_EQ(copied.Pixel(0, 0), clWhite);
        }
    }
}

TEST(BitmapCanvasTest, StretchInEveryFormatRepeatsAndDropsWholeRowsAndColumns) {
    const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit};
    // Odd sizes and a left edge inside a byte, for the formats of less than a byte per pixel.
    const TRect dest = Rect(3, 1, 32, 12);
    for (const TPixelFormat format : formats) {
        // The second source rectangle starts left of the source and runs far below it, so the
        // clipping happens on the source side.
        for (const TRect& sourceRect : {Rect(0, 0, 7, 4), Rect(-2, 1, 9, 30)}) {
            const TBitmap source = Pattern(7, 4, format);
            TBitmap target(37, 14, format);
            target.CopyRect(dest, source, sourceRect);
            ExpectPixels(
                target, source,
                [&](int x, int y, int& sx, int& sy) {
                    // With sourceRect (-2, 1, 9, 30) and dest width 29, target x = 3 gives -2 and
                    // stays white, while x = 9 gives -2 + 6 * 11 / 29 = 0.
                    sx = sourceRect.Left + (x - dest.Left) * sourceRect.Width() / dest.Width();
                    sy = sourceRect.Top + (y - dest.Top) * sourceRect.Height() / dest.Height();
                    return Inside(x, dest.Left, dest.Right) && Inside(y, dest.Top, dest.Bottom) &&
                           Inside(sx, 0, 7) && Inside(sy, 0, 4);
                },
                "format " + std::to_string(format));
        }
    }
}

TEST(BitmapCanvasTest, PaletteCopyMapsIndicesThroughColours) {
    TBitmap source(2, 1, pf4bit);
    TPaletteEntries reversed(16);
    reversed[0] = TRGBQuad{0, 0, 255, 0};  // red at index 0
    reversed[1] = TRGBQuad{255, 0, 0, 0};  // blue at index 1
    source.SetPalette(reversed);
    // Raw byte with both 4-bit pixels: the high nibble holds index 0 for pixel 0 and the low
    // nibble holds index 1 for pixel 1.
    source.ScanLine(0)[0] = 0x01;
    TBitmap target(2, 1, pf4bit);
    // The target keeps its default palette, so the draw must carry colours across and then look up
    // indices in the target; copying raw indices would give other colours.
    target.DrawAt(0, 0, source);
    EXPECT_EQ(target.Pixel(0, 0), RGBColor(255, 0, 0));
    EXPECT_EQ(target.Pixel(1, 0), RGBColor(0, 0, 255));
}

TEST(BitmapCanvasTest, FillRectExcludesRightColumnAndBottomRow) {
    const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
    // 37 pixels: 1- and 4-bit rows get partial leading and trailing bytes around whole ones.
    constexpr int kWidth = 37;
    constexpr int kHeight = 6;
    // The list includes rectangles partly or wholly outside the bitmap, an empty one (4, 4, 4, 9)
    // and a reversed one (6, 6, 2, 2).
    const TRect rects[] = {Rect(2, 3, 6, 5),  Rect(-5, -5, 2, 2), Rect(30, 4, 90, 40), Rect(4, 4, 4, 9),
                           Rect(6, 6, 2, 2),  Rect(40, 0, 50, 6), Rect(3, 1, 34, 2),   Rect(0, 0, 37, 6),
                           Rect(9, 0, 25, 1), Rect(8, 2, 32, 3)};
    for (TPixelFormat format : formats) {
        for (const TRect& r : rects) {
            TBitmap bitmap(kWidth, kHeight, format);
            bitmap.FillRect(r, clBlack);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    // Right and Bottom are exclusive, so Rect(2, 3, 6, 5) fills columns 2 to 5 and
                    // rows 3 and 4.
                    const bool filled = Inside(x, r.Left, r.Right) && Inside(y, r.Top, r.Bottom);
                    ASSERT_EQ(bitmap.Pixel(x, y), filled ? clBlack : clWhite)
                        << "format " << int(format) << " rect " << r.Left << "," << r.Top << "-" << r.Right
                        << "," << r.Bottom << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(BitmapCanvasTest, CutOfASelectionWhitensExactlyItsPixels) {
    TBitmap picture(128, 128);
    picture.FillRect(Rect(0, 0, 128, 128), RGBColor(10, 20, 30));
    picture.FillRect(Rect(32, 64, 64, 96), clWhite);
    // Inside corners of the whitened rectangle.
    EXPECT_EQ(picture.Pixel(32, 64), clWhite);
    EXPECT_EQ(picture.Pixel(63, 95), clWhite);
    // The neighbours just left of it, right of it and below it keep the fill colour.
    EXPECT_EQ(picture.Pixel(31, 64), RGBColor(10, 20, 30));
    EXPECT_EQ(picture.Pixel(64, 95), RGBColor(10, 20, 30));
    EXPECT_EQ(picture.Pixel(63, 96), RGBColor(10, 20, 30));
}

TEST(BitmapCanvasTest, EmptySourceDrawsNothing) {
    TBitmap target = Pattern(4, 4);
    const TBitmap original(target);
    // A default TBitmap is empty; drawing it, stretched or unscaled, must leave every target pixel
    // unchanged.
    target.StretchDraw(Rect(0, 0, 4, 4), TBitmap());
    target.DrawAt(0, 0, TBitmap());
    ExpectPixels(
        target, original,
        [](int x, int y, int& sx, int& sy) {
            sx = x;
            sy = y;
            return true;
        },
        "empty source");
}

TEST(BitmapCanvasTest, AssignOfAnotherGraphicDrawsIt) {
    // A minimal non-bitmap graphic: a solid colour of a fixed size.
    class TSolid : public TGraphic {
    public:
        int Width() const override { return 3; }
        int Height() const override { return 2; }
        bool Empty() const override { return false; }
        void SetWidth(int) override {}
        void SetHeight(int) override {}
        // Fills whatever rectangle it is given, so any pixel the bitmap shows after Assign came
        // from this call.
        void Draw(TBitmap& target, const TRect& rect) const override {
            target.FillRect(rect, RGBColor(1, 2, 3));
        }
        void LoadFromStream(TStream&) override {}
        void SaveToStream(TStream&) const override {}
    };
    TSolid solid;
    TBitmap bitmap(1, 1, pf8bit);
    // Assigning a non-bitmap graphic replaces the bitmap's 8-bit format with 24-bit and its size
    // with the graphic's size.
    bitmap.Assign(solid);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Pixel(2, 1), RGBColor(1, 2, 3));
}

}  // namespace
