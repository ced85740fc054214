// The picture's operations on every form of transparency and several pixel formats, checked pixel by
// pixel against what each operation should leave, worked out here from the pictures before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "Exception.h"
#include "PictureTestSupport.h"

using namespace picture_test;

namespace {

// Unlike the file tests, pf1bit is left out; at 11 by 7 every pixel is checked for each format,
// form and rectangle.
constexpr TPixelFormat kFormats[] = {pf4bit, pf8bit, pf16bit, pf24bit, pf32bit};
constexpr TForm kForms[] = {TForm::Opaque, TForm::Alpha, TForm::TransparentColour};
constexpr int kWidth = 11;
constexpr int kHeight = 7;

// A colour as a picture of the given format and palette holds it.
TColor HeldAs(const TPicture& picture, TColor colour) {
    // Puts the colour into a one-pixel bitmap with the picture's format and palette and reads it
    // back, so the result is what that picture can actually hold, for a palette picture one of its
    // entries.
    TBitmap one(0, 0, picture.PixelFormat());
    one.SetPalette(picture.Pixels().Palette());
    one.SetSize(1, 1);
    one.SetPixel(0, 0, colour);
    return one.Pixel(0, 0);
}

// What a cut leaves in a picture of the given form.
TSeen Blank(const TPicture& picture) {
    // A picture with a transparent colour blanks to that colour, fully transparent; otherwise to
    // white, transparent if it has an alpha plane and opaque if it has none.
    if (picture.TransparentColor() != clNone) {
        return {picture.TransparentColor(), 0};
    }
    return {clWhite, picture.HasAlpha() ? 0 : 255};
}

bool Inside(const TRect& rect, int x, int y) {
    // Right and Bottom are excluded, so Rect(2, 1, 6, 4) covers x 2..5 and y 1..3.
    return x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom;
}

using TExpected = std::function<TSeen(int x, int y)>;

// Checks the size, then every pixel against expected(x, y); an ASSERT here returns only from this
// helper, so the calling loop still moves on to its next case after a failure.
void ExpectSeen(const TPicture& picture, int width, int height, const TExpected& expected,
                const std::string& what) {
    ASSERT_EQ(picture.Width(), width) << what;
    ASSERT_EQ(picture.Height(), height) << what;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(SeenAt(picture, x, y), expected(x, y)) << what << " at " << x << "," << y;
        }
    }
}

std::string Name(TPixelFormat format, TForm form) {
    return "format " + std::to_string(format) + ", " + FormName(form);
}

// One rectangle inside, one over the top-left corner with a negative origin, one past the
// bottom-right corner, and one exactly the picture.
const TRect kRects[] = {Rect(2, 1, 6, 4), Rect(-3, -2, 4, 3), Rect(8, 5, 20, 12),
                        Rect(0, 0, kWidth, kHeight)};

TEST(PictureTest, CopyRectTakesThePixelsUnderTheRectAndBlankBeyondThePicture) {
    for (const TPixelFormat format : kFormats) {
        for (const TForm form : kForms) {
            const TPicture picture = TestPicture(format, form, kWidth, kHeight);
            for (const TRect& rect : kRects) {
                // The piece is as large as the rect even where the rect leaves the picture:
                // Rect(-3, -2, 4, 3) gives 7 by 5, whose pixel (3, 2) is the picture's (0, 0) and
                // whose (0, 0) is blank.
                const TPicture piece = picture.CopyRect(rect);
                EXPECT_EQ(piece.PixelFormat(), format);
                EXPECT_EQ(piece.HasAlpha(), picture.HasAlpha());
                EXPECT_EQ(piece.TransparentColor(), picture.TransparentColor());
                ExpectSeen(
                    piece, rect.Width(), rect.Height(),
                    [&](int x, int y) {
                        const int px = x + rect.Left;
                        const int py = y + rect.Top;
                        return Inside(Rect(0, 0, kWidth, kHeight), px, py) ? SeenAt(picture, px, py)
                                                                           : Blank(picture);
                    },
                    Name(format, form));
            }
        }
    }
}

TEST(PictureTest, FillRectBlanksTheRectInsideThePicture) {
    for (const TPixelFormat format : kFormats) {
        for (const TForm form : kForms) {
            const TPicture before = TestPicture(format, form, kWidth, kHeight);
            for (const TRect& rect : kRects) {
                TPicture picture = before;
                // Only the part of the rect inside the picture changes and the size stays 11 by 7,
                // so Rect(8, 5, 20, 12) blanks just x 8..10, y 5..6.
                picture.FillRect(rect);
                EXPECT_EQ(picture.HasAlpha(), before.HasAlpha());
                ExpectSeen(
                    picture, kWidth, kHeight,
                    [&](int x, int y) { return Inside(rect, x, y) ? Blank(before) : SeenAt(before, x, y); },
                    Name(format, form));
            }
        }
    }
}

