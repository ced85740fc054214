/*
 * Tests TBitmap on its own: construction, row padding, default palettes, pixel reads and writes,
 * the packed byte layouts, nearest palette matching, conversion between pixel formats, palette
 * replacement, resizing, size limits, change notification, and copying and moving. Where an
 * expected value is not a constant, it comes from a plain reference function such as
 * NearestPaletteIndex or DefaultPalette, or from a copy taken before the change. Several tests
 * loop over every pixel format, and they use SCOPED_TRACE so that a failure shows the format.
 */
#include "Bitmap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "DefaultPalette.h"
#include "Exception.h"
#include "NearestColor.h"
#include "PixelAccess.h"

namespace {

// pfDevice and pfCustom are included, so both must act as real formats.
const TPixelFormat kAllFormats[] = {pfDevice, pf1bit,  pf4bit,  pf8bit,  pf15bit,
                                    pf16bit,  pf24bit, pf32bit, pfCustom};

// TRGBQuad stores blue, green, red, reserved, in that order; this helper takes red, green, blue.
TRGBQuad Quad(uint8_t r, uint8_t g, uint8_t b) { return TRGBQuad{b, g, r, 0}; }

// A colour every format can hold exactly: black, white and pure primaries survive 5-5-5.
const TColor kExactColors[] = {
    clBlack, clWhite, RGBColor(255, 0, 0), RGBColor(0, 255, 0), RGBColor(0, 0, 255), RGBColor(255, 255, 0)};

TEST(BitmapTest, NewBitmapIsEmptyAndSizedBitmapStartsWhiteInEveryFormat) {
    // A default bitmap has format pfDevice, and reading a pixel from it gives clNone.
    TBitmap empty;
    EXPECT_TRUE(empty.Empty());
    EXPECT_EQ(empty.PixelFormat(), pfDevice);
    EXPECT_EQ(empty.Pixel(0, 0), clNone);

    for (TPixelFormat format : kAllFormats) {
        SCOPED_TRACE(int(format));
        TBitmap bitmap(5, 3, format);
        EXPECT_EQ(bitmap.Width(), 5);
        EXPECT_EQ(bitmap.Height(), 3);
        // Rows are padded to a multiple of four bytes and must still hold five pixels.
        EXPECT_EQ(bitmap.RowBytes() % 4, 0);
        EXPECT_GE(bitmap.RowBytes() * 8, 5 * bitmap.BitCount());
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(bitmap.Pixel(x, y), clWhite) << x << "," << y;
            }
        }
    }
}

TEST(BitmapTest, RowSizeIsPaddedToFourBytes) {
    struct Case {
        int width;
        TPixelFormat format;
        int rowBytes;
    };
    // For example, 33 one-bit pixels need 5 bytes, padded to 8. Nine 4-bit pixels need 36 bits,
    // also padded to 8. Three 15-bit pixels need 6 bytes, padded to 8. pfDevice rows are sized
    // like 24-bit rows.
    const Case cases[] = {{1, pf1bit, 4},  {33, pf1bit, 8}, {3, pf24bit, 12}, {3, pfDevice, 12},
                          {1, pf4bit, 4},  {9, pf4bit, 8},  {5, pf8bit, 8},   {3, pf15bit, 8},
                          {2, pf16bit, 4}, {3, pf32bit, 12}};
    for (const Case& c : cases) {
        EXPECT_EQ(TBitmap(c.width, 1, c.format).RowBytes(), c.rowBytes)
            << c.width << " px, format " << int(c.format);
    }
}

