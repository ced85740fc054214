/*
 * Tests the Sfunc.h helpers and the PNG type helpers against tables of expected results. Each test
 * loops over its cases and reports the failing inputs through the streamed message. Two tests
 * touch shared state outside the process image. The file-name test builds a temporary folder and
 * removes it afterwards. The system-info test installs screen-metrics hooks and clears the hook
 * again at both its start and its end, so other tests see no screen.
 */
#include "Sfunc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PngTypes.h"

namespace {

TEST(Sfunc, LineSizeIsPaddedToFourBytes) {
    struct Case {
        int width, bits, bytes;
    };
    // Sizes are width times bits, rounded up to whole bytes and then to a multiple of four. For
    // example 33 pixels at 1 bit is 33 bits, which is 5 bytes and pads to 8; 3 pixels at 24 bits
    // is 9 bytes and pads to 12; a width of 0 gives 0.
    const Case cases[] = {{1, 1, 4}, {33, 1, 8}, {3, 24, 12}, {0, 24, 0}, {0, 1, 0},  {5, 4, 4},
                          {9, 4, 8}, {4, 8, 4},  {5, 8, 8},   {1, 32, 4}, {3, 16, 8}, {32, 1, 4}};
    for (const Case& k : cases) {
        EXPECT_EQ(GetLineSize(k.width, k.bits), k.bytes) << k.width << " x " << k.bits;
        // CheckedLineSize returns an optional, and comparing it with an int passes only when it
        // holds a value equal to that int.
        EXPECT_EQ(CheckedLineSize(k.width, k.bits), k.bytes);
    }
    // A line of 3 pixels at 24 bits is 12 bytes, times 5 rows gives 60; a negative height gives
    // the same size as its absolute value.
    EXPECT_EQ(GetDIBMemLen(3, -5, 24), 60);
    EXPECT_EQ(GetDIBMemLen(3, 5, 24), 60);
}

TEST(Sfunc, CheckedLineSizeRejectsSizesThatDoNotFit) {
    EXPECT_FALSE(CheckedLineSize(-1, 8).has_value());
    // A width of 2^31 pixels is past the int range even at one byte per pixel, so the checked size
    // must come back empty instead of wrapping.
    EXPECT_FALSE(CheckedLineSize(int64_t(1) << 31, 8).has_value());
    EXPECT_FALSE(CheckedLineSize(0x7FFFFFFF, 64).has_value());
    // 2^24 pixels at 4 bytes each is 2^26 bytes, which still fits, so the check refuses only sizes
    // that really overflow.
    EXPECT_EQ(CheckedLineSize(1 << 24, 32), 1 << 26);
}

TEST(Sfunc, GrayScalePalettes) {
    struct Case {
        int bits, count, step;
    };
    // Bit depths with 2, 4 or 16 levels spread them evenly up to 255: 255/1, 255/3 = 85 and 255/15
    // = 17. Per these cases, depths of 3 and 16 fall back to the full 256-level ramp.
    const Case cases[] = {{1, 2, 255}, {2, 4, 85}, {4, 16, 17}, {8, 256, 1}, {3, 256, 1}, {16, 256, 1}};
    for (const Case& k : cases) {
        // 256 entries is the largest count any case writes.
        TGLDPalRGB table[256];
        ASSERT_EQ(CreateGrayScalePalette(table, k.bits), k.count);
        for (int i = 0; i < k.count; ++i) {
            const uint8_t level = uint8_t(i * k.step);
            EXPECT_EQ(table[i], (TGLDPalRGB{level, level, level, 0})) << k.bits << " entry " << i;
        }
        // Whatever the depth, the last entry must reach full brightness.
        EXPECT_EQ(table[k.count - 1].Red, 255);
    }
}

TEST(Sfunc, NearestColourTakesTheLowestIndexAmongEquals) {
    std::vector<TGLDPalRGB> table(10, TGLDPalRGB{0, 0, 0, 0});
    table[3] = TGLDPalRGB{0, 0, 255, 0};  // pure red (blue, green, red order)
    // Red appears at both index 3 and index 7, so an exact match has to pick the lower index.
    table[7] = TGLDPalRGB{0, 0, 255, 0};
    table[1] = TGLDPalRGB{100, 100, 100, 0};
    table[2] = TGLDPalRGB{120, 120, 120, 0};
    const TPaletteHandle palette = CreatePaletteHandle(table.data(), 10);
    struct Case {
        TColor color;
        int index;
    };
    // Gray 110 is 10 away from both 100 and 120 on each channel, so the tie goes to entry 1. Black
    // matches index 0 and every unset entry, and 0 wins.
    const Case cases[] = {
        {RGBColor(255, 0, 0), 3},                                 // exact, twice in the table
        {RGBColor(110, 110, 110), 1},                             // halfway between entries 1 and 2
        {RGBColor(119, 119, 119), 2}, {RGBColor(250, 10, 0), 3},  // nearest, not exact
        {RGBColor(0, 0, 0), 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(GetNearestColorTableIndex(table.data(), k.color, 10), k.index) << std::hex << k.color;
        // The raw table, the handle's entry array and the handle itself are three lookup paths,
        // and they must agree on every case.
        EXPECT_EQ(GetNearestPaletteEntryIndex(palette.Entries().data(), k.color, 10), k.index);
        EXPECT_EQ(GetNearestPaletteIndex(palette, k.color), k.index);
    }
    EXPECT_EQ(GetNearestPaletteColor(palette, RGBColor(250, 10, 0)), RGBColor(255, 0, 0));
    // A count of 0 returns index 0 rather than the -1 that an empty handle gives further down.
    EXPECT_EQ(GetNearestColorTableIndex(table.data(), clWhite, 0), 0);
}

TEST(Sfunc, PaletteWithoutEntriesReadsAsNoPalette) {
    // A default-constructed handle has no entries.
    const TPaletteHandle empty;
    TGLDPalRGB table[1] = {{1, 2, 3, 4}};
    EXPECT_EQ(GetPaletteColorTable(empty, table), 0);
    // Reading from an empty handle must leave the caller's table untouched.
    EXPECT_EQ(table[0], (TGLDPalRGB{1, 2, 3, 4}));
    EXPECT_EQ(GetNearestPaletteIndex(empty, clWhite), -1);
    EXPECT_EQ(GetNearestPaletteColor(empty, clWhite), clNone);
    EXPECT_EQ(GetPaletteColor(empty, 0), clNone);
}

TEST(Sfunc, PaletteHandleRoundTrips) {
    TPaletteEntries entries;
    // 300 entries are more than a palette holds, and the fourth byte is set to 9 so that clearing
    // it can be seen.
    for (int i = 0; i < 300; ++i) {
        entries.push_back(TRGBQuad{uint8_t(i), uint8_t(i * 3), uint8_t(i * 7), 9});
    }
    const TPaletteHandle palette = TPaletteHandle::FromEntries(entries);
    // Only the first 256 entries are kept, and the handle reports version 0x300.
    EXPECT_EQ(palette.Count(), 256);
    EXPECT_EQ(palette.Version(), 0x300);
    TGLDPalRGB table[256];
    ASSERT_EQ(GetPaletteColorTable(palette, table), 256);
    // Entry 5 was built as {5, 15, 35, 9}. It reads back with the fourth byte cleared, and the
    // third byte becomes the red part of the colour on the next line.
    EXPECT_EQ(table[5], (TGLDPalRGB{5, 15, 35, 0}));
    EXPECT_EQ(GetPaletteColor(palette, 5), RGBColor(35, 15, 5));
    EXPECT_EQ(GetPaletteColor(palette, 256), clNone);
    EXPECT_EQ(GetPaletteColor(palette, -1), clNone);
    // A handle made from the first four table entries gives them back as quads; entry 3 was built
    // as {3, 9, 21}.
    const TPaletteEntries back = CreatePaletteHandle(table, 4).ToEntries();
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[3], (TRGBQuad{3, 9, 21, 0}));
    // The count is clamped into 0..256: 1000 becomes 256 and -3 becomes 0.
    EXPECT_EQ(CreatePaletteHandle(table, 1000).Count(), 256);
    EXPECT_EQ(CreatePaletteHandle(table, -3).Count(), 0);
}

TEST(Sfunc, BitTables) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            // A difference from -255 to 255, masked to 9 bits, indexes the table. For example 0 -
            // 1 = -1 masks to 511, and that entry must hold 1.
            ASSERT_EQ(abs256tbl[(a - b) & 0x1FF], std::abs(a - b));
        }
    }
    // No difference of two bytes reaches index 256, yet the table entry there is still expected to
    // be 0.
    EXPECT_EQ(abs256tbl[256], 0);
    EXPECT_EQ(BitOr[31], 0x80000000u);
    EXPECT_EQ(BitAnd[0], 0xFFFFFFFEu);
    // The "R" tables count bits from the top of a byte, so index 0 is 0x80 and index 7 is 0x01.
    EXPECT_EQ(BitROr[0], 0x80u);
    EXPECT_EQ(BitROr[7], 0x01u);
    EXPECT_EQ(BitRAnd[1], ~0x40u);
    EXPECT_EQ(BitBAnd[0], 0u);
    EXPECT_EQ(BitBAnd[7], 0x7Fu);
}