TEST(PictureTest, StretchDrawScalesTheSourceAndItsTransparencyIntoTheRect) {
    // A rect inside, one crossing the left and bottom edges, a single pixel, and the whole
    // picture.
    const TRect dests[] = {Rect(2, 1, 8, 5), Rect(-2, 3, 4, 9), Rect(1, 1, 2, 2),
                           Rect(0, 0, kWidth, kHeight)};
    for (const TPixelFormat format : kFormats) {
        for (const TForm form : kForms) {
            const TPicture before = TestPicture(format, form, kWidth, kHeight);
            for (const TForm sourceForm : kForms) {
                // The source is 24-bit and 3 by 2, so every expected colour goes through HeldAs to
                // be compared in the target's format.
                const TPicture source = TestPicture(pf24bit, sourceForm, 3, 2);
                for (const TRect& dest : dests) {
                    TPicture picture = before;
                    picture.StretchDraw(dest, source);
                    const std::string what = Name(format, form) + " from " + FormName(sourceForm);
                    // Only transparency drawn in, or there before, needs an alpha plane.
                    EXPECT_EQ(picture.HasAlpha(), form != TForm::Opaque || sourceForm != TForm::Opaque)
                        << what;
                    ExpectSeen(
                        picture, kWidth, kHeight,
                        [&](int x, int y) {
                            if (!Inside(dest, x, y)) {
                                return SeenAt(before, x, y);
                            }
                            // Nearest-pixel mapping by integer division: for Rect(2, 1, 8, 5), 6
                            // wide, x 2..3 take source column 0, 4..5 column 1 and 6..7 column 2.
                            // Opacity comes straight from the source, so a drawn pixel replaces
                            // what was there rather than blending with it.
                            const TSeen drawn = SeenAt(source, (x - dest.Left) * 3 / dest.Width(),
                                                       (y - dest.Top) * 2 / dest.Height());
                            return TSeen{HeldAs(before, drawn.Colour), drawn.Opacity};
                        },
                        what);
                }
            }
        }
    }
}

TEST(PictureTest, StretchDrawOfAnEmptySourceChangesNothing) {
    for (const TForm form : kForms) {
        TPicture picture = TestPicture(pf8bit, form, kWidth, kHeight);
        // Drawing an empty picture must leave every form exactly as newly built.
        picture.StretchDraw(Rect(0, 0, 5, 5), TPicture());
        ExpectSamePicture(picture, TestPicture(pf8bit, form, kWidth, kHeight), FormName(form));
    }
}

TEST(PictureTest, ResizeCanvasKeepsTheFormatAndFillsNewAreaBlank) {
    struct Size {
        int Width;
        int Height;
    };
    // Larger both ways, smaller both ways, wider but lower, and unchanged.
    const Size sizes[] = {{15, 10}, {6, 4}, {22, 3}, {11, 7}};
    for (const TPixelFormat format : kFormats) {
        for (const TForm form : kForms) {
            const TPicture before = TestPicture(format, form, kWidth, kHeight);
            for (const Size size : sizes) {
                for (const bool stretch : {false, true}) {
                    TPicture picture = before;
                    picture.ResizeCanvas(size.Width, size.Height, stretch);
                    const std::string what = Name(format, form) + (stretch ? " stretched" : " kept");
                    EXPECT_EQ(picture.PixelFormat(), format) << what;
                    EXPECT_EQ(picture.Pixels().Palette(), before.Pixels().Palette()) << what;
                    EXPECT_EQ(picture.HasAlpha(), before.HasAlpha()) << what;
                    ExpectSeen(
                        picture, size.Width, size.Height,
                        [&](int x, int y) {
                            if (stretch) {
                                // Stretching maps back by integer division: at 15 wide, x 14 reads
                                // column 14 * 11 / 15 = 10, the last one. Without stretching the
                                // old pixels stay at the top left, the area beyond them is blank,
                                // and shrinking crops.
                                return SeenAt(before, x * kWidth / size.Width, y * kHeight / size.Height);
                            }
                            return x < kWidth && y < kHeight ? SeenAt(before, x, y) : Blank(before);
                        },
                        what);
                }
            }
        }
    }
}