TEST(BitmapTest, DefaultPalettes) {
    TBitmap mono(1, 1, pf1bit);
    EXPECT_EQ(mono.Palette(), (TPaletteEntries{Quad(0, 0, 0), Quad(255, 255, 255)}));

    const TBitmap vgaBitmap(1, 1, pf4bit);
    const TPaletteEntries& vga = vgaBitmap.Palette();
    ASSERT_EQ(vga.size(), 16u);
    EXPECT_EQ(vga[0], Quad(0, 0, 0));
    EXPECT_EQ(vga[7], Quad(192, 192, 192));
    EXPECT_EQ(vga[8], Quad(128, 128, 128));
    EXPECT_EQ(vga[9], Quad(255, 0, 0));
    EXPECT_EQ(vga[15], Quad(255, 255, 255));

    const TBitmap cubeBitmap(1, 1, pf8bit);
    const TPaletteEntries& cube = cubeBitmap.Palette();
    ASSERT_EQ(cube.size(), 256u);
    EXPECT_EQ(cube[0], Quad(0, 0, 0));
    // The checked entries follow index = 36 * red step + 6 * green step + blue step, with steps of
    // 51: index 1 is blue 51, 6 is green 51, 36 is red 51, and 215 = 5 * 36 + 5 * 6 + 5 is white.
    EXPECT_EQ(cube[1], Quad(0, 0, 51));
    EXPECT_EQ(cube[6], Quad(0, 51, 0));
    EXPECT_EQ(cube[36], Quad(51, 0, 0));
    EXPECT_EQ(cube[215], Quad(255, 255, 255));
    // Entries 216 to 255 are greys, each lighter than the one before.
    for (size_t i = 216; i < 256; ++i) {
        EXPECT_EQ(cube[i].Red, cube[i].Green);
        EXPECT_EQ(cube[i].Red, cube[i].Blue);
        // The factor (i > 216) drops the bound to 0 for the first grey, so only later greys are
        // compared with their predecessor.
        EXPECT_GT(cube[i].Red, cube[i - 1].Red * (i > 216));
    }
    for (TPixelFormat format : {pfDevice, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom}) {
        EXPECT_TRUE(TBitmap(1, 1, format).Palette().empty());
    }
}

TEST(BitmapTest, SetPixelAndPixelRoundTripExactColoursInEveryFormat) {
    for (TPixelFormat format : kAllFormats) {
        SCOPED_TRACE(int(format));
        TBitmap bitmap(7, 2, format);
        for (int x = 0; x < 6; ++x) {
            // A 1-bit bitmap only holds black and white, so it alternates the two.
            const TColor color = format == pf1bit ? (x % 2 ? clWhite : clBlack) : kExactColors[x];
            bitmap.SetPixel(x, 1, color);
            EXPECT_EQ(bitmap.Pixel(x, 1), color) << x;
        }
        EXPECT_EQ(bitmap.Pixel(6, 1), clWhite) << "neighbour untouched";
        EXPECT_EQ(bitmap.Pixel(0, 0), clWhite) << "other row untouched";
        // These writes lie outside the 7x2 bitmap and must not throw; reads outside return clNone.
        bitmap.SetPixel(-1, 0, clBlack);
        bitmap.SetPixel(7, 0, clBlack);
        bitmap.SetPixel(0, 2, clBlack);
        EXPECT_EQ(bitmap.Pixel(-1, 0), clNone);
        EXPECT_EQ(bitmap.Pixel(0, 2), clNone);
    }
}

TEST(BitmapTest, PackedLayoutsMatchTheDocumentedBytes) {
    TBitmap mono(9, 1, pf1bit);
    mono.FillRect(Rect(0, 0, 9, 1), clBlack);
    mono.SetPixel(0, 0, clWhite);
    mono.SetPixel(8, 0, clWhite);
    // The leftmost pixel is the most significant bit and white is bit 1: pixels 0 and 8 white on
    // black give 0x80 in both bytes.
    EXPECT_EQ(mono.ScanLine(0)[0], 0x80);
    EXPECT_EQ(mono.ScanLine(0)[1], 0x80);

    TBitmap sixteen(1, 1, pf16bit);
    sixteen.SetPixel(0, 0, RGBColor(255, 0, 0));
    // 5-6-5 with red in the top bits: 0xF800, stored low byte first.
    EXPECT_EQ(sixteen.ScanLine(0)[0], 0x00);
    EXPECT_EQ(sixteen.ScanLine(0)[1], 0xF8);

    TBitmap fifteen(1, 1, pf15bit);
    fifteen.SetPixel(0, 0, RGBColor(0, 255, 0));
    // 5-5-5 with green in bits 5 to 9: 0x03E0, stored low byte first.
    EXPECT_EQ(fifteen.ScanLine(0)[0], 0xE0);
    EXPECT_EQ(fifteen.ScanLine(0)[1], 0x03);

    TBitmap truecolor(1, 1, pf32bit);
    truecolor.SetPixel(0, 0, RGBColor(1, 2, 3));
    // Bytes run blue, green, red.
    EXPECT_EQ(truecolor.ScanLine(0)[0], 3);
    EXPECT_EQ(truecolor.ScanLine(0)[1], 2);
    EXPECT_EQ(truecolor.ScanLine(0)[2], 1);
}