TEST(Sfunc, CopyPixelLineRepacksFromAnyPixel) {
    // Pixels are read starting at index first. For 1 bit from pixel 3, the bits of 10110010
    // 01111000 at positions 3..11 are 100100111, which pack as 10010011 and then 1 followed by
    // zero padding.
    const std::vector<uint8_t> bits1 = {0b10110010, 0b01111000};
    const std::vector<uint8_t> nibbles = {0x12, 0x34, 0x56};
    const std::vector<uint8_t> wide = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct Case {
        const std::vector<uint8_t>& source;
        int bits, count, first;
        std::vector<uint8_t> expected;
    };
    // The 4-bit case starts at the second nibble of 12 34 56, giving 2, 3, 4 and a zero low
    // nibble. The 24-bit case skips 3 bytes and copies 6.
    const Case cases[] = {
        {bits1, 1, 8, 0, {0b10110010}},
        {bits1, 1, 9, 3, {0b10010011, 0b10000000}},  // partial last byte padded with zeros
        {bits1, 1, 3, 6, {0b10000000}},
        {nibbles, 4, 3, 1, {0x23, 0x40}},
        {nibbles, 4, 4, 2, {0x34, 0x56}},
        {wide, 8, 3, 2, {3, 4, 5}},
        {wide, 24, 2, 1, {4, 5, 6, 7, 8, 9}},
        {wide, 32, 1, 2, {9, 10, 11, 12}},
        {wide, 16, 2, 0, {0xEE, 0xEE}},  // not copied
    };
    for (const Case& k : cases) {
        // Filling with 0xEE shows any byte that the copy leaves alone, such as the whole 16-bit
        // case.
        std::vector<uint8_t> dest(k.expected.size(), 0xEE);
        CopyPixelLine(dest.data(), k.source.data(), k.bits, k.count, k.first);
        EXPECT_EQ(dest, k.expected) << k.bits << " bits from " << k.first;
    }
}