// A palette picture whose palette holds the first `entries` test colours and no white.
TPicture PictureWithoutWhite(TPixelFormat format, int entries, TForm form) {
    // Builds the palette entries in blue, green, red order from TestColour; pixels run in diagonal
    // stripes of (x + y) % entries, so with 7 entries (3, 1) holds entry 4. The alpha form gets a
    // plane of 40 everywhere, leaving every pixel partly visible.
    TBitmap pixels(0, 0, format);
    TPaletteEntries palette;
    for (int i = 0; i < entries; ++i) {
        const TColor c = TestColour(i);
        palette.push_back(TRGBQuad{GetBValue(c), GetGValue(c), GetRValue(c), 0});
    }
    pixels.SetPalette(palette);
    pixels.SetSize(kWidth, kHeight);
    TBitmap alpha = form == TForm::Alpha ? NewAlphaPlane(kWidth, kHeight, 40) : TBitmap();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            pixels.SetPixel(x, y, TestColour((x + y) % entries));
        }
    }
    return TPicture(std::move(pixels), std::move(alpha));
}

TEST(PictureTest, AGrownCanvasGetsWhiteInItsPaletteWhenThereIsRoomElseTheNearestColour) {
    struct Case {
        const char* name;
        TPixelFormat format;
        int entries;
        TForm form;
        int width;
        int height;
        bool stretch;
        bool whiteAdded;
    };
    // White is expected to be added when new area appears and the palette has a free slot: 7 of
    // 256, 7 of 16, 255 of 256. A full palette (16 of 16, 2 of 2), a stretch or a shrink leaves
    // the palette as it was.
    const Case cases[] = {
        {"8 bits, 7 colours, wider", pf8bit, 7, TForm::Opaque, 15, 7, false, true},
        {"4 bits, 7 colours, higher, alpha", pf4bit, 7, TForm::Alpha, 11, 9, false, true},
        {"8 bits, 255 colours, larger", pf8bit, 255, TForm::Opaque, 12, 8, false, true},
        {"4 bits, 16 colours, larger", pf4bit, 16, TForm::Opaque, 14, 9, false, false},
        {"1 bit, 2 colours, larger", pf1bit, 2, TForm::Alpha, 14, 9, false, false},
        {"8 bits, 7 colours, stretched", pf8bit, 7, TForm::Opaque, 30, 20, true, false},
        {"8 bits, 7 colours, smaller", pf8bit, 7, TForm::Opaque, 5, 5, false, false},
    };
    for (const Case& c : cases) {
        const TPicture before = PictureWithoutWhite(c.format, c.entries, c.form);
        const TPicture after = before.Resized(c.width, c.height, c.stretch);
        // The expected palette is the old one with white appended at the end, so existing entries
        // keep their indices.
        TPaletteEntries palette = before.Pixels().Palette();
        if (c.whiteAdded) {
            palette.push_back(TRGBQuad{255, 255, 255, 0});
        }
        EXPECT_EQ(after.Pixels().Palette(), palette) << c.name;
        // Without a free slot, the new area takes whatever the palette holds for white, as HeldAs
        // finds it.
        const TColor newArea = c.whiteAdded ? clWhite : HeldAs(before, clWhite);
        const int bits = after.Pixels().BitCount();
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Raw palette indices are compared, not colours, so a reordered palette fails even
                // where the colours agree.
                const uint32_t raw = GetRawPixel(after.Pixels().ScanLine(y), bits, x);
                if (c.stretch) {
                    const int sx = x * kWidth / c.width;
                    const int sy = y * kHeight / c.height;
                    ASSERT_EQ(raw, GetRawPixel(before.Pixels().ScanLine(sy), bits, sx)) << c.name;
                } else if (x < kWidth && y < kHeight) {
                    // The old pixels keep their palette indices.
                    ASSERT_EQ(raw, GetRawPixel(before.Pixels().ScanLine(y), bits, x)) << c.name;
                } else {
                    ASSERT_EQ(SeenAt(after, x, y), (TSeen{newArea, c.form == TForm::Alpha ? 0 : 255}))
                        << c.name << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(PictureTest, AResizeToldInPartsGivesTheWholeResultAndEndsAt100Percent) {
    // Resizing 1000 by 700 to 2048 by 1100 must report progress more than twice, never going back,
    // and end at 100.
    const TPicture before = TestPicture(pf8bit, TForm::Alpha, 1000, 700);
    // More than one part of rows each way.
    for (const bool stretch : {true, false}) {
        const int width = 2048;
        const int height = 1100;
        std::vector<int> told;
        const TPicture after =
            before.Resized(width, height, stretch, [&](int percent) { told.push_back(percent); });
        ASSERT_GT(told.size(), 2u);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_GE(told.front(), 0);
        EXPECT_EQ(told.back(), 100);

        // The expected picture stretch-draws pixels and alpha separately, the alpha into a plane
        // that starts transparent, so when the size is kept everything past 1000 by 700 is
        // transparent, as Blank gives for alpha pictures.
        TBitmap pixels(0, 0, pf8bit);
        pixels.SetPalette(before.Pixels().Palette());
        pixels.SetSize(width, height);
        TBitmap alpha = NewAlphaPlane(width, height, kAlphaTransparent);
        const TRect dest = stretch ? Rect(0, 0, width, height) : Rect(0, 0, before.Width(), before.Height());
        pixels.StretchDraw(dest, before.Pixels());
        alpha.StretchDraw(dest, before.Alpha());
        ExpectSamePicture(after, TPicture(std::move(pixels), std::move(alpha)),
                          stretch ? "stretched" : "kept");
    }
}

TEST(PictureTest, ResizeCanvasRefusesANegativeSizeAndKeepsThePicture) {
    TPicture picture = TestPicture(pf24bit, TForm::Alpha, kWidth, kHeight);
    // A negative width is refused and leaves the picture unchanged, while 0 by 0 is accepted and
    // empties it.
    EXPECT_THROW(picture.ResizeCanvas(-1, 5, false), EInvalidGraphic);
    ExpectSamePicture(picture, TestPicture(pf24bit, TForm::Alpha, kWidth, kHeight), "after the refusal");
    picture.ResizeCanvas(0, 0, true);
    EXPECT_TRUE(picture.Empty());
}

TEST(PictureTest, AnAlphaPlaneIsKeptOnlyWhenSomePixelIsTransparent) {
    TBitmap pixels(4, 3, pf24bit);
    // An all-opaque plane is dropped; a single value of 1 at (3, 2) is enough to keep one, and a
    // plane of another size is refused.
    EXPECT_FALSE(TPicture(pixels, NewAlphaPlane(4, 3, kAlphaOpaque)).HasAlpha());
    TBitmap alpha = NewAlphaPlane(4, 3, kAlphaOpaque);
    alpha.ScanLine(2)[3] = 1;
    EXPECT_TRUE(TPicture(pixels, alpha).HasAlpha());
    EXPECT_THROW(TPicture(pixels, NewAlphaPlane(3, 3, kAlphaOpaque)), EInvalidGraphic);
}

TEST(PictureTest, ATransparentColourGivenWithAnAlphaPlaneJoinsThePlane) {
    // Building from a keyed picture's pixels with a plane folds the transparent colour into the
    // plane: the key is cleared, its pixels stay fully transparent, and (0, 0), given 100, shows
    // at 255 - 100 = 155 unless it was already a keyed pixel.
    const TPicture keyed = TestPicture(pf8bit, TForm::TransparentColour, kWidth, kHeight);
    TBitmap alpha = NewAlphaPlane(kWidth, kHeight, kAlphaOpaque);
    alpha.ScanLine(0)[0] = 100;
    const TPicture picture(keyed.Pixels(), alpha);
    EXPECT_EQ(picture.TransparentColor(), clNone);
    ExpectSeen(
        picture, kWidth, kHeight,
        [&](int x, int y) {
            const TSeen seen = SeenAt(keyed, x, y);
            return x == 0 && y == 0 && seen.Opacity != 0 ? TSeen{seen.Colour, 155} : seen;
        },
        "joined");
}

TEST(PictureTest, TheTransparentColourAsAlphaMarksExactlyItsPixels) {
    const TPicture keyed = TestPicture(pf24bit, TForm::TransparentColour, kWidth, kHeight);
    // Each plane entry, turned into an opacity, must match what the keyed picture shows there; a
    // picture with an alpha plane instead of a key gives an empty bitmap.
    const TBitmap alpha = keyed.TransparentColorAsAlpha();
    ASSERT_TRUE(IsAlphaPlaneOf(alpha, kWidth, kHeight));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            EXPECT_EQ(OpacityOf(alpha.ScanLine(y)[x]), SeenAt(keyed, x, y).Opacity) << x << "," << y;
        }
    }
    EXPECT_TRUE(TestPicture(pf24bit, TForm::Alpha, 3, 3).TransparentColorAsAlpha().Empty());
}

}  // namespace