TEST(BitmapTest, NearestPaletteColourPrefersLowestIndexOnTies) {
    struct Case {
        const char* name;
        TPaletteEntries palette;
        TColor color;
        int index;
    };
    // Distance is the sum of absolute channel differences, and on a tie the lower index wins. For
    // (50, 0, 50), index 1 and index 2 are both 50 + 0 + 50 = 100 away, so index 1 is chosen. An
    // empty palette gives 0.
    const Case cases[] = {
        {"exact duplicate",
         {Quad(0, 0, 0), Quad(1, 1, 1), Quad(9, 9, 9), Quad(255, 0, 0), Quad(7, 7, 7), Quad(5, 5, 5),
          Quad(6, 6, 6), Quad(255, 0, 0)},
         RGBColor(255, 0, 0),
         3},
        {"midway between two",
         {Quad(200, 200, 200), Quad(100, 0, 0), Quad(0, 0, 100)},
         RGBColor(50, 0, 50),
         1},
        {"midway, lower index later in red order", {Quad(200, 0, 0), Quad(0, 0, 0)}, RGBColor(100, 0, 0), 0},
        {"city-block distance, not euclidean", {Quad(90, 0, 0), Quad(40, 40, 0)}, RGBColor(0, 0, 0), 1},
        {"empty palette", {}, clWhite, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NearestPaletteIndex(c.palette, c.color), c.index) << c.name;
        TPaletteMatcher matcher(c.palette);
        EXPECT_EQ(int(matcher.Index(c.color)), c.index) << c.name << " (matcher)";
    }
}

TEST(BitmapTest, PaletteMatcherAgreesWithPlainSearch) {
    std::mt19937 random(42);
    TPaletteEntries randomPalette;
    for (int i = 0; i < 200; ++i) {
        // Red is limited to 8 values and blue to 4, which makes equal distances common, so the
        // test also covers the tie rule.
        randomPalette.push_back(
            Quad(uint8_t(random() % 8 * 32), uint8_t(random()), uint8_t(random() % 4 * 64)));
    }
    for (const TPaletteEntries* palette : std::initializer_list<const TPaletteEntries*>{
             &DefaultPalette(pf1bit), &DefaultPalette(pf4bit), &DefaultPalette(pf8bit), &randomPalette}) {
        TPaletteMatcher matcher(*palette);
        for (int i = 0; i < 20000; ++i) {
            const TColor color = TColor(random() & 0xFFFFFF);
            // The matcher must give exactly the plain search's index, including on ties.
            ASSERT_EQ(int(matcher.Index(color)), NearestPaletteIndex(*palette, color)) << std::hex << color;
        }
    }
}

// Every ordered pair of formats, same to same included.
TEST(BitmapTest, PixelFormatConversionKeepsColoursEachFormatCanHold) {
    for (TPixelFormat from : kAllFormats) {
        for (TPixelFormat to : kAllFormats) {
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            TBitmap bitmap(6, 2, from);
            for (int x = 0; x < 6; ++x) {
                bitmap.SetPixel(x, 0, kExactColors[x]);
            }
            TBitmap expected(bitmap);
            bitmap.SetPixelFormat(to);
            EXPECT_EQ(bitmap.PixelFormat(), to);
            EXPECT_EQ(bitmap.Width(), 6);
            for (int x = 0; x < 6; ++x) {
                const TColor before = expected.Pixel(x, 0);
                TColor want = before;
                if (to == pf1bit) {
                    // 1-bit cannot hold the primaries, so the expected colour is the nearest entry
                    // of the default mono palette.
                    want = NearestPaletteIndex(DefaultPalette(pf1bit), before) ? clWhite : clBlack;
                }
                EXPECT_EQ(bitmap.Pixel(x, 0), want) << x;
                // Row 1 was never written and must still read white after conversion.
                EXPECT_EQ(bitmap.Pixel(x, 1), clWhite) << x;
            }
        }
    }
}