TEST(Sfunc, SmallArithmetic) {
    // The conversion truncates: 72 / 0.0254 is about 2834.6 and becomes 2834, and 96 gives about
    // 3779.5 and becomes 3779.
    EXPECT_EQ(ConvertInchToMeter(72), 2834);
    EXPECT_EQ(ConvertInchToMeter(96), 3779);
    // The shift lines up the mask's top bit with bit 7. 0xF800 has its top bit at 15, so 15 - 7 =
    // 8; 0x1F tops at bit 4, giving -3; a zero mask gives 0.
    EXPECT_EQ(GetMaskShift(0xF800), 8);
    EXPECT_EQ(GetMaskShift(0x1F), -3);
    EXPECT_EQ(GetMaskShift(0x80), 0);
    EXPECT_EQ(GetMaskShift(0x7E0), 3);
    EXPECT_EQ(GetMaskShift(0), 0);
    // The values are 16.16 fixed point: 3.0 x 5.0 = 15.0 and -0.5 x 3.0 = -1.5, so the sign
    // survives.
    EXPECT_EQ(FixMul(3 << 16, 5 << 16), 15 << 16);
    EXPECT_EQ(FixMul(-(1 << 15), 3 << 16), -(3 << 15));
    // The lowest and third bytes swap places, and clNone must come through unchanged.
    EXPECT_EQ(SwapBR(0x00112233), 0x00332211);
    EXPECT_EQ(SwapBR(clNone), clNone);
    // The difference is read as signed 32-bit, so 3 minus 0xFFFFFFFE is 3 - (-2) = 5 across the
    // counter's wrap.
    EXPECT_EQ(CmpTime(5, 10), -5);
    EXPECT_EQ(CmpTime(3, 0xFFFFFFFEu), 5);  // across a wrap of the counter
    // 2^bits colours up to 8 bits; at 16 bits the result is 0.
    EXPECT_EQ(GetMaxColorSub(1), 2);
    EXPECT_EQ(GetMaxColorSub(8), 256);
    EXPECT_EQ(GetMaxColorSub(16), 0);
    // A second header value of 0 falls back to 2^8 = 256, while 17 is taken as it stands.
    EXPECT_EQ(GetMaxColor(TGLDBitmapInfoHeader{8, 0}), 256);
    EXPECT_EQ(GetMaxColor(TGLDBitmapInfoHeader{8, 17}), 17);
}

