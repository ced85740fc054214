/*
 * Checks the BMP reader and writer (ReadBmp, WriteBmp) entirely through in-memory streams. It
 * covers round trips of every pixel format, the bytes of written headers, and decoding of
 * hand-built files with varied headers, palettes, bit-field masks, alpha and RLE data. It also
 * checks that malformed input is rejected. BmpFile assembles a file field by field, and Read and
 * Write wrap the codec around a rewound TMemoryStream. GreyLevels turns a picture read with a grey
 * palette into numbers, so each expected picture is a small table. BadCases supplies broken files,
 * each of which must raise EInvalidGraphic with a given message fragment and leave the target
 * bitmap as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "AlphaPlane.h"
#include "Bitmap.h"
#include "BmpCodec.h"
#include "Exception.h"
#include "MemoryStream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits little-endian; the uint8_t casts drop anything higher, so 0x1234 becomes
// the bytes 0x34, 0x12.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Low half first, so the four bytes come out little-endian: 2835 becomes 0x13, 0x0B, 0x00, 0x00.
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Describes a BMP file to build byte by byte; fields left alone give a plain info-header file.
struct BmpFile {
    // 12 selects the OS/2 core layout in Build; any other value writes the 40 info-header bytes
    // plus masks, zero-padded up to this size.
    uint32_t headerSize = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks = {};  // inside a V4/V5 header, or after a 40-byte one
    Bytes colorTable = {};             // already in file layout
    Bytes pixels = {};
    int64_t pixelOffset = -1;  // -1: right after the colour table
    std::string signature = "BM";

    Bytes Build() const {
        Bytes header;
        // The core header stores width and height as 16 bits, and it has no compression,
        // colour-count or mask fields, so Build ignores those members here.
        if (headerSize == 12) {
            Put32(header, 12);
            Put16(header, uint32_t(width));
            Put16(header, uint32_t(height));
            Put16(header, 1);
            Put16(header, bits);
        } else {
            Put32(header, headerSize);
            Put32(header, uint32_t(width));
            Put32(header, uint32_t(height));
            Put16(header, 1);
            Put16(header, bits);
            Put32(header, compression);
            // The image-size field is set to the pixel byte count actually supplied.
            Put32(header, uint32_t(pixels.size()));
            // The horizontal and vertical resolution fields; they are the same for every built
            // file.
            Put32(header, 2835);
            Put32(header, 2835);
            Put32(header, colorsUsed);
            Put32(header, 0);
            // The masks follow the 40 info bytes directly. In a 108- or 124-byte header they fill
            // its mask fields. After a 40-byte header they become extra bytes between the header
            // and the colour table.
            for (uint32_t mask : masks) {
                Put32(header, mask);
            }
            // Pads to headerSize but never shrinks, so masks written past a 40-byte header stay in
            // place and are counted in the default pixel offset.
            header.resize(std::max<size_t>(header.size(), headerSize), 0);
        }
        // The default offset is the 14-byte file header plus the header with any trailing masks,
        // plus the colour table; for a plain 8-bit file that is 14 + 40 + 1024 = 1078.
        const int64_t offset =
            pixelOffset >= 0 ? pixelOffset : int64_t(14 + header.size() + colorTable.size());
        // Only the first two characters of signature are written.
        Bytes file{uint8_t(signature[0]), uint8_t(signature[1])};
        // The file-size field assumes the pixels start exactly at offset.
        Put32(file, uint32_t(offset + pixels.size()));
        Put32(file, 0);
        Put32(file, uint32_t(offset));
        file.insert(file.end(), header.begin(), header.end());
        file.insert(file.end(), colorTable.begin(), colorTable.end());
        // A larger explicit offset is filled with zeros up to it. A smaller one, such as 20, cuts
        // nothing, so the pixels still follow the colour table while the header points earlier.
        file.resize(std::max<size_t>(file.size(), size_t(offset)), 0);
        file.insert(file.end(), pixels.begin(), pixels.end());
        return file;
    }
};

// ReadBmp reads from the current stream position, so the stream is rewound after filling it; any
// exception from ReadBmp reaches the test.
TBitmap Read(const Bytes& bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    stream.SetPosition(0);
    TBitmap bitmap;
    ReadBmp(stream, bitmap);
    return bitmap;
}

// Copies everything WriteBmp put into the stream, header included.
Bytes Write(const TBitmap& bitmap) {
    TMemoryStream stream;
    WriteBmp(bitmap, stream);
    return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

// Grey palette entries 0, 1, 2, ... in file layout, so that index i reads as grey i.
Bytes GreyTable(int count, int entrySize = 4) {
    Bytes table;
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < entrySize; ++c) {
            table.push_back(c < 3 ? uint8_t(i) : 0);
        }
    }
    return table;
}

// The picture as grey levels (palette index per pixel with a grey palette), row by row from the top.
std::vector<std::vector<int>> GreyLevels(const TBitmap& bitmap) {
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.Pixel(x, y);
            rows.back().push_back(c == clWhite ? -1 : GetRValue(c));
        }
    }
    return rows;
}

// Size is checked with ASSERT first so the pixel loops cannot index past a smaller picture; format
// and palette must match as well.
void ExpectSamePicture(const TBitmap& actual, const TBitmap& expected) {
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    EXPECT_EQ(actual.PixelFormat(), expected.PixelFormat());
    EXPECT_EQ(actual.Palette(), expected.Palette());
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            ASSERT_EQ(actual.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
        }
    }
}

// Every format is tried with every size, including 0 x 0. The fixed seed keeps the random colours
// the same on every run, so failures reproduce.
TEST(BmpCodecTest, RoundTripKeepsEveryFormatAndSize) {
    const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 1}, {1, 3}, {5, 7}, {17, 9}, {33, 2}, {0, 0}};
    std::mt19937 random(3);
    for (TPixelFormat format : formats) {
        for (auto [width, height] : sizes) {
            SCOPED_TRACE("format " + std::to_string(format) + " size " + std::to_string(width) + "x" +
                         std::to_string(height));
            TBitmap bitmap(width, height, format);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // The expected picture is whatever Pixel returns after SetPixel, so any
                    // rounding the format applies on SetPixel is already part of what the read
                    // must match.
                    bitmap.SetPixel(x, y, TColor(random() & 0xFFFFFF));
                }
            }
            const Bytes file = Write(bitmap);
            // Every written file must have an even length.
            EXPECT_EQ(file.size() % 2, 0u);
            ExpectSamePicture(Read(file), bitmap);
        }
    }
}

// Palette entries 1 and 2 are equal, so a reader that looks colours up by value would turn index 2
// into 1; the indices must come back as written.
TEST(BmpCodecTest, RoundTripKeepsAShortCustomPaletteAndIndices) {
    TBitmap bitmap(4, 2, pf8bit);
    bitmap.SetPalette({TRGBQuad{10, 20, 30, 0}, TRGBQuad{40, 50, 60, 0}, TRGBQuad{40, 50, 60, 0}});
    bitmap.ScanLine(0)[1] = 2;
    bitmap.ScanLine(1)[3] = 1;
    const TBitmap read = Read(Write(bitmap));
    ExpectSamePicture(read, bitmap);
    EXPECT_EQ(read.ScanLine(0)[1], 2) << "duplicate entries keep their index";
}

// Byte 28 is the bit-count field: 14 file-header bytes plus 4 size, 4 width, 4 height and 2 planes
// bytes of the info header.
TEST(BmpCodecTest, DisplayAndCustomFormatsAreWrittenAs24Bits) {
    for (TPixelFormat format : {pfDevice, pfCustom}) {
        TBitmap bitmap(2, 2, format);
        bitmap.SetPixel(1, 0, RGBColor(1, 2, 3));
        const Bytes file = Write(bitmap);
        EXPECT_EQ(file[28], 24);
        const TBitmap read = Read(file);
        EXPECT_EQ(read.PixelFormat(), pf24bit);
        EXPECT_EQ(read.Pixel(1, 0), RGBColor(1, 2, 3));
    }
}

// The expected pixel offset is 54 plus 4 bytes per palette entry (2, 16 or 256 entries). pf15bit
// is written as 16 bits with no compression. pf16bit uses compression 3 and three 4-byte masks
// after the 40-byte header, hence 54 + 12.
TEST(BmpCodecTest, WrittenHeadersDescribeTheFormat) {
    struct Case {
        TPixelFormat format;
        uint16_t bits;
        uint32_t compression;
        uint32_t pixelOffset;
    };
    const Case cases[] = {{pf1bit, 1, 0, 14 + 40 + 2 * 4},
                          {pf4bit, 4, 0, 14 + 40 + 16 * 4},
                          {pf8bit, 8, 0, 14 + 40 + 256 * 4},
                          {pf15bit, 16, 0, 54},
                          {pf16bit, 16, 3, 54 + 12},
                          {pf24bit, 24, 0, 54},
                          {pf32bit, 32, 0, 54}};
    for (const Case& c : cases) {
        const Bytes file = Write(TBitmap(3, 2, c.format));
        // Reads a little-endian 32-bit field at a byte offset of the file.
        auto u32 = [&](size_t at) {
            return uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24);
        };
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        // Offsets 2, 10, 14, 18, 22 and 30 hold the file size, pixel offset, header size, width,
        // height and compression; a positive height stores rows bottom-up.
        EXPECT_EQ(u32(2), file.size()) << c.format;
        EXPECT_EQ(u32(10), c.pixelOffset) << c.format;
        EXPECT_EQ(u32(14), 40u);
        EXPECT_EQ(u32(18), 3u);
        EXPECT_EQ(u32(22), 2u) << "bottom-up";
        EXPECT_EQ(file[28], c.bits) << c.format;
        EXPECT_EQ(u32(30), c.compression) << c.format;
        // For 5-6-5 the red, green and blue masks sit right after the 40-byte header, at 54, 58
        // and 62.
        if (c.format == pf16bit) {
            EXPECT_EQ(u32(54), 0xF800u);
            EXPECT_EQ(u32(58), 0x07E0u);
            EXPECT_EQ(u32(62), 0x001Fu);
        }
    }
}

// Each case lists the expected grey levels from the top row down, so row order and palette
// handling are checked together.
TEST(BmpCodecTest, ReadsRowOrderHeadersAndPaletteVariants) {
    struct Case {
        const char* name;
        BmpFile file;
        TPixelFormat format;
        std::vector<std::vector<int>> grey;  // -1 for white
    };
    BmpFile bottomUp{
        .width = 2, .height = 2, .bits = 8, .colorTable = GreyTable(256), .pixels = {3, 4, 0, 0, 1, 2, 0, 0}};
    BmpFile topDown = bottomUp;
    topDown.height = -2;
    // The bytes 0x12, 0x30 give the nibbles 1, 2, 3, 0, and only the first three are pixels. The
    // table uses 3-byte entries, as core headers need, and the row is padded to 4 bytes.
    BmpFile core4{.headerSize = 12,
                  .width = 3,
                  .height = 1,
                  .bits = 4,
                  .colorTable = GreyTable(16, 3),
                  .pixels = {0x12, 0x30, 0, 0}};
    // One BGR pixel 7, 7, 7 plus one fill byte to reach 4 bytes.
    BmpFile core24{.headerSize = 12, .width = 1, .height = 1, .bits = 24, .pixels = {7, 7, 7, 0}};
    BmpFile shortTable{.width = 3,
                       .height = 1,
                       .bits = 8,
                       .colorsUsed = 3,
                       .colorTable = GreyTable(3),
                       .pixels = {2, 1, 0, 0}};
    // 0xA0 and 0x40 give the bits 1010000001 for the 10 pixels; bit 1 picks entry 1 (200) and bit
    // 0 picks entry 0 (9).
    BmpFile oneBit{.width = 10,
                   .height = 1,
                   .bits = 1,
                   .colorTable = {9, 9, 9, 0, 200, 200, 200, 0},
                   .pixels = {0xA0, 0x40, 0, 0}};
    BmpFile lastRowUnpadded{
        .width = 1, .height = 2, .bits = 8, .colorTable = GreyTable(256), .pixels = {5, 0, 0, 0, 6}};
    // The 100 zero bytes before the pixels must be skipped by seeking to the header's offset, not
    // by reading on after the colour table.
    BmpFile gapBeforePixels{.width = 1,
                            .height = 1,
                            .bits = 8,
                            .colorTable = GreyTable(256),
                            .pixels = {9, 0, 0, 0},
                            .pixelOffset = 14 + 40 + 1024 + 100};
    // The offset leaves room for 4 of the 256 entries the bit count implies.
    BmpFile tableCutByOffset{
        .width = 3, .height = 1, .bits = 8, .colorTable = GreyTable(4), .pixels = {2, 1, 3, 0}};
    BmpFile v5{.headerSize = 124,
               .width = 1,
               .height = 1,
               .bits = 8,
               .colorTable = GreyTable(256),
               .pixels = {8, 0, 0, 0}};
    const Case cases[] = {
        {"bottom-up", bottomUp, pf8bit, {{1, 2}, {3, 4}}},
        {"top-down", topDown, pf8bit, {{3, 4}, {1, 2}}},
        {"OS/2 core 4 bits, 3-byte entries", core4, pf4bit, {{1, 2, 3}}},
        {"OS/2 core 24 bits", core24, pf24bit, {{7}}},
        {"colour table of 3 entries", shortTable, pf8bit, {{2, 1, 0}}},
        {"1 bit", oneBit, pf1bit, {{200, 9, 200, 9, 9, 9, 9, 9, 9, 200}}},
        {"last row without fill bytes", lastRowUnpadded, pf8bit, {{6}, {5}}},
        {"pixel offset past the colour table", gapBeforePixels, pf8bit, {{9}}},
        {"V5 header", v5, pf8bit, {{8}}},
        {"colour table cut short by the pixel offset", tableCutByOffset, pf8bit, {{2, 1, 3}}},
    };
    // Each file is built afresh from its description and read from the start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap bitmap = Read(c.file.Build());
        EXPECT_EQ(bitmap.PixelFormat(), c.format);
        EXPECT_EQ(GreyLevels(bitmap), c.grey);
    }
}

// Each case reads one pixel and checks both the chosen format and its colour. Masks that match
// 5-5-5 or 5-6-5 keep those formats; other 16-bit masks fall back to pf24bit. Narrow channels are
// widened: the 4-bit value 8 becomes 136 (8 x 17), and 10-bit values keep their top 8 bits, so
// 0x3C0 becomes 0xF0 and 0x3FF becomes 0xFF. The shifted case reads the value 0x0A141E00 as red
// 10, green 20, blue 30.
TEST(BmpCodecTest, ReadsBitFieldsInEveryHeaderPlacement) {
    struct Case {
        const char* name;
        BmpFile file;
        TPixelFormat format;
        TColor color;
    };
    const Case cases[] = {
        {"16-bit plain is 5-5-5",
         {.width = 1, .bits = 16, .pixels = {0x1F, 0x7C, 0, 0}},
         pf15bit,
         RGBColor(255, 0, 255)},
        {"5-5-5 masks after info header",
         {.width = 1,
          .bits = 16,
          .compression = 3,
          .masks = {0x7C00, 0x03E0, 0x001F},
          .pixels = {0xE0, 0x03, 0, 0}},
         pf15bit,
         RGBColor(0, 255, 0)},
        {"5-6-5 masks after info header",
         {.width = 1,
          .bits = 16,
          .compression = 3,
          .masks = {0xF800, 0x07E0, 0x001F},
          .pixels = {0x00, 0xF8, 0, 0}},
         pf16bit,
         RGBColor(255, 0, 0)},
        {"5-6-5 masks in a V4 header",
         {.headerSize = 108,
          .width = 1,
          .bits = 16,
          .compression = 3,
          .masks = {0xF800, 0x07E0, 0x001F, 0},
          .pixels = {0x1F, 0x00, 0, 0}},
         pf16bit,
         RGBColor(0, 0, 255)},
        {"4-4-4 masks become 24 bits",
         {.width = 1,
          .bits = 16,
          .compression = 3,
          .masks = {0x0F00, 0x00F0, 0x000F},
          .pixels = {0x0F, 0x08, 0, 0}},
         pf24bit,
         RGBColor(136, 0, 255)},
        {"32-bit plain", {.width = 1, .bits = 32, .pixels = {3, 2, 1, 0}}, pf32bit, RGBColor(1, 2, 3)},
        {"standard 32-bit masks in a V5 header",
         {.headerSize = 124,
          .width = 1,
          .bits = 32,
          .compression = 3,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
          .pixels = {3, 2, 1, 0xFF}},
         pf32bit,
         RGBColor(1, 2, 3)},
        {"shifted 32-bit masks are converted",
         {.width = 1,
          .bits = 32,
          .compression = 3,
          .masks = {0xFF000000, 0x00FF0000, 0x0000FF00},
          .pixels = {0, 30, 20, 10}},
         pf32bit,
         RGBColor(10, 20, 30)},
        {"10-bit 32-bit masks keep the high bits",
         {.headerSize = 56,
          .width = 1,
          .bits = 32,
          .compression = 3,
          .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0},
          .pixels = {0xFF, 0x03, 0x00, 0x3C}},
         pf32bit,
         RGBColor(0xF0, 0, 0xFF)},
        {"zero mask reads as 0",
         {.width = 1,
          .bits = 16,
          .compression = 3,
          .masks = {0, 0x03E0, 0x001F},
          .pixels = {0xFF, 0x7F, 0, 0}},
         pf24bit,
         RGBColor(0, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap bitmap = Read(c.file.Build());
        EXPECT_EQ(bitmap.PixelFormat(), c.format);
        EXPECT_EQ(bitmap.Pixel(0, 0), c.color);
    }
}

// Opacity (255 opaque) of every pixel of a two-pixel file, or nothing when no alpha plane was read.
std::vector<int> ReadOpacity(const Bytes& bytes, TBmpUnmaskedAlpha unmasked = TBmpUnmaskedAlpha::Unused) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    stream.SetPosition(0);
    TBitmap bitmap;
    TBitmap alpha = NewAlphaPlane(5, 5, kAlphaTransparent);  // must be replaced or emptied
    ReadBmp(stream, bitmap, &alpha, unmasked);
    std::vector<int> opacity;
    // A non-empty plane must match the bitmap's size, which also proves the 5 x 5 plane was
    // replaced rather than left behind.
    if (!alpha.Empty()) {
        EXPECT_TRUE(IsAlphaPlaneOf(alpha, bitmap.Width(), bitmap.Height()));
        for (int x = 0; x < alpha.Width(); ++x) {
            opacity.push_back(OpacityOf(alpha.ScanLine(0)[x]));
        }
    }
    return opacity;
}

// Alpha comes from a mask found in a V3, V4 or V5 header, or in the masks after a 40-byte header
// with compression 6. The fourth bytes 0x80 and 0xFF become opacity 0x80 and 0xFF. In the 16-bit
// case, the top bit of 0xFFFF and 0x7FFF gives 255 and 0. Without an alpha mask, without bit-field
// compression, or when every alpha value is 0, no plane is produced.
TEST(BmpCodecTest, ReadsTheAlphaMaskWhereverTheHeaderPutsIt) {
    const std::vector<uint32_t> argb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const Bytes twoPixels = {3, 2, 1, 0x80, 6, 5, 4, 0xFF};
    struct Case {
        const char* name;
        BmpFile file;
        std::vector<int> opacity;  // empty: no alpha plane
    };
    const Case cases[] = {
        {"V5 header",
         {.headerSize = 124, .width = 2, .bits = 32, .compression = 3, .masks = argb, .pixels = twoPixels},
         {0x80, 0xFF}},
        {"V4 header",
         {.headerSize = 108, .width = 2, .bits = 32, .compression = 3, .masks = argb, .pixels = twoPixels},
         {0x80, 0xFF}},
        {"V3 header",
         {.headerSize = 56, .width = 2, .bits = 32, .compression = 3, .masks = argb, .pixels = twoPixels},
         {0x80, 0xFF}},
        {"alpha bit fields after an info header",
         {.width = 2, .bits = 32, .compression = 6, .masks = argb, .pixels = twoPixels},
         {0x80, 0xFF}},
        {"shifted masks",
         {.headerSize = 124,
          .width = 2,
          .bits = 32,
          .compression = 3,
          .masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
          .pixels = {0x40, 1, 2, 3, 0, 1, 2, 3}},
         {0x40, 0}},
        {"16-bit with a one-bit alpha",
         {.headerSize = 124,
          .width = 2,
          .bits = 16,
          .compression = 3,
          .masks = {0x7C00, 0x03E0, 0x001F, 0x8000},
          .pixels = {0xFF, 0xFF, 0xFF, 0x7F}},
         {255, 0}},
        {"every alpha 0 means the writer left it unused",
         {.headerSize = 124,
          .width = 2,
          .bits = 32,
          .compression = 3,
          .masks = argb,
          .pixels = {3, 2, 1, 0, 6, 5, 4, 0}},
         {}},
        {"no alpha mask",
         {.headerSize = 124,
          .width = 2,
          .bits = 32,
          .compression = 3,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0},
          .pixels = twoPixels},
         {}},
        {"plain 32 bits carry no alpha",
         {.headerSize = 124, .width = 2, .bits = 32, .masks = argb, .pixels = twoPixels},
         {}},
        {"RGB masks only",
         {.width = 2,
          .bits = 32,
          .compression = 3,
          .masks = {argb[0], argb[1], argb[2]},
          .pixels = twoPixels},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadOpacity(c.file.Build()), c.opacity);
    }
}

// Files whose fourth byte may be alpha without a mask saying so, read both ways.
TEST(BmpCodecTest, TheFourthByteOfUnmasked32BitFilesIsAlphaWhenTheCallerSaysSo) {
    const Bytes twoPixels = {3, 2, 1, 0x80, 6, 5, 4, 0xFF};
    struct Case {
        const char* name;
        BmpFile file;
        std::vector<int> unused;  // opacity read with TBmpUnmaskedAlpha::Unused; empty: no plane
        std::vector<int> alpha;   // with TBmpUnmaskedAlpha::Alpha
    };
    const Case cases[] = {
        {"plain 32 bits", {.width = 2, .bits = 32, .pixels = twoPixels}, {}, {0x80, 0xFF}},
        {"plain 32 bits in a V5 header",
         {.headerSize = 124, .width = 2, .bits = 32, .pixels = twoPixels},
         {},
         {0x80, 0xFF}},
        {"plain 32 bits with every fourth byte 0",
         {.width = 2, .bits = 32, .pixels = {3, 2, 1, 0, 6, 5, 4, 0}},
         {},
         {}},
        {"RGB masks only",
         {.width = 2,
          .bits = 32,
          .compression = 3,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF},
          .pixels = twoPixels},
         {},
         {0x80, 0xFF}},
        {"a zero alpha mask",
         {.headerSize = 124,
          .width = 2,
          .bits = 32,
          .compression = 3,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0},
          .pixels = twoPixels},
         {},
         {0x80, 0xFF}},
        {"an alpha mask wins",
         {.headerSize = 124,
          .width = 2,
          .bits = 32,
          .compression = 3,
          .masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
          .pixels = {0x40, 1, 2, 3, 0, 1, 2, 3}},
         {0x40, 0},
         {0x40, 0}},
        {"colour masks in the fourth byte",
         {.width = 2,
          .bits = 32,
          .compression = 3,
          .masks = {0xFF000000, 0x00FF0000, 0x0000FF00},
          .pixels = twoPixels},
         {},
         {}},
        {"24 bits", {.width = 2, .bits = 24, .pixels = {3, 2, 1, 6, 5, 4, 0, 0}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadOpacity(c.file.Build()), c.unused);
        EXPECT_EQ(ReadOpacity(c.file.Build(), TBmpUnmaskedAlpha::Alpha), c.alpha);
    }
}

// Writing with an alpha plane always produces a V5 header and 32 bits, even for palette formats.
// Both the colours and the stored alpha values must read back exactly.
TEST(BmpCodecTest, AlphaRoundTripKeepsColoursAndAlphaOfEveryFormat) {
    const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
    std::mt19937 random(11);
    for (TPixelFormat format : formats) {
        SCOPED_TRACE("format " + std::to_string(format));
        TBitmap bitmap(7, 3, format);
        TBitmap alpha = NewAlphaPlane(7, 3, kAlphaOpaque);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 7; ++x) {
                bitmap.SetPixel(x, y, TColor(random() & 0xFFFFFF));
                alpha.ScanLine(y)[x] = uint8_t(random());
            }
        }
        TMemoryStream stream;
        WriteBmp(bitmap, stream, &alpha);
        const Bytes file(stream.Memory(), stream.Memory() + stream.Size());
        EXPECT_EQ(file[14], 124);  // V5 header
        EXPECT_EQ(file[28], 32);
        stream.SetPosition(0);
        TBitmap read;
        TBitmap readAlpha;
        ReadBmp(stream, read, &readAlpha);
        ASSERT_EQ(read.Width(), 7);
        ASSERT_TRUE(IsAlphaPlaneOf(readAlpha, 7, 3));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 7; ++x) {
                ASSERT_EQ(read.Pixel(x, y), bitmap.Pixel(x, y)) << x << "," << y;
                ASSERT_EQ(readAlpha.ScanLine(y)[x], alpha.ScanLine(y)[x]) << x << "," << y;
            }
        }
    }
}

// Bottom-up RLE fills the bottom row first. In the first case, 3,7 and 1,8 give the bottom row
// 7,7,7,8. Then 0,0 ends the line, 0,3 is an absolute run of 1,2,3 followed by its fill byte 0,
// and 0,1 ends the bitmap, leaving the top row's last pixel white. In the delta case, 0,2,2,1
// moves 2 right and 1 row up, from x 1 to x 3. The case "line end after the last row" shows that
// line ends beyond the picture are tolerated.
TEST(BmpCodecTest, DecodesRle8AndRle4) {
    struct Case {
        const char* name;
        BmpFile file;
        std::vector<std::vector<int>> grey;  // rows from the top; -1 white
    };
    const Case cases[] = {
        {"RLE8 runs, absolute run, line ends",
         {.width = 4,
          .height = 2,
          .bits = 8,
          .compression = 1,
          .colorTable = GreyTable(256),
          .pixels = {3, 7, 1, 8, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}},
         {{1, 2, 3, -1}, {7, 7, 7, 8}}},
        {"RLE8 delta skips pixels that stay white",
         {.width = 4,
          .height = 3,
          .bits = 8,
          .compression = 1,
          .colorTable = GreyTable(256),
          .pixels = {1, 5, 0, 2, 2, 1, 1, 6, 0, 1}},
         {{-1, -1, -1, -1}, {-1, -1, -1, 6}, {5, -1, -1, -1}}},
        {"RLE8 without end of bitmap keeps what was decoded",
         {.width = 2,
          .height = 2,
          .bits = 8,
          .compression = 1,
          .colorTable = GreyTable(256),
          .pixels = {2, 4}},
         {{-1, -1}, {4, 4}}},
        {"RLE8 top-down",
         {.width = 2,
          .height = -2,
          .bits = 8,
          .compression = 1,
          .colorTable = GreyTable(256),
          .pixels = {2, 4, 0, 0, 2, 5, 0, 1}},
         {{4, 4}, {5, 5}}},
        {"RLE4 runs alternate nibbles, absolute run is padded",
         {.width = 5,
          .height = 2,
          .bits = 4,
          .compression = 2,
          .colorTable = GreyTable(16),
          .pixels = {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x66, 0, 1}},
         {{3, 4, 5, 6, 6}, {1, 2, 1, 2, 1}}},
        {"RLE8 absolute run of odd length skips its fill byte",
         {.width = 4,
          .height = 1,
          .bits = 8,
          .compression = 1,
          .colorTable = GreyTable(256),
          .pixels = {0, 3, 1, 2, 3, 0, 1, 9, 0, 1}},
         {{1, 2, 3, 9}}},
        {"RLE4 absolute run of an odd byte count skips its fill byte",
         {.width = 6,
          .height = 1,
          .bits = 4,
          .compression = 2,
          .colorTable = GreyTable(16),
          .pixels = {0, 5, 0x12, 0x34, 0x50, 0, 1, 0x77, 0, 1}},
         {{1, 2, 3, 4, 5, 7}}},
        {"line end after the last row",
         {.width = 1,
          .height = 1,
          .bits = 8,
          .compression = 1,
          .colorTable = GreyTable(256),
          .pixels = {1, 3, 0, 0, 0, 0, 0, 1}},
         {{3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap bitmap = Read(c.file.Build());
        // RLE8 must read as pf8bit and RLE4 as pf4bit.
        EXPECT_EQ(bitmap.PixelFormat(), c.file.bits == 8 ? pf8bit : pf4bit);
        EXPECT_EQ(GreyLevels(bitmap), c.grey);
    }
}

// The 6 prefix bytes make ReadBmp start mid-stream, so the offsets inside the file must count from
// where reading began.
TEST(BmpCodecTest, ReadsFromTheStreamPosition) {
    TBitmap bitmap(3, 3, pf24bit);
    bitmap.SetPixel(2, 2, RGBColor(9, 8, 7));
    TMemoryStream stream;
    stream.WriteBuffer("prefix", 6);
    WriteBmp(bitmap, stream);
    stream.SetPosition(6);
    TBitmap read;
    ReadBmp(stream, read);
    EXPECT_EQ(read.Pixel(2, 2), RGBColor(9, 8, 7));
}

// message is a fragment that must appear somewhere in the exception text.
struct BadCase {
    const char* name;
    Bytes bytes;
    const char* message;
};

// Keeps only the first size bytes, cutting the file at that point.
Bytes Truncated(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Overwrites a little-endian 32-bit field in place without rebuilding, so the other fields stay as
// they were.
Bytes Patched32(Bytes bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    }
    return bytes;
}

std::vector<BadCase> BadCases() {
    // A valid 4 x 4 8-bit file with 16 pixel bytes (4 rows of 4 with no fill needed); the
    // truncation offsets below are counted against its 14 + 40 + 1024 + 16 bytes.
    const BmpFile plain{
        .width = 4, .height = 4, .bits = 8, .colorTable = GreyTable(256), .pixels = Bytes(16, 1)};
    const Bytes good = plain.Build();
    // Changes a copy of plain and rebuilds it, so sizes and offsets still agree with the altered
    // fields.
    auto with = [&](auto change) {
        BmpFile f = plain;
        change(f);
        return f.Build();
    };
    // A 2-pixel-wide RLE8 file with the given data, 2 rows high unless told otherwise.
    auto rle8 = [&](Bytes data, int32_t height = 2) {
        return BmpFile{.width = 2,
                       .height = height,
                       .bits = 8,
                       .compression = 1,
                       .colorTable = GreyTable(256),
                       .pixels = std::move(data)}
            .Build();
    };
    // A 3 x 1 RLE4 file with the given data.
    auto rle4 = [&](Bytes data) {
        return BmpFile{.width = 3,
                       .height = 1,
                       .bits = 4,
                       .compression = 2,
                       .colorTable = GreyTable(16),
                       .pixels = std::move(data)}
            .Build();
    };
    // Truncation points: 10 bytes is inside the 14-byte file header, 30 inside the info header,
    // 154 inside the 1024-byte colour table, and 60 inside the masks at 54 to 66. good minus 5
    // leaves 11 of the 16 pixel bytes. The size limit of 268435456 pixels catches INT32_MIN
    // heights, 2^20 x 2^20 pictures, INT32_MAX widths, and a 2^29-row RLE picture backed by only 2
    // bytes of data.
    return {
        {"empty_file", {}, "truncated in the file header"},
        {"truncated_file_header", Truncated(good, 10), "truncated in the file header"},
        {"not_bm_signature", with([](BmpFile& f) { f.signature = "PN"; }), "\"BM\""},
        {"truncated_info_header", Truncated(good, 30), "truncated in the bitmap header"},
        {"unknown_header_size", with([](BmpFile& f) { f.headerSize = 41; }), "header size 41"},
        {"negative_width", with([](BmpFile& f) { f.width = -4; }), "negative width"},
        {"most_negative_height", with([](BmpFile& f) { f.height = INT32_MIN; }), "268435456"},
        {"absurd_dimensions", with([](BmpFile& f) {
             f.width = 1 << 20;
             f.height = 1 << 20;
         }),
         "Invalid BMP file: picture size 1048576 x 1048576 exceeds the limit of 268435456 pixels"},
        {"width_over_limit", with([](BmpFile& f) {
             f.width = INT32_MAX;
             f.height = 1;
         }),
         "268435456"},
        {"bit_count_2", with([](BmpFile& f) { f.bits = 2; }), "bit count 2"},
        {"bit_count_0", with([](BmpFile& f) { f.bits = 0; }), "bit count 0"},
        {"jpeg_compression", with([](BmpFile& f) { f.compression = 4; }), "compression 4"},
        {"unknown_compression", with([](BmpFile& f) { f.compression = 77; }), "compression 77"},
        {"rle8_with_4_bits", with([](BmpFile& f) {
             f.compression = 1;
             f.bits = 4;
         }),
         "RLE compression 1 with 4"},
        {"bitfields_with_24_bits", with([](BmpFile& f) {
             f.compression = 3;
             f.bits = 24;
         }),
         "bit-field"},
        {"colour_table_over_256", with([](BmpFile& f) { f.colorsUsed = 257; }), "257 entries"},
        {"truncated_colour_table", Truncated(good, 14 + 40 + 100), "truncated in the colour table"},
        {"truncated_masks",
         Truncated(BmpFile{.width = 1, .bits = 16, .compression = 3, .masks = {1, 2, 3}}.Build(), 60),
         "truncated in the bit-field masks"},
        {"truncated_pixel_data", Truncated(good, good.size() - 5),
         "Invalid BMP file: file is truncated in the pixel data (11 bytes for 4 rows of 4)"},
        {"pixel_offset_past_end", Patched32(good, 10, 100000), "past the end"},
        {"pixel_offset_into_headers", with([](BmpFile& f) { f.pixelOffset = 20; }),
         "points into the headers"},
        {"rle8_run_past_row", rle8({3, 1}),
         "Invalid BMP RLE data: run of 3 pixels past the end of the row (row 0, byte 2)"},
        {"rle8_absolute_past_row", rle8({0, 3, 1, 2, 3, 0}), "past the end of the row"},
        {"rle8_absolute_past_data", rle8({0, 4, 1}), "absolute run past the end of the data"},
        {"rle8_delta_outside_picture", rle8({0, 2, 3, 0}), "delta moves outside"},
        {"rle8_delta_below_picture", rle8({0, 2, 0, 3}), "delta moves outside"},
        {"rle8_delta_cut_short", rle8({0, 2, 1}), "delta past the end of the data"},
        {"rle8_past_last_row", rle8({2, 1, 0, 0, 2, 1, 0, 0, 1, 1}), "past the last row"},
        {"rle4_run_past_row", rle4({4, 0x12}), "past the end of the row"},
        {"rle8_huge_picture_from_small_data", rle8({0, 1}, 1 << 29), "268435456"},
    };
}

// The destination starts as a 2 x 1 pf4bit bitmap with one red pixel. It must look the same after
// each failure, so ReadBmp may change it only once the whole file has been accepted.
TEST(BmpCodecTest, BadInputRaisesNamedErrorAndLeavesTheBitmapAlone) {
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream;
        stream.WriteBuffer(c.bytes.data(), int64_t(c.bytes.size()));
        stream.SetPosition(0);
        TBitmap bitmap(2, 1, pf4bit);
        bitmap.SetPixel(1, 0, RGBColor(255, 0, 0));
        try {
            ReadBmp(stream, bitmap);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // A window shows the reason in its own language.
            EXPECT_NE(e.Message().Context(), nullptr) << e.what();
        }
        EXPECT_EQ(bitmap.PixelFormat(), pf4bit);
        EXPECT_EQ(bitmap.Width(), 2);
        EXPECT_EQ(bitmap.Pixel(1, 0), RGBColor(255, 0, 0));
    }
}

// A zero width or height with no pixel data reads as an empty bitmap rather than an error.
TEST(BmpCodecTest, ZeroSizedPicturesReadAsEmpty) {
    for (auto [width, height] : {std::pair{0, 5}, std::pair{5, 0}}) {
        const TBitmap bitmap = Read(BmpFile{.width = width, .height = height, .bits = 24}.Build());
        EXPECT_TRUE(bitmap.Empty());
    }
}

}  // namespace