TEST(BitmapTest, ConversionRoundTripsThroughWiderFormatsAreLossless) {
    struct Case {
        TPixelFormat narrow;
        TPixelFormat wide;
    };
    const Case cases[] = {{pf15bit, pf24bit}, {pf16bit, pf32bit}, {pf15bit, pf16bit}, {pf24bit, pf32bit},
                          {pf8bit, pf24bit},  {pf4bit, pf8bit},   {pf1bit, pf4bit},   {pf1bit, pf8bit}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.narrow) + " <-> " + std::to_string(c.wide));
        TBitmap bitmap(13, 5, c.narrow);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 13; ++x) {
                // The narrow format rounds these on SetPixel, so the original is already
                // representable and a wide round trip must lose nothing.
                bitmap.SetPixel(x, y, TColor(random() & 0xFFFFFF));
            }
        }
        const TBitmap original(bitmap);
        bitmap.SetPixelFormat(c.wide);
        bitmap.SetPixelFormat(c.narrow);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 13; ++x) {
                ASSERT_EQ(bitmap.Pixel(x, y), original.Pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(BitmapTest, NarrowingToAPaletteItFillsExactlyKeepsPaletteAndIndices) {
    struct Case {
        TPixelFormat wide;
        TPixelFormat narrow;
        int entries;
    };
    const Case cases[] = {{pf8bit, pf4bit, 16}, {pf8bit, pf1bit, 2}, {pf4bit, pf1bit, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wide) + " -> " + std::to_string(c.narrow));
        // Colours far from every default entry, so a fallback to the default palette would show.
        TPaletteEntries palette;
        for (int i = 0; i < c.entries; ++i) {
            // Colours far from the default entries, so that a fallback to the default palette
            // would change the read-back palette.
            palette.push_back(Quad(uint8_t(37 + i * 11), uint8_t(91 - i * 3), uint8_t(170 + i)));
        }
        TBitmap bitmap(c.entries, 1, c.wide);
        bitmap.SetPalette(palette);
        for (int x = 0; x < c.entries; ++x) {
            // Written in reverse order, so pixel x must end up with raw index entries - 1 - x.
            bitmap.SetPixel(x, 0, PaletteEntryColor(palette[size_t(c.entries - 1 - x)]));
        }
        bitmap.SetPixelFormat(c.narrow);
        EXPECT_EQ(bitmap.Palette(), palette);
        for (int x = 0; x < c.entries; ++x) {
            // Reads the stored index rather than the colour, to show the indices survive as well
            // as the colours.
            EXPECT_EQ(GetRawPixel(bitmap.ScanLine(0), bitmap.BitCount(), x), uint32_t(c.entries - 1 - x))
                << x;
        }
    }
}

TEST(BitmapTest, ConversionToPaletteUsesNearestDefaultEntry) {
    TBitmap bitmap(3, 1, pf24bit);
    bitmap.SetPixel(0, 0, RGBColor(250, 10, 10));
    bitmap.SetPixel(1, 0, RGBColor(100, 100, 100));
    bitmap.SetPixel(2, 0, RGBColor(60, 60, 60));
    bitmap.SetPixelFormat(pf4bit);
    // (250, 10, 10) is 5 + 10 + 10 = 25 from pure red.
    EXPECT_EQ(bitmap.Pixel(0, 0), RGBColor(255, 0, 0));
    EXPECT_EQ(bitmap.Pixel(1, 0), RGBColor(128, 128, 128));  // 84 from grey 128, 300 from black
    EXPECT_EQ(bitmap.Pixel(2, 0), RGBColor(0, 0, 0));        // 180 from black, 204 from grey 128
}

TEST(BitmapTest, SetPaletteKeepsIndicesAndEmptyRestoresDefault) {
    TBitmap bitmap(2, 1, pf4bit);
    bitmap.SetPixel(0, 0, RGBColor(255, 0, 0));  // index 9
    TPaletteEntries custom(16, Quad(1, 2, 3));
    custom[9] = Quad(0, 0, 255);
    // Raw indices stay as they are, so each pixel now reads through the new palette.
    bitmap.SetPalette(custom);
    EXPECT_EQ(bitmap.Pixel(0, 0), RGBColor(0, 0, 255));
    EXPECT_EQ(bitmap.Pixel(1, 0), RGBColor(1, 2, 3));

    // An empty palette restores the default, and index 9 reads red again.
    bitmap.SetPalette({});
    EXPECT_EQ(bitmap.Palette(), DefaultPalette(pf4bit));
    EXPECT_EQ(bitmap.Pixel(0, 0), RGBColor(255, 0, 0));

    // A palette longer than the format allows is cut to 16 entries.
    bitmap.SetPalette(TPaletteEntries(300, Quad(9, 9, 9)));
    EXPECT_EQ(bitmap.Palette().size(), 16u);

    bitmap.SetPalette({Quad(4, 5, 6)});
    EXPECT_EQ(bitmap.Pixel(1, 0), clBlack) << "an index past a short palette reads as black";

    TBitmap truecolor(1, 1, pf24bit);
    // Formats without a palette ignore SetPalette.
    truecolor.SetPalette(custom);
    EXPECT_TRUE(truecolor.Palette().empty());
}

TEST(BitmapTest, SetSizeKeepsOverlapAndWhitensNewPixels) {
    for (TPixelFormat format : kAllFormats) {
        SCOPED_TRACE(int(format));
        TBitmap bitmap(3, 2, format);
        // The old 3x2 area is black, so its survival through the resize can be seen.
        bitmap.FillRect(Rect(0, 0, 3, 2), clBlack);
        bitmap.SetSize(5, 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(bitmap.Pixel(x, y), x < 3 && y < 2 ? clBlack : clWhite) << x << "," << y;
            }
        }
        bitmap.SetWidth(2);
        bitmap.SetHeight(1);
        EXPECT_EQ(bitmap.Width(), 2);
        EXPECT_EQ(bitmap.Height(), 1);
        EXPECT_EQ(bitmap.Pixel(1, 0), clBlack);
        // Width 0 makes the bitmap empty; growing it again gives white pixels.
        bitmap.SetWidth(0);
        EXPECT_TRUE(bitmap.Empty());
        bitmap.SetWidth(1);
        EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);
    }
}