TEST(Sfunc, CheckRectCountsTouchingAsOverlapping) {
    struct Case {
        int x2, y2, w2, h2;
        bool overlap;
    };
    // Against the rectangle 0,0,10,10, a box starting at 10 or ending at 0 still counts as
    // overlapping. Starting at 11 or ending at -1 does not.
    const Case cases[] = {{10, 10, 5, 5, true}, {11, 0, 5, 5, false},    {-5, 0, 5, 5, true},
                          {-6, 0, 5, 5, false}, {0, 11, 5, 5, false},    {0, -6, 5, 5, false},
                          {2, 2, 1, 1, true},   {-10, -10, 30, 30, true}};
    for (const Case& k : cases) {
        EXPECT_EQ(CheckRect(0, 0, 10, 10, k.x2, k.y2, k.w2, k.h2), k.overlap) << k.x2 << "," << k.y2;
    }
}

TEST(Sfunc, LongFileNameIsTheFirstMatchInItsFolder) {
    char pattern[] = "/tmp/sfunc_testXXXXXX";
    // mkdtemp replaces the X characters with a unique suffix, so runs do not collide.
    const std::string folder = mkdtemp(pattern);
    std::ofstream(folder + "/Beta.png") << "x";
    std::ofstream(folder + "/alpha.bmp") << "x";
    std::ofstream(folder + "/.hidden") << "x";
    struct Case {
        std::string path, expected;
    };
    // The '*' case returns .hidden because '.' sorts before 'B' and 'a' by byte value. The [a-z]
    // range skips the capital B. A missing name gives the folder with its trailing slash.
    const Case cases[] = {
        {folder + "/Beta.png", folder + "/Beta.png"}, {folder + "/*.png", folder + "/Beta.png"},
        {folder + "/*", folder + "/.hidden"},  // hidden files match too; sorted by byte value
        {folder + "/[a-z]*", folder + "/alpha.bmp"},  {folder + "/missing.png", folder + "/"},
        {folder + "/.hid*", folder + "/.hidden"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(GetLongFileName(k.path), k.expected) << k.path;
    }
    // The files go first, since rmdir removes only an empty folder.
    std::remove((folder + "/Beta.png").c_str());
    std::remove((folder + "/alpha.bmp").c_str());
    std::remove((folder + "/.hidden").c_str());
    rmdir(folder.c_str());
}

TEST(SystemInfo, ScreenComesFromTheApplicationHook) {
    // With no hook the screen reads as 0 by 0, but version information is still expected to be
    // filled in.
    SetScreenMetricsHook(nullptr);
    {
        TGLDSystemInfo info;
        EXPECT_EQ(info.GetWidth(), 0);
        EXPECT_EQ(info.GetHeight(), 0);
        EXPECT_GT(info.VersionInfo().MajorVersion, 0);
    }
    // Each TGLDSystemInfo read goes through the hook that is installed at that moment.
    SetScreenMetricsHook([] { return TScreenMetrics{1920, 1080, 32, 60, 0}; });
    TGLDSystemInfo info;
    EXPECT_EQ(info.Width(), 1920);
    EXPECT_EQ(info.GetHeight(), 1080);
    EXPECT_EQ(info.BitCount(), 32);
    EXPECT_EQ(info.RefreshRate(), 60);
    // A change succeeds only when it asks for the current size with bits of 0 or the current 32.
    // Another size or another bit count fails.
    EXPECT_TRUE(info.ChangeDisplay(1920, 1080, 0));
    EXPECT_TRUE(info.ChangeDisplay(1920, 1080, 32));
    EXPECT_FALSE(info.ChangeDisplay(800, 600, 0));
    EXPECT_FALSE(info.ChangeDisplay(1920, 1080, 16));
    // With a bit count of 0 and a 256-entry palette, the count is derived as 8 bits.
    SetScreenMetricsHook([] { return TScreenMetrics{640, 480, 0, 0, 256}; });
    EXPECT_EQ(info.GetBitCount(), 8);
    EXPECT_EQ(info.GetPaletteSize(), 256);
    // Clears the hook so later tests do not see this screen.
    SetScreenMetricsHook(nullptr);
}

TEST(PngTypes, TimesAndLevels) {
    // The values are stored as given, even a leap second on 29 February.
    EXPECT_EQ(PNGTime(2024, 2, 29, 23, 59, 60), (TPNGTime{2024, 2, 29, 23, 59, 60}));
    const TPNGTime now = SystemPNGTime();
    EXPECT_GE(now.Year, 2024);
    EXPECT_GE(now.Month, 1);
    EXPECT_LE(now.Month, 12);
    // The levels map onto zlib's scale, where -1 is zlib's default compression.
    EXPECT_EQ(PNGCompressLevelToZLIB(gplNone), 0);
    EXPECT_EQ(PNGCompressLevelToZLIB(gplDefault), -1);
    EXPECT_EQ(PNGCompressLevelToZLIB(gplSpeed), 1);
    EXPECT_EQ(PNGCompressLevelToZLIB(gplBest), 9);
}

}  // namespace