TEST(BitmapTest, SizesThatCannotBeHeldAreRefusedAndLeaveTheBitmapAlone) {
    struct Case {
        int width;
        int height;
        const char* message;
    };
    // 46341 * 46341 = 2147488281, which is above the int maximum. Width 2147483647 is refused even
    // with height 0.
    const Case cases[] = {
        {-1, 1, "negative"},          {1, -5, "negative"},          {1 << 15, 1 << 14, "268435456"},
        {2147483647, 1, "268435456"}, {2147483647, 0, "268435456"}, {46341, 46341, "268435456"}};
    for (const Case& c : cases) {
        TBitmap bitmap(2, 2, pf8bit);
        try {
            bitmap.SetSize(c.width, c.height);
            ADD_FAILURE() << c.width << " x " << c.height << " accepted";
        } catch (const EInvalidGraphic& e) {
            // The message must name the reason; oversized cases must mention the number 268435456.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // A refused size leaves the old 2x2 bitmap as it was.
        EXPECT_EQ(bitmap.Width(), 2);
        EXPECT_EQ(bitmap.Height(), 2);
        EXPECT_THROW(TBitmap(c.width, c.height), EInvalidGraphic);
    }
    TBitmap bitmap(1, 1);
    // A row index outside 0 to Height - 1 throws.
    EXPECT_THROW(bitmap.ScanLine(1), EInvalidGraphic);
    EXPECT_THROW(bitmap.ScanLine(-1), EInvalidGraphic);
}

TEST(BitmapTest, LargestPictureSizeWorks) {
    TBitmap bitmap(8192, 8192, pf8bit);
    bitmap.SetPixel(8191, 8191, clBlack);
    EXPECT_EQ(bitmap.Pixel(8191, 8191), clBlack);
    EXPECT_EQ(bitmap.Pixel(8190, 8191), clWhite);
}

TEST(BitmapTest, EveryChangingCallNotifiesOnce) {
    TBitmap bitmap(4, 4, pf8bit);
    int changes = 0;
    bitmap.OnChange = [&](TGraphic& sender) {
        EXPECT_EQ(&sender, &bitmap);
        ++changes;
    };
    const TBitmap other(2, 2);
    // The calls run in order on one bitmap, so each changes its state; for example, pf24bit is set
    // before switching back to pf4bit.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"SetSize", [&] { bitmap.SetSize(5, 5); }},
        {"SetWidth", [&] { bitmap.SetWidth(6); }},
        {"SetPixelFormat", [&] { bitmap.SetPixelFormat(pf24bit); }},
        {"SetPixelFormat back", [&] { bitmap.SetPixelFormat(pf4bit); }},
        {"SetPalette", [&] { bitmap.SetPalette({}); }},
        {"SetPixel", [&] { bitmap.SetPixel(1, 1, clBlack); }},
        {"SetTransparentColor", [&] { bitmap.SetTransparentColor(clBlack); }},
        {"SetTransparent", [&] { bitmap.SetTransparent(true); }},
        {"FillRect", [&] { bitmap.FillRect(Rect(0, 0, 2, 2), clBlack); }},
        {"DrawAt", [&] { bitmap.DrawAt(1, 1, other); }},
        {"StretchDraw", [&] { bitmap.StretchDraw(Rect(0, 0, 4, 4), other); }},
        {"CopyRect", [&] { bitmap.CopyRect(Rect(0, 0, 1, 1), other, Rect(0, 0, 1, 1)); }},
        {"Assign", [&] { bitmap.Assign(other); }},
        {"Clear", [&] { bitmap.Clear(); }},
    };
    for (const auto& [name, call] : calls) {
        // Each call must fire OnChange exactly once, with the bitmap as sender.
        changes = 0;
        call();
        EXPECT_EQ(changes, 1) << name;
    }
    changes = 0;
    // Setting the current size or format again must fire nothing.
    bitmap.SetSize(bitmap.Width(), bitmap.Height());
    bitmap.SetPixelFormat(bitmap.PixelFormat());
    EXPECT_EQ(changes, 0) << "calls that change nothing";
}

TEST(BitmapTest, CopiesAndMovesCarryPixelsNotEvents) {
    TBitmap source(3, 3, pf4bit);
    source.SetPixel(2, 2, RGBColor(255, 0, 0));
    source.SetTransparent(true);
    source.SetTransparentColor(clBlack);
    int sourceChanges = 0;
    source.OnChange = [&](TGraphic&) { ++sourceChanges; };

    // A copy takes pixels, format and transparency settings but not the OnChange handler, and the
    // copy is deep.
    TBitmap copy(source);
    EXPECT_FALSE(copy.OnChange);
    EXPECT_EQ(copy.PixelFormat(), pf4bit);
    EXPECT_EQ(copy.Pixel(2, 2), RGBColor(255, 0, 0));
    EXPECT_TRUE(copy.Transparent());
    EXPECT_EQ(copy.TransparentColor(), clBlack);
    copy.SetPixel(0, 0, clBlack);
    EXPECT_EQ(source.Pixel(0, 0), clWhite) << "deep copy";

    TBitmap moved(std::move(copy));
    EXPECT_EQ(moved.Pixel(0, 0), clBlack);
    // The moved-from bitmap is left empty.
    EXPECT_TRUE(copy.Empty());

    TBitmap target;
    int targetChanges = 0;
    target.OnChange = [&](TGraphic&) { ++targetChanges; };
    // Assignment keeps the target's own handler and fires it once; the source's handler does not
    // fire.
    target = source;
    EXPECT_TRUE(target.OnChange) << "keeps its own handler";
    EXPECT_EQ(targetChanges, 1);
    EXPECT_EQ(sourceChanges, 0);
    EXPECT_EQ(target.Pixel(2, 2), RGBColor(255, 0, 0));
}

}  // namespace
