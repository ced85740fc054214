// The PNG reader on files built chunk by chunk: errors, quiet ends, chunk placement, transparency,
// the private chunk, progress, the 16-bit option, Adam7 and the size limits.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include "FileStream.h"
#include "ReaderTestSupport.h"

using namespace reader_test;

namespace {

// IHDR colour type codes from the PNG specification: grey, RGB, palette, grey with alpha and RGBA.
constexpr uint8_t kGray = 0;
constexpr uint8_t kRGB = 2;
constexpr uint8_t kPalette = 3;
constexpr uint8_t kGrayAlpha = 4;
constexpr uint8_t kRGBA = 6;

// A picture whose pixel values run through the range of bitsPerPixel bits.
TestPicture Ramp(int width, int height, int bitsPerPixel) {
    TestPicture picture{width, height, bitsPerPixel, {}};
    // Shifting a 64-bit one by 64 would be undefined, so the 64-bit mask is written out directly;
    // 24 bits give 0xFFFFFF.
    const uint64_t mask = bitsPerPixel >= 64 ? ~uint64_t(0) : (uint64_t(1) << bitsPerPixel) - 1;
    for (int i = 0; i < width * height; ++i) {
        // Multiplying by the odd constant, dropping the low 7 bits and masking gives neighbouring
        // pixels unrelated values within the range.
        picture.Pixels.push_back((uint64_t(i) * 0x9E3779B97F4A7C15ull >> 7) & mask);
    }
    return picture;
}

// A bare 8-bit grey file: IHDR, the image and IEND, nothing else.
Bytes Gray8File(const TestPicture& picture) {
    return PngBuilder().IHDR(picture.Width, picture.Height, 8, kGray).Image(picture).IEND();
}

// Padding behind IEND: the data gets so long that the chunks before the image report no progress,
// so a stop flag set there is not cleared by a progress report.
Bytes WithLongTail(Bytes file) {
    file.resize(file.size() + 1'000'000, 0);
    return file;
}

// A caller's bitmap that is recognised after a run that must not touch it.
void PrepareCallerBitmap(Decoded& out) {
    out.Bitmap.SetPixelFormat(pf24bit);
    out.Bitmap.SetSize(3, 2);
    // Pixel (2, 1) gets a distinctive colour, so CallerBitmapUntouched can tell this bitmap from
    // one the reader made.
    out.Bitmap.SetPixel(2, 1, RGBColor(1, 2, 3));
}

bool CallerBitmapUntouched(const Decoded& out) {
    // The size and the marked pixel together identify the bitmap that PrepareCallerBitmap set up.
    return out.Bitmap.Width() == 3 && out.Bitmap.Height() == 2 && out.Bitmap.Pixel(2, 1) == RGBColor(1, 2, 3);
}

// File is a function, so each case builds its bytes only when it runs, from the compressed image
// captured by reference.
struct ErrorCase {
    const char* Name;
    std::function<Bytes()> File;
    const char* Message;
};

TEST(PngReaderErrors, EachFaultRaisesItsMessageAndBitDepthErrorsLeaveTheBitmap) {
    // A 4 x 3 8-bit grey ramp. Its compressed rows serve as image data even where the header
    // declares another format, because the header fault is what each of those cases expects.
    const TestPicture gray = Ramp(4, 3, 8);
    const Bytes grayData = Deflate(RawImageData(gray));
    // Each header check has its own message. The size cases show the limit of 2^28 = 268435456
    // pixels: 16385 x 16384 is one row over, and a width of 2^31 does not fit an int. 2^28 RGBA
    // pixels of 64 bits make a row of 2^31 bytes, refused only when the image is read.
    const std::vector<ErrorCase> cases = {
        {"empty_file", [] { return Bytes{}; }, "PNG LoadStream: Not PNG Format"},
        {"seven_signature_bytes", [] { return Bytes{137, 80, 78, 71, 13, 10, 26}; },
         "PNG LoadStream: Not PNG Format"},
        {"two_ihdr",
         [&] { return PngBuilder().IHDR(4, 3, 8, kGray).IHDR(4, 3, 8, kGray).IDAT(grayData).IEND(); },
         "Read Header(PNG): appear two IHDR"},
        {"color_type_1", [&] { return PngBuilder().IHDR(4, 3, 8, 1).IDAT(grayData).IEND(); },
         "Read Header(PNG): Error ColorType"},
        {"color_type_5", [&] { return PngBuilder().IHDR(4, 3, 8, 5).IDAT(grayData).IEND(); },
         "Read Header(PNG): Error ColorType"},
        {"color_type_15_low_bits_7", [&] { return PngBuilder().IHDR(4, 3, 8, 15).IDAT(grayData).IEND(); },
         "Read Header(PNG): Error ColorType"},
        {"compression_2", [&] { return PngBuilder().IHDR(4, 3, 8, kGray, 0, 2).IDAT(grayData).IEND(); },
         "Read Header(PNG): not support Compression"},
        {"filter_method_2", [&] { return PngBuilder().IHDR(4, 3, 8, kGray, 0, 0, 2).IDAT(grayData).IEND(); },
         "Read Header(PNG): not supprt Filter"},
        {"interlace_2", [&] { return PngBuilder().IHDR(4, 3, 8, kGray, 2).IDAT(grayData).IEND(); },
         "Read Header(PNG): not interlace type"},
        {"gray_alpha_depth_4", [&] { return PngBuilder().IHDR(4, 3, 4, kGrayAlpha).IDAT(grayData).IEND(); },
         "Read Header(PNG): not Use AlphaChannel"},
        {"gray_depth_3", [&] { return PngBuilder().IHDR(4, 3, 3, kGray).IDAT(grayData).IEND(); },
         "Read Header(PNG): Error Bitdepth"},
        {"gray_alpha_depth_32", [&] { return PngBuilder().IHDR(4, 3, 32, kGrayAlpha).IDAT(grayData).IEND(); },
         "Read Header(PNG): Error Bitdepth"},
        {"rgb_depth_4", [&] { return PngBuilder().IHDR(4, 3, 4, kRGB).IDAT(grayData).IEND(); },
         "Read Header(PNG): Error BitDepth"},
        {"rgba_depth_1", [&] { return PngBuilder().IHDR(4, 3, 1, kRGBA).IDAT(grayData).IEND(); },
         "Read Header(PNG): Error BitDepth"},
        {"palette_depth_16", [&] { return PngBuilder().IHDR(4, 3, 16, kPalette).IDAT(grayData).IEND(); },
         "Read Header(PNG): Error BitDepth"},
        {"row_filter_type_5",
         [&] {
             Bytes raw = RawImageData(gray);
             raw[1 * 5] = 5;  // the type byte of row 1 (rows are 1 + 4 bytes)
             return PngBuilder().IHDR(4, 3, 8, kGray).IDAT(Deflate(raw)).IEND();
         },
         "Read Image (PNG): Read Error"},
        {"image_data_cut_short",
         [&] {
             // Drops the last 8 bytes of the compressed stream, so inflation runs out before all
             // rows are produced.
             return PngBuilder()
                 .IHDR(4, 3, 8, kGray)
                 .IDAT(Bytes(grayData.begin(), grayData.end() - 8))
                 .IEND();
         },
         "Read Image (PNG): Read Error"},
        {"file_ends_inside_idat",
         [&] {
             // Without IEND, cutting 10 bytes takes the IDAT CRC and the last 6 data bytes, so the
             // file ends inside the chunk.
             Bytes file = PngBuilder().IHDR(4, 3, 8, kGray).IDAT(grayData);
             file.resize(file.size() - 10);
             return file;
         },
         "Read Image (PNG): Read Error"},
        {"text_between_idat_chunks",
         [&] {
             // The tEXt between the two IDAT chunks breaks the run of image data, and the image
             // cannot be completed from the first 4 compressed bytes.
             const Bytes first(grayData.begin(), grayData.begin() + 4);
             const Bytes rest(grayData.begin() + 4, grayData.end());
             return PngBuilder().IHDR(4, 3, 8, kGray).IDAT(first).Text("Comment", "x").IDAT(rest).IEND();
         },
         "Read Image (PNG): Read Error"},
        {"ihdr_of_12_bytes", [] { return PngBuilder().Chunk("IHDR", Bytes(12, 1)).IEND(); },
         "Read Header(PNG): IHDR holds 12 bytes instead of 13"},
        {"over_2_28_pixels", [&] { return PngBuilder().IHDR(16385, 16384, 1, kGray).IDAT(grayData).IEND(); },
         "Read Header(PNG): picture of 16385 x 16384 pixels is too large (at most 268435456 pixels)"},
        {"width_beyond_int",
         [&] { return PngBuilder().IHDR(0x80000000u, 0, 1, kGray).IDAT(grayData).IEND(); },
         "Read Header(PNG): picture of 2147483648 x 0 pixels is too large (at most 268435456 pixels)"},
        {"row_of_2_31_bytes", [&] { return PngBuilder().IHDR(1u << 28, 1, 16, kRGBA).IDAT(grayData).IEND(); },
         "Read Image (PNG): rows of 268435456 pixels of 64 bits are too long to decode"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Decoded out;
        PrepareCallerBitmap(out);
        Decode(c.File(), out);
        EXPECT_EQ(out.Error, c.Message);
        // The caller's bitmap is checked only for messages containing "Bit" or "AlphaChannel",
        // which are the depth errors and the grey-with-alpha depth error.
        if (std::string(c.Message).find("Bit") != std::string::npos ||
            std::string(c.Message).find("AlphaChannel") != std::string::npos) {
            EXPECT_TRUE(CallerBitmapUntouched(out));
        }
    }
}

// Frees blocks of the sizes of the 8- and 24-bit bitmaps of a picture with their bytes set, so that
// the next bitmaps of that size get memory that held other bytes. Several of each, as the reader's
// own allocations on the way may take some.
void LeaveDirtyMemory(int width, int height) {
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) {
        for (const int bits : {8, 24}) {
            // Sized as DibRowBytes gives for a row of the picture at that depth, times its height.
            const size_t size = size_t(DibRowBytes(width, bits)) * size_t(height);
            blocks.push_back(std::malloc(size));
            // The 0xA5 fill marks the memory, so any byte the reader leaves unwritten shows up.
            std::memset(blocks.back(), 0xA5, size);
        }
    }
    // Blocks are freed only after all are allocated, so each is a separate block handed back to
    // the allocator.
    for (void* block : blocks) {
        std::free(block);
    }
}

// The bitmaps of a decoded picture are not cleared before its rows are written, so bytes of memory
// handed out again must not show: not in the row padding, nor in the pixels after the pass row a
// fault broke off.
TEST(PngReaderReusedMemory, RowPaddingAndPixelsAfterABreakAreZeroWhateverTheMemoryHeld) {
    constexpr int kWidth = 5;
    constexpr int kHeight = 4;
    struct Case {
        const char* Name;
        uint8_t ColorType;
        int BitsPerPixel;
        bool Adam7;
        // The pass row the fault is in: 2 is the third scan line plainly, Adam7's first pass row of
        // the third pass with pixels, so rows 1 and 3 are reached by no decoded pass.
        size_t BrokenRow;
    };
    const std::vector<Case> cases = {
        {"gray", kGray, 8, false, 2},
        {"rgb", kRGB, 24, false, 2},
        {"rgba", kRGBA, 32, false, 2},
        {"gray adam7", kGray, 8, true, 2},
        {"rgb adam7", kRGB, 24, true, 2},
        {"rgba adam7", kRGBA, 32, true, 2},
        {"rgba adam7 late", kRGBA, 32, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TestPicture picture = Ramp(kWidth, kHeight, c.BitsPerPixel);
        // The pass rows in decoding order: one per scan line for plain storage, and the rows of
        // each non-empty Adam7 pass otherwise.
        const std::vector<PassRow> passRows = PassRows(kWidth, kHeight, c.Adam7);
        Bytes raw = RawImageData(picture, c.Adam7);
        size_t brokenAt = 0;
        // brokenAt becomes the offset of the broken pass row's filter byte in the raw data. Each
        // earlier pass row takes one filter byte plus its pixels' bytes. For 8-bit grey Adam7 at 5
        // x 4, the first two pass rows hold one pixel each, so the offset is 2 + 2 = 4.
        for (size_t r = 0; r < c.BrokenRow; ++r) {
            // The ceiling of the columns left after FirstPixel divided by the step. A pass
            // starting at column 2 with step 4 on 5 columns holds (5 - 2 + 3) / 4 = 1 pixel.
            const int pixels =
                (kWidth - passRows[r].FirstPixel + passRows[r].PixelStep - 1) / passRows[r].PixelStep;
            brokenAt += size_t(1 + pixels * c.BitsPerPixel / 8);
        }
        raw[brokenAt] = 5;  // no such filter type
        const uint8_t interlace = c.Adam7 ? 1 : 0;
        const Bytes wholeFile =
            PngBuilder().IHDR(kWidth, kHeight, 8, c.ColorType, interlace).Image(picture, c.Adam7).IEND();
        // Same header and picture as wholeFile; only the raw data differs, by the bad filter type.
        const Bytes brokenFile =
            PngBuilder().IHDR(kWidth, kHeight, 8, c.ColorType, interlace).IDAT(Deflate(raw)).IEND();

        // Dirty memory is left before each decode, so both bitmaps are likely to land on reused
        // blocks.
        LeaveDirtyMemory(kWidth, kHeight);
        Decoded whole;
        Decode(wholeFile, whole);
        ASSERT_EQ(whole.Error, "");
        LeaveDirtyMemory(kWidth, kHeight);
        Decoded broken;
        Decode(brokenFile, broken);
        EXPECT_EQ(broken.Error, "Read Image (PNG): Read Error");

        // RGBA pictures also fill an alpha bitmap, which is checked the same way.
        std::vector<const TBitmap*> wholeTargets{&whole.Bitmap};
        std::vector<const TBitmap*> brokenTargets{&broken.Bitmap};
        if (c.ColorType == kRGBA) {
            wholeTargets.push_back(&whole.Alpha);
            brokenTargets.push_back(&broken.Alpha);
        }
        for (size_t t = 0; t < wholeTargets.size(); ++t) {
            const TBitmap& target = *wholeTargets[t];
            const int bytesPerPixel = target.BitCount() / 8;
            const int pixelBytes = kWidth * bytesPerPixel;
            for (int y = 0; y < kHeight; ++y) {
                const uint8_t* row = target.ScanLine(y);
                // The whole decode's row, padding included, is the start of the expected row for
                // the broken decode.
                Bytes expected(row, row + target.RowBytes());
                // The whole decode's padding must be zero too, since the expected row carries it
                // over.
                EXPECT_EQ(Bytes(expected.begin() + pixelBytes, expected.end()),
                          Bytes(size_t(target.RowBytes() - pixelBytes), 0))
                    << "padding of row " << y;
                for (int x = 0; x < kWidth; ++x) {
                    // Pixels that no pass row before the broken one covers are expected zero in
                    // the broken decode. With Adam7 and BrokenRow 2 this includes all of rows 1
                    // and 3.
                    const bool decoded = std::any_of(passRows.begin(), passRows.begin() + long(c.BrokenRow),
                                                     [&](const PassRow& r) { return r.Holds(x, y); });
                    if (!decoded) {
                        std::fill_n(expected.begin() + x * bytesPerPixel, bytesPerPixel, 0);
                    }
                }
                const uint8_t* brokenRow = brokenTargets[t]->ScanLine(y);
                EXPECT_EQ(Bytes(brokenRow, brokenRow + brokenTargets[t]->RowBytes()), expected)
                    << target.BitCount() << "-bit row " << y;
            }
        }
    }
}

// Reading ends without error and without a picture when there is no IDAT, or when a tRNS is empty
// or follows an empty PLTE. A file that ends after its image keeps the picture.
TEST(PngReaderQuietEnd, ReadingStopsWithoutErrorWhereTheDataOrAZeroLengthRequestEndsIt) {
    const TestPicture picture = Ramp(5, 4, 8);
    struct Case {
        const char* Name;
        Bytes File;
        bool ImageDecoded;
    };
    // The long-tailed cases stop at the tRNS before any image row, so the caller's bitmap must
    // stay as prepared.
    const std::vector<Case> cases = {
        {"no_idat", PngBuilder().IHDR(5, 4, 8, kGray).Chunk("gAMA", {0, 0, 0xAF, 0xC8}).IEND(), false},
        {"empty_trns_after_plte",
         WithLongTail(PngBuilder()
                          .IHDR(5, 4, 8, kPalette)
                          .PLTE({0xFF0000, 0x00FF00})
                          .Chunk("tRNS", {})
                          .Image(picture)
                          .IEND()),
         false},
        {"empty_plte_then_trns",
         WithLongTail(
             PngBuilder().IHDR(5, 4, 8, kPalette).Chunk("PLTE", {}).Chunk("tRNS", {0}).Image(picture).IEND()),
         false},
        {"file_ends_after_image", PngBuilder().IHDR(5, 4, 8, kGray).Image(picture), true},
        {"file_ends_inside_the_chunk_after_image",
         [&] {
             // The tEXt carries "Comment", a zero byte, "abcdef" and a 4-byte CRC. Cutting 6 bytes
             // removes the CRC and the last 2 text bytes.
             Bytes file = PngBuilder().IHDR(5, 4, 8, kGray).Image(picture).Text("Comment", "abcdef");
             file.resize(file.size() - 6);
             return file;
         }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Decoded out;
        PrepareCallerBitmap(out);
        Decode(c.File, out);
        EXPECT_EQ(out.Error, "");
        if (c.ImageDecoded) {
            ASSERT_EQ(out.Bitmap.Width(), 5);
            // The last pixel's index matches the ramp, showing that every row arrived.
            EXPECT_EQ(IndexAt(out.Bitmap, 4, 3), int(picture.At(4, 3)));
        } else {
            EXPECT_TRUE(CallerBitmapUntouched(out));
        }
    }
}

// A tRNS before the image sets TransColor either way, but here the bitmap is marked transparent
// only when reading reaches IEND.
TEST(PngReaderTransparency, DataThatRunsOutAfterTheImageLeavesTheBitmapOpaque) {
    const TestPicture picture = Ramp(4, 4, 8);
    // No IEND: the data ends right after the image.
    const Bytes start = PngBuilder().IHDR(4, 4, 8, kGray).Chunk("tRNS", {0, 7}).Image(picture);
    Decoded ended;
    Decode(start, ended);
    EXPECT_EQ(ended.TransColor, RGBColor(7, 7, 7));
    EXPECT_FALSE(ended.Bitmap.Transparent());

    Decoded complete;
    // Skips the 8-byte signature of start, because the builder writes its own, then closes the
    // same chunks with IEND.
    Decode(PngBuilder().Append(Bytes(start.begin() + 8, start.end())).IEND(), complete);
    EXPECT_TRUE(complete.Bitmap.Transparent());
    EXPECT_EQ(complete.Bitmap.TransparentColor(), RGBColor(7, 7, 7));
}

// A file with wrong CRCs throughout and a file with unknown chunks must both decode to the
// reference pixels.
TEST(PngReaderChunks, BadCrcsAndUnknownChunksChangeNothing) {
    const TestPicture picture = Ramp(7, 5, 8);
    Decoded reference;
    Decode(Gray8File(picture), reference);
    ASSERT_EQ(reference.Error, "");

    PngBuilder badCrcs;
    const Bytes raw = Deflate(RawImageData(picture));
    Bytes header;
    PutBE32(header, 7);
    PutBE32(header, 5);
    // IHDR data written by hand: width and height, then depth 8, grey, and compression, filter and
    // interlace all 0, 13 bytes in all.
    header.insert(header.end(), {8, kGray, 0, 0, 0});
    // The false argument leaves each chunk without a matching CRC, as the test name describes.
    badCrcs.Chunk("IHDR", header, false).Chunk("IDAT", raw, false).Chunk("IEND", {}, false);
    // ZZZZ and QQQQ start with an uppercase letter, which marks a chunk critical in PNG, yet they
    // must be skipped like the ancillary aBcD.
    const Bytes unknown = PngBuilder()
                              .IHDR(7, 5, 8, kGray)
                              .Chunk("ZZZZ", Bytes(40, 9))
                              .Chunk("aBcD", Bytes(3, 1))
                              .Image(picture)
                              .Chunk("QQQQ", {})
                              .IEND();
    // Bytes(badCrcs) takes the file bytes of the builder.
    for (const Bytes& file : {Bytes(badCrcs), unknown}) {
        Decoded out;
        Decode(file, out);
        EXPECT_EQ(out.Error, "");
        EXPECT_EQ(PixelBytes(out.Bitmap), PixelBytes(reference.Bitmap));
    }
}

TEST(PngReaderChunks, AncillaryChunksCountOnlyWhereTheirRulesAllow) {
    const Bytes gamma = {0, 0, 0xAF, 0xC8};  // 45000
    Bytes chrm;
    // cHRM values are stored times 100000 and expected back unchanged.
    for (uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) {
        PutBE32(chrm, v);
    }
    const Bytes sbit = {5, 6, 5};
    // gIFg: disposal method, user input flag and a two-byte delay, expected back as raw bytes.
    const Bytes gif = {2, 1, 0x01, 0x2C};
    // pHYs: 0x0B13 = 2835 and 0x0B14 = 2836 per unit, with unit 1.
    const Bytes phys = {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x14, 1};
    Bytes time;
    PutBE16(time, 2024);
    // tIME: a two-byte year, then month, day, hour, minute and second, 7 bytes in all.
    time.insert(time.end(), {2, 29, 23, 59, 58});

    // Before PLTE every one of them is read.
    Decoded early;
    Decode(PngBuilder()
               .IHDR(3, 2, 8, kRGB)
               .Chunk("gAMA", gamma)
               .Chunk("cHRM", chrm)
               .Chunk("sBIT", sbit)
               .Chunk("gIFg", gif)
               .Chunk("pHYs", phys)
               .PLTE({0x102030})
               .Chunk("bKGD", {0, 0x11, 0, 0x22, 0, 0x33})
               .Image(TestPicture{3, 2, 24, std::vector<uint64_t>(6, 0x010203)})
               .Chunk("tIME", time)
               .IEND(),
           early);
    ASSERT_EQ(early.Error, "");
    // 45000 / 100000 gives 0.45.
    EXPECT_DOUBLE_EQ(early.Gamma, 0.45);
    EXPECT_EQ(early.Chrm, (TPNGChromaticities{31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000}));
    // sBIT 5, 6, 5 packs with red in the lowest byte.
    EXPECT_EQ(early.SignificantBits, 0x050605u);
    EXPECT_EQ(early.GIFExt, (TPNGGIFExtension{2, 1, {0x01, 0x2C}}));
    EXPECT_EQ(early.ResolutionX, 2835u);
    EXPECT_EQ(early.ResolutionY, 2836u);
    EXPECT_EQ(early.ResolutionUnit, 1);
    // bKGD of an 8-bit RGB image holds three 16-bit samples, whose low bytes give the colour.
    EXPECT_EQ(early.BGColor, RGBColor(0x11, 0x22, 0x33));
    EXPECT_EQ(early.Time, PNGTime(2024, 2, 29, 23, 59, 58));

    // After PLTE gAMA, cHRM, sBIT and gIFg are ignored; after the image pHYs too, while bKGD and tIME
    // are still read. A tIME of another length is ignored.
    Bytes longTime = time;
    // A tIME one byte longer than its 7 bytes.
    longTime.push_back(0);
    Decoded late;
    Decode(PngBuilder()
               .IHDR(3, 2, 8, kRGB)
               .PLTE({0x102030})
               .Chunk("gAMA", gamma)
               .Chunk("cHRM", chrm)
               .Chunk("sBIT", sbit)
               .Chunk("gIFg", gif)
               .Image(TestPicture{3, 2, 24, std::vector<uint64_t>(6, 0x010203)})
               .Chunk("pHYs", phys)
               .Chunk("bKGD", {0, 0x11, 0, 0x22, 0, 0x33})
               .Chunk("tIME", longTime)
               .IEND(),
           late);
    ASSERT_EQ(late.Error, "");
    EXPECT_EQ(late.Gamma, 0.0);
    EXPECT_EQ(late.Chrm, TPNGChromaticities{});
    EXPECT_EQ(late.SignificantBits, 0u);
    EXPECT_EQ(late.GIFExt, TPNGGIFExtension{});
    EXPECT_EQ(late.ResolutionX, 0u);
    EXPECT_EQ(late.BGColor, RGBColor(0x11, 0x22, 0x33));
    EXPECT_EQ(late.Time, TPNGTime{});
}

// A bKGD index resolves to its PLTE colour when it comes before the image. After the image the
// index is kept with kPaletteIndexFlag. An index past the palette gives clNone.
TEST(PngReaderChunks, PaletteBackgroundIsResolvedOnlyBeforeTheImage) {
    const TestPicture picture = Ramp(4, 2, 1);
    Decoded before;
    Decode(PngBuilder()
               .IHDR(4, 2, 1, kPalette)
               .PLTE({0x0A0B0C, 0x112233})
               .Chunk("bKGD", {1})
               .Image(picture)
               .IEND(),
           before);
    EXPECT_EQ(before.BGColor, RGBColor(0x11, 0x22, 0x33));

    Decoded after;
    Decode(PngBuilder()
               .IHDR(4, 2, 1, kPalette)
               .PLTE({0x0A0B0C, 0x112233})
               .Image(picture)
               .Chunk("bKGD", {1})
               .IEND(),
           after);
    // Index 1 combined with the flag instead of a colour.
    EXPECT_EQ(after.BGColor, TVAROVEReadStream::kPaletteIndexFlag | 1);

    Decoded outside;
    Decode(PngBuilder()
               .IHDR(4, 2, 1, kPalette)
               .PLTE({0x0A0B0C, 0x112233})
               .Chunk("bKGD", {7})
               .Image(picture)
               .IEND(),
           outside);
    EXPECT_EQ(outside.BGColor, clNone);
}

// Two images separated by a tEXt, and a Comment behind IEND. Only the first image and the text
// between them are expected to count.
TEST(PngReaderChunks, NothingBehindIendIsReadAndLaterImageDataIsSkipped) {
    const TestPicture first = Ramp(6, 3, 8);
    TestPicture second = first;
    for (uint64_t& value : second.Pixels) {
        // The second image inverts every value, so decoding it would change the pixel checked
        // below.
        value ^= 0xFF;
    }
    const Bytes file =
        PngBuilder().IHDR(6, 3, 8, kGray).Image(first).Text("Comment", "between").Image(second).IEND();
    // Skips the signature again and appends a tEXt behind IEND.
    const Bytes trailing = PngBuilder().Append(Bytes(file.begin() + 8, file.end())).Text("Comment", "after");
    Decoded out;
    Decode(trailing, out);
    ASSERT_EQ(out.Error, "");
    EXPECT_EQ(out.Comment, "between\r\n");
    // Reading stops right after IEND, leaving the stream at the length of the file without the
    // trailing text.
    EXPECT_EQ(out.StreamPositionAfter, int64_t(file.size()));
    EXPECT_EQ(IndexAt(out.Bitmap, 5, 2), int(first.At(5, 2)));
}

// Only texts keyed exactly "Comment" are kept, from before and after the image. "Title" and the
// lowercase key are dropped.
TEST(PngReaderChunks, CommentsJoinAndOtherTextsAreDropped) {
    const TestPicture picture = Ramp(2, 2, 8);
    Decoded out;
    Decode(PngBuilder()
               .IHDR(2, 2, 8, kGray)
               .Text("Comment", "A")
               .Text("Title", "dropped")
               .Text("comment", "dropped too")
               .Text("Comment", "")
               .Image(picture)
               .Text("Comment", "B")
               .IEND(),
           out);
    EXPECT_EQ(out.Comment, "A\r\n\r\nB\r\n");
}

// A 4 x 1 2-bit palette picture that uses each index once, so each tRNS table shows per pixel.
TEST(PngReaderTransparency, PaletteTablesGiveATransparentColourOrAnAlphaBitmap) {
    const TestPicture picture{4, 1, 2, {0, 1, 2, 3}};
    const std::vector<uint32_t> palette = {0x000000, 0x102030, 0x405060, 0x708090};
    struct Case {
        const char* Name;
        Bytes Table;
        TColor Transparent;
        std::vector<uint8_t> Alpha;  // 255 - alpha per pixel; empty when no alpha bitmap
    };
    // A single zero entry among opaque ones makes that entry's colour transparent. Indices the
    // table does not reach count as opaque, and entries past the palette are ignored, so the
    // six-entry table names index 3. Any other table gives an alpha bitmap of 255 minus alpha:
    // {255, 128, 0} gives 0, 127, 255 and, for the uncovered index 3, 0.
    const std::vector<Case> cases = {
        {"one_zero_entry", {255, 255, 0}, RGBColor(0x40, 0x50, 0x60), {}},
        {"one_zero_entry_first", {0}, RGBColor(0, 0, 0), {}},
        {"partial_alpha", {255, 128, 0}, clNone, {0, 127, 255, 0}},
        {"two_zero_entries", {0, 0}, clNone, {255, 255, 0, 0}},
        {"all_opaque", {255, 255, 255, 255}, clNone, {0, 0, 0, 0}},
        {"longer_than_palette", {255, 255, 255, 0, 0, 0}, RGBColor(0x70, 0x80, 0x90), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Decoded out;
        Decode(
            PngBuilder().IHDR(4, 1, 2, kPalette).PLTE(palette).Chunk("tRNS", c.Table).Image(picture).IEND(),
            out);
        ASSERT_EQ(out.Error, "");
        // 2-bit indices are held in a 4-bit bitmap.
        EXPECT_EQ(out.Bitmap.BitCount(), 4);
        EXPECT_EQ(out.TransColor, c.Transparent);
        EXPECT_EQ(out.Bitmap.Transparent(), c.Transparent != clNone);
        if (c.Transparent != clNone) {
            EXPECT_EQ(out.Bitmap.TransparentColor(), c.Transparent);
        }
        EXPECT_EQ(out.HasAlpha, !c.Alpha.empty());
        if (c.Alpha.empty()) {
            EXPECT_TRUE(out.Alpha.Empty());
        } else {
            ASSERT_EQ(out.Alpha.Width(), 4);
            EXPECT_EQ(Bytes(out.Alpha.ScanLine(0), out.Alpha.ScanLine(0) + 4), c.Alpha);
        }
    }
}

// Grey and RGB tRNS chunks hold 16-bit samples. The high byte is kept for 16-bit images and the
// low byte for 8-bit ones, and low-depth grey goes through the grey palette's levels.
TEST(PngReaderTransparency, ColourSamplesGiveTheTransparentColourOfTheBitmap) {
    struct Case {
        const char* Name;
        uint8_t Depth;
        uint8_t ColorType;
        Bytes Samples;
        TColor Expected;
    };
    const std::vector<Case> cases = {
        {"rgb16_high_bytes", 16, kRGB, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, RGBColor(0x12, 0x56, 0x9A)},
        {"rgb8_low_bytes", 8, kRGB, {0x00, 0x12, 0x00, 0x56, 0x00, 0x9A}, RGBColor(0x12, 0x56, 0x9A)},
        {"gray16_high_byte", 16, kGray, {0xAB, 0xCD}, RGBColor(0xAB, 0xAB, 0xAB)},
        {"gray8", 8, kGray, {0x00, 0x42}, RGBColor(0x42, 0x42, 0x42)},
        // Low-depth grey samples are levels of the grey palette: 4-bit 15 is white, 2-bit 1 is 85.
        {"gray4_level", 4, kGray, {0x00, 0x0F}, RGBColor(0xFF, 0xFF, 0xFF)},
        {"gray2_level", 2, kGray, {0x00, 0x01}, RGBColor(85, 85, 85)},
        {"gray1_level", 1, kGray, {0x00, 0x01}, RGBColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int channels = c.ColorType == kRGB ? 3 : 1;
        // Ramp takes the bits per pixel, depth times channels, so 16-bit RGB uses 48.
        const TestPicture picture = Ramp(3, 3, c.Depth * channels);
        Decoded out;
        Decode(PngBuilder().IHDR(3, 3, c.Depth, c.ColorType).Chunk("tRNS", c.Samples).Image(picture).IEND(),
               out);
        ASSERT_EQ(out.Error, "");
        EXPECT_EQ(out.TransColor, c.Expected);
        EXPECT_TRUE(out.Bitmap.Transparent());
        EXPECT_EQ(out.Bitmap.TransparentColor(), c.Expected);
        EXPECT_FALSE(out.HasAlpha);
    }
}

// With AlphaBitmap cleared, no alpha bitmap is filled and no transparent colour is set. HasAlpha
// still reports an alpha channel, but not a partial palette table.
TEST(PngReaderTransparency, WithoutAnAlphaTargetAlphaIsDropped) {
    const TestPicture rgba = Ramp(3, 2, 32);
    const TestPicture indexed{2, 1, 8, {0, 1}};
    struct Case {
        const char* Name;
        Bytes File;
        bool HasAlpha;
    };
    const std::vector<Case> cases = {
        {"alpha_channel", PngBuilder().IHDR(3, 2, 8, kRGBA).Image(rgba).IEND(), true},
        {"palette_table",
         PngBuilder().IHDR(2, 1, 8, kPalette).PLTE({1, 2}).Chunk("tRNS", {10, 20}).Image(indexed).IEND(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Decoded out;
        // The third argument to Decode adjusts the reader before it reads.
        Decode(c.File, out, [](TVAROVEReadStream& reader) { reader.AlphaBitmap = nullptr; });
        EXPECT_EQ(out.Error, "");
        EXPECT_EQ(out.HasAlpha, c.HasAlpha);
        EXPECT_TRUE(out.Alpha.Empty());
        EXPECT_FALSE(out.Bitmap.Transparent());
    }
}

TEST(PngReaderImageData, AnySplitOfTheCompressedStreamDecodesAlike) {
    const TestPicture picture = Ramp(33, 17, 24);
    Decoded whole;
    Decode(PngBuilder().IHDR(33, 17, 8, kRGB).Image(picture).IEND(), whole);
    ASSERT_EQ(whole.Error, "");
    // Ramp values hold red in the top byte, so the expected BGR word swaps the outer bytes:
    // 0xRRGGBB becomes 0xBBGGRR.
    EXPECT_EQ(BgrAt(whole.Bitmap, 32, 16), uint32_t(picture.At(32, 16) & 0xFF) << 16 |
                                               uint32_t(picture.At(32, 16) & 0xFF00) |
                                               uint32_t(picture.At(32, 16) >> 16));

    const Bytes compressed = Deflate(RawImageData(picture));
    // The stream split after 10 bytes, used below with empty IDAT chunks around the two halves.
    const Bytes head(compressed.begin(), compressed.begin() + 10);
    const Bytes tail(compressed.begin() + 10, compressed.end());
    // IDAT with a piece size splits the stream into chunks of that many bytes. A size of 1 makes
    // one IDAT per compressed byte; 1000 makes only a few.
    for (size_t piece : {size_t(1), size_t(2), size_t(7), size_t(1000)}) {
        SCOPED_TRACE(piece);
        Decoded split;
        Decode(PngBuilder().IHDR(33, 17, 8, kRGB).IDAT(compressed, piece).IEND(), split);
        ASSERT_EQ(split.Error, "");
        EXPECT_EQ(PixelBytes(split.Bitmap), PixelBytes(whole.Bitmap));
    }
    // Empty IDAT chunks at the start and between the pieces are valid and carry nothing.
    Decoded withEmpty;
    Decode(PngBuilder().IHDR(33, 17, 8, kRGB).IDAT({}).IDAT(head).IDAT({}).IDAT({}).IDAT(tail).IEND(),
           withEmpty);
    ASSERT_EQ(withEmpty.Error, "");
    EXPECT_EQ(PixelBytes(withEmpty.Bitmap), PixelBytes(whole.Bitmap));
}

// IDAT before IHDR ends reading without error and without a picture, and the properly placed image
// after IHDR is not decoded either.
TEST(PngReaderImageData, ImageDataBeforeTheHeaderGivesAnEmptyPicture) {
    const TestPicture picture = Ramp(4, 4, 8);
    Decoded out;
    Decode(PngBuilder().Image(picture).IHDR(4, 4, 8, kGray).Image(picture).IEND(), out);
    EXPECT_EQ(out.Error, "");
    EXPECT_EQ(out.Bitmap.Width(), 0);
    EXPECT_EQ(out.Bitmap.Height(), 0);
}

TEST(PngReaderImageData, Adam7AndPlainStorageGiveTheSamePixelsForEveryFormat) {
    struct Format {
        const char* Name;
        uint8_t Depth;
        uint8_t ColorType;
        int Bits;
    };
    const std::vector<Format> formats = {
        {"gray1", 1, kGray, 1},
        {"gray2", 2, kGray, 2},
        {"gray4", 4, kGray, 4},
        {"gray8", 8, kGray, 8},
        {"gray16", 16, kGray, 16},
        {"gray_alpha8", 8, kGrayAlpha, 16},
        {"gray_alpha16", 16, kGrayAlpha, 32},
        {"rgb8", 8, kRGB, 24},
        {"rgb16", 16, kRGB, 48},
        {"rgba8", 8, kRGBA, 32},
        {"rgba16", 16, kRGBA, 64},
        {"palette2", 2, kPalette, 2},
        {"palette4", 4, kPalette, 4},
        {"palette8", 8, kPalette, 8},
    };
    // Includes sizes where some Adam7 passes are empty, such as width 1 or height 1.
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 8},   {2, 3}, {5, 5},
                                                    {9, 1}, {13, 11}, {35, 9}};
    for (const Format& format : formats) {
        for (const auto& size : sizes) {
            const int width = size.first;
            const int height = size.second;
            SCOPED_TRACE(std::string(format.Name) + " " + std::to_string(width) + "x" +
                         std::to_string(height));
            const TestPicture picture = Ramp(width, height, format.Bits);
            std::vector<uint32_t> palette(256);
            for (size_t i = 0; i < palette.size(); ++i) {
                // Each index gets its own colour, i times 0x010203, so a wrong index shows as a
                // wrong colour.
                palette[i] = uint32_t(i * 0x010203);
            }
            const auto build = [&](bool adam7) {
                PngBuilder builder;
                builder.IHDR(width, height, format.Depth, format.ColorType, adam7 ? 1 : 0);
                if (format.ColorType == kPalette) {
                    builder.PLTE(palette);
                }
                return Bytes(builder.Image(picture, adam7).IEND());
            };
            Decoded plain;
            Decoded interlaced;
            Decode(build(false), plain);
            Decode(build(true), interlaced);
            ASSERT_EQ(plain.Error, "");
            ASSERT_EQ(interlaced.Error, "");
            EXPECT_EQ(PixelBytes(interlaced.Bitmap), PixelBytes(plain.Bitmap));
            EXPECT_EQ(PixelBytes(interlaced.Alpha), PixelBytes(plain.Alpha));
            // Spot-check the last pixel against the picture itself.
            const uint64_t last = picture.At(width - 1, height - 1);
            const int x = width - 1;
            const int y = height - 1;
            switch (format.ColorType) {
                case kGray:
                    // 16-bit grey keeps the high byte of the sample.
                    EXPECT_EQ(IndexAt(plain.Bitmap, x, y), int(format.Depth == 16 ? last >> 8 : last));
                    break;
                case kPalette:
                    EXPECT_EQ(IndexAt(plain.Bitmap, x, y), int(last));
                    break;
                case kGrayAlpha: {
                    const int sample = format.Depth;
                    // Grey comes first, then alpha, each sample bits wide. The grey high byte is
                    // last >> (2·sample − 8), that is >> 24 at 16 bits and >> 8 at 8 bits. The
                    // alpha high byte is last >> (sample − 8).
                    EXPECT_EQ(IndexAt(plain.Bitmap, x, y), int(last >> (2 * sample - 8)));
                    EXPECT_EQ(plain.Alpha.ScanLine(y)[x], 255 - int((last >> (sample - 8)) & 0xFF));
                    break;
                }
                default: {
                    const int sample = format.Depth;
                    const int channels = format.ColorType == kRGBA ? 4 : 3;
                    const auto channel = [&](int i) {
                        // Channel i is the high byte of the i-th sample from the top. For 16-bit
                        // RGB, channel 0 is last >> 40.
                        return uint32_t((last >> ((channels - 1 - i) * sample + sample - 8)) & 0xFF);
                    };
                    // BgrAt's layout puts blue in the top byte and red in the low one.
                    EXPECT_EQ(BgrAt(plain.Bitmap, x, y), channel(2) << 16 | channel(1) << 8 | channel(0));
                    if (channels == 4) {
                        EXPECT_EQ(plain.Alpha.ScanLine(y)[x], 255 - channel(3));
                    }
                }
            }
        }
    }
}

// Damaged image data gives the picture, the message and the stream position that zlib alone gives,
// read from memory in place or from a file through the read buffer.
TEST(PngReaderImageData, DamagedImageDataReadsAsThroughZlibAlone) {
    const TestPicture picture = Ramp(97, 61, 32);
    struct Case {
        std::string Name;
        Bytes File;
    };
    std::vector<Case> cases;
    for (const bool adam7 : {false, true}) {
        const std::string storage = adam7 ? "Adam7, " : "plain, ";
        const Bytes compressed = Deflate(RawImageData(picture, adam7));
        // IDAT pieces are 1000 bytes unless a case gives another size.
        const auto file = [&](const Bytes& data, size_t piece = 1000) {
            return PngBuilder().IHDR(97, 61, 8, kRGBA, adam7 ? 1 : 0).IDAT(data, piece).IEND();
        };
        const Bytes half(compressed.begin(), compressed.begin() + long(compressed.size() / 2));
        const Bytes rest(compressed.begin() + long(half.size()), compressed.end());
        cases.push_back({storage + "sound", file(compressed)});
        cases.push_back({storage + "data cut in half", file(half)});
        Bytes cutFile = file(compressed);
        // Cuts the whole file to two thirds, which the case name places inside the image data.
        cutFile.resize(cutFile.size() * 2 / 3);
        cases.push_back({storage + "file cut inside the data", cutFile});
        cases.push_back(
            {storage + "a text between the halves",
             PngBuilder().IHDR(97, 61, 8, kRGBA, adam7 ? 1 : 0).IDAT(half).Text("a", "b").IDAT(rest).IEND()});
        // Inverts one byte at offset 40 and then at every further fifth of the stream, giving
        // about five damaged copies per storage.
        for (size_t at = 40; at < compressed.size(); at += compressed.size() / 5) {
            Bytes damaged = compressed;
            damaged[at] = uint8_t(~damaged[at]);
            cases.push_back({storage + "byte inverted at " + std::to_string(at), file(damaged)});
        }
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        Decoded zlibAlone;
        // FastInflate off makes the reader inflate with zlib alone. The default path must match it
        // in error, pixels and stream position.
        Decode(k.File, zlibAlone, [](TVAROVEReadStream& reader) { reader.FastInflate = false; });
        Decoded fast;
        Decode(k.File, fast);
        EXPECT_EQ(fast.Error, zlibAlone.Error);
        EXPECT_EQ(PixelBytes(fast.Bitmap), PixelBytes(zlibAlone.Bitmap));
        EXPECT_EQ(PixelBytes(fast.Alpha), PixelBytes(zlibAlone.Alpha));
        EXPECT_EQ(fast.StreamPositionAfter, zlibAlone.StreamPositionAfter);

        // The same bytes read from a real file through TFileStream, whose read buffer must not
        // change the outcome or the final position.
        std::FILE* handle = std::tmpfile();
        ASSERT_NE(handle, nullptr);
        TFileStream stream(handle, "damaged.png");
        stream.WriteBuffer(k.File.data(), int64_t(k.File.size()));
        stream.SetPosition(0);
        TBitmap bitmap;
        TBitmap alpha;
        TVAROVEReadStream reader;
        reader.AlphaBitmap = &alpha;
        std::string error;
        // Read directly, the reader reports errors by throwing EVAROVE, whose text is compared
        // like Decode's Error.
        try {
            reader.LoadFromStream(bitmap, stream, 0);
        } catch (const EVAROVE& failure) {
            error = failure.what();
        }
        EXPECT_EQ(error, zlibAlone.Error);
        EXPECT_EQ(PixelBytes(bitmap), PixelBytes(zlibAlone.Bitmap));
        EXPECT_EQ(PixelBytes(alpha), PixelBytes(zlibAlone.Alpha));
        EXPECT_EQ(stream.Position(), zlibAlone.StreamPositionAfter);
    }
}

TEST(PngReaderImageData, TheLargestPictureDecodesAcrossManyChunks) {
    constexpr int kSide = 16384;  // 2^28 pixels
    TestPicture blank{kSide, 2, 1, std::vector<uint64_t>(size_t(kSide) * 2, 0)};
    Bytes raw;
    // Each 1-bit row is one filter byte plus 2048 pixel bytes. Reserving all 16384 rows (about 32
    // MiB) up front avoids regrowing the buffer.
    raw.reserve(size_t(kSide / 8 + 1) * kSide);
    // AppendRow writes row 0 of the blank picture, which serves as the template for every row.
    AppendRow(raw, blank, 0, 0, 1);
    const Bytes blankRow = raw;
    for (int y = 1; y < kSide - 1; ++y) {
        raw.insert(raw.end(), blankRow.begin(), blankRow.end());
    }
    Bytes lastRow = blankRow;
    lastRow.back() = 0x01;  // the bottom-right pixel
    raw.insert(raw.end(), lastRow.begin(), lastRow.end());

    Decoded out;
    // Splitting into 4096-byte pieces gives many IDAT chunks.
    Decode(PngBuilder().IHDR(kSide, kSide, 1, kGray).IDAT(Deflate(raw), 4096).IEND(), out);
    ASSERT_EQ(out.Error, "");
    ASSERT_EQ(out.Bitmap.Width(), kSide);
    ASSERT_EQ(out.Bitmap.Height(), kSide);
    // Only the bottom-right pixel is set; its neighbours to the left and above stay 0.
    EXPECT_EQ(IndexAt(out.Bitmap, kSide - 1, kSide - 1), 1);
    EXPECT_EQ(IndexAt(out.Bitmap, kSide - 2, kSide - 1), 0);
    EXPECT_EQ(IndexAt(out.Bitmap, kSide - 1, kSide - 2), 0);
}

// Stops the reader from its progress report once it has been called a given number of times.
class StoppingReader : public TVAROVEReadStream {
public:
    explicit StoppingReader(int stopAtCall) : stopAtCall_(stopAtCall) {}
    bool CallBackProc(int percent) override {
        // The base method still runs, so progress reaches the bitmap as usual.
        TVAROVEReadStream::CallBackProc(percent);
        // Returns true on exactly the stopAt-th call, which asks the reader to stop; every other
        // call returns false.
        return ++calls_ == stopAtCall_;
    }

private:
    int stopAtCall_;
    int calls_ = 0;
};

// Decodes file, stopped at the stopAt-th progress call; the bitmaps stay empty when the stop comes
// before the image.
void DecodeStoppingAt(const Bytes& file, int stopAt, TBitmap& bitmap, TBitmap& alpha) {
    // A memory stream read directly, instead of through Decode, so that the StoppingReader
    // subclass does the reading.
    TMemoryStream stream;
    stream.Write(file.data(), int64_t(file.size()));
    stream.SetPosition(0);
    StoppingReader reader(stopAt);
    reader.AlphaBitmap = &alpha;
    try {
        reader.LoadFromStream(bitmap, stream, 0);
    } catch (const EVAROVE&) {
        // A stop before the signature is read reads as no PNG.
    }
}

TEST(PngReaderImageData, RowsNotDeliveredBeforeAStopAreWhiteAndTransparent) {
    // Fewer than 4 rows report progress on every row, so each stop lands after another row.
    constexpr int kWidth = 11;
    constexpr int kHeight = 3;
    TestPicture picture{kWidth, kHeight, 32, {}};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // 0xRRGGBBAA: never white, never fully transparent.
            picture.Pixels.push_back(uint64_t(x * 20) << 24 | uint64_t(y * 70) << 16 | 0x4000 |
                                     uint64_t(x + 1));
        }
    }
    for (const bool adam7 : {false, true}) {
        SCOPED_TRACE(adam7 ? "Adam7" : "plain");
        const std::vector<PassRow> passRows = PassRows(kWidth, kHeight, adam7);
        const Bytes file =
            PngBuilder().IHDR(kWidth, kHeight, 8, kRGBA, adam7 ? 1 : 0).Image(picture, adam7).IEND();
        std::set<size_t> rowCountsSeen;
        // Stops at calls 1 to 39, which covers stops before the image through to past its end.
        for (int stopAt = 1; stopAt < 40; ++stopAt) {
            TBitmap bitmap;
            TBitmap alpha;
            DecodeStoppingAt(file, stopAt, bitmap, alpha);
            // An empty bitmap means the stop came before the image was set up.
            if (bitmap.Empty()) {
                continue;  // stopped before the image
            }
            // Some number of pass rows was delivered: exactly their pixels are the picture's.
            std::optional<size_t> delivered;
            // Tries 0, 1, 2 and so on delivered pass rows, and keeps the first count whose pixels
            // all match.
            for (size_t rows = 0; rows <= passRows.size() && !delivered; ++rows) {
                bool matches = true;
                for (int y = 0; y < kHeight && matches; ++y) {
                    for (int x = 0; x < kWidth && matches; ++x) {
                        const bool decoded = std::any_of(passRows.begin(), passRows.begin() + long(rows),
                                                         [&](const PassRow& r) { return r.Holds(x, y); });
                        const uint64_t p = picture.At(x, y);
                        const uint32_t colour =
                            decoded ? uint32_t((p >> 8 & 0xFF) << 16 | (p >> 16 & 0xFF) << 8 | p >> 24)
                                    : 0xFFFFFF;
                        // Alpha bitmap values are 255 minus alpha. Pixels not delivered are 255,
                        // fully transparent.
                        const int transparency = decoded ? 255 - int(p & 0xFF) : 255;
                        matches = BgrAt(bitmap, x, y) == colour && IndexAt(alpha, x, y) == transparency;
                    }
                }
                if (matches) {
                    delivered = rows;
                }
            }
            // Every stop must leave a state equal to some whole number of delivered pass rows.
            ASSERT_TRUE(delivered.has_value()) << "stop at call " << stopAt;
            rowCountsSeen.insert(*delivered);
        }
        EXPECT_GE(rowCountsSeen.size(), 3u) << "stops before, inside and after the image";
        // The largest count seen is all pass rows, from a stop after the last row.
        EXPECT_EQ(*rowCountsSeen.rbegin(), passRows.size());
        // The smallest count seen is at most one row, so some stop landed at the very start of the
        // image.
        EXPECT_LE(*rowCountsSeen.begin(), 1u);
    }
}

// Rows left white by a stop are whole rows too: their padding is zero on memory that held other bytes,
// also on the lines of an interlaced picture that no pass delivered reached.
TEST(PngReaderReusedMemory, RowsWhitenedAfterAStopHaveZeroPadding) {
    // Rows of a size no buffer of the reader has, so the memory freed just before comes back to them.
    constexpr int kWidth = 37;
    constexpr int kHeight = 3;
    for (const bool adam7 : {false, true}) {
        SCOPED_TRACE(adam7 ? "Adam7" : "plain");
        const Bytes file = PngBuilder()
                               .IHDR(kWidth, kHeight, 8, kRGBA, adam7 ? 1 : 0)
                               .Image(Ramp(kWidth, kHeight, 32), adam7)
                               .IEND();
        bool whitened = false;
        for (int stopAt = 1; stopAt < 16; ++stopAt) {
            LeaveDirtyMemory(kWidth, kHeight);
            TBitmap bitmap;
            TBitmap alpha;
            DecodeStoppingAt(file, stopAt, bitmap, alpha);
            if (bitmap.Empty()) {
                continue;
            }
            // Records that at least one stop left the bottom-left pixel white, so the padding
            // check did cover whitened rows.
            whitened = whitened || BgrAt(bitmap, 0, kHeight - 1) == 0xFFFFFF;
            for (const TBitmap* target : {&bitmap, &alpha}) {
                // Pixel bytes per row: 111 for the 24-bit bitmap and 37 for the 8-bit alpha
                // bitmap. The rest of each row is padding that must be zero.
                const size_t pixelBytes = size_t(kWidth * target->BitCount() / 8);
                for (int y = 0; y < kHeight; ++y) {
                    const uint8_t* row = target->ScanLine(y);
                    EXPECT_EQ(Bytes(row + pixelBytes, row + target->RowBytes()),
                              Bytes(size_t(target->RowBytes()) - pixelBytes, 0))
                        << "stop at call " << stopAt << ", " << target->BitCount() << "-bit row " << y;
                }
            }
        }
        EXPECT_TRUE(whitened) << "some stop left rows white";
    }
}

// With KeepHighColor, an sBIT of 5, 6, 5 or 5, 5, 5 on 8-bit RGB or RGBA gives a 16-bit bitmap.
// Without the option, with an 8-bit sBIT, or with 16-bit samples, the bitmap stays 24-bit.
TEST(PngReaderHighColor, KeepHighColorDecodesSbit555And565IntoSixteenBits) {
    const TestPicture rgb{2, 1, 24, {0xF8FC08, 0x08F8F8}};
    const TestPicture rgba{2, 1, 32, {0xF8FC0800, 0x08F8F8FF}};
    const TestPicture rgb16{1, 1, 48, {0xF800FC000800}};
    struct Case {
        const char* Name;
        bool Keep;
        uint8_t Depth;
        uint8_t ColorType;
        Bytes Sbit;
        TestPicture Picture;
        int BitCount;
        int SourceDepth;
    };
    // SourceBitDepth reports 16 for 565, 15 for 555, and otherwise three times the sample depth.
    const std::vector<Case> cases = {
        {"565_kept", true, 8, kRGB, {5, 6, 5}, rgb, 16, 16},
        {"555_kept", true, 8, kRGB, {5, 5, 5}, rgb, 16, 15},
        {"565_alpha_kept", true, 8, kRGBA, {5, 6, 5, 8}, rgba, 16, 16},
        {"565_option_off", false, 8, kRGB, {5, 6, 5}, rgb, 24, 24},
        {"888_kept", true, 8, kRGB, {8, 8, 8}, rgb, 24, 24},
        {"565_16bit_samples", true, 16, kRGB, {5, 6, 5}, rgb16, 24, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Decoded out;
        Decode(PngBuilder()
                   .IHDR(uint32_t(c.Picture.Width), 1, c.Depth, c.ColorType)
                   .Chunk("sBIT", c.Sbit)
                   .Image(c.Picture)
                   .IEND(),
               out, [&](TVAROVEReadStream& reader) { reader.KeepHighColor = c.Keep; });
        ASSERT_EQ(out.Error, "");
        EXPECT_EQ(out.Bitmap.BitCount(), c.BitCount);
        EXPECT_EQ(out.SourceBitDepth, c.SourceDepth);
        if (c.BitCount == 16) {
            EXPECT_EQ(out.Bitmap.PixelFormat(), pf16bit);
            // Every 16-bit case, 555 included, is checked against 565 packing: 0xF8, 0xFC, 0x08
            // gives 31 << 11 | 63 << 5 | 1 = 0xFFE1.
            EXPECT_EQ(WordAt(out.Bitmap, 0, 0), (0xF8 >> 3) << 11 | (0xFC >> 2) << 5 | (0x08 >> 3));
            EXPECT_EQ(WordAt(out.Bitmap, 1, 0), (0x08 >> 3) << 11 | (0xF8 >> 2) << 5 | (0xF8 >> 3));
        } else {
            // Pixel 0 read as BGR: blue 0x08, green 0xFC, red 0xF8.
            EXPECT_EQ(BgrAt(out.Bitmap, 0, 0), 0x08FCF8u);
        }
        if (c.ColorType == kRGBA) {
            // Alpha values 0x00 and 0xFF become 255 and 0 in the alpha bitmap.
            EXPECT_EQ(Bytes(out.Alpha.ScanLine(0), out.Alpha.ScanLine(0) + 2), (Bytes{255, 0}));
        }
    }
}

// A tpNg chunk: tag, encoded-rows flag, a byte, the form and what follows.
Bytes PrivateChunk(uint32_t tag, uint8_t encoded, uint16_t form, const Bytes& rest = {}) {
    Bytes data;
    PutBE32(data, tag);
    // The encoded-rows flag, followed by a byte left zero.
    data.insert(data.end(), {encoded, 0});
    PutBE16(data, form);
    data.insert(data.end(), rest.begin(), rest.end());
    return data;
}

// The tag these tests write wherever a recognised tag is wanted; the unknown_tag case below uses
// another value.
constexpr uint32_t kRAV3 = 0x52415633;

TEST(PngReaderPrivateChunk, EncodedRowsAreDecodedWithThePasswordAndFilteredOnTheirStoredBytes) {
    // Rows are stored encoded (each byte XOR the key) and filtered Up on the encoded bytes.
    const TestPicture picture = Ramp(5, 4, 8);
    constexpr uint8_t kKey = 0x5A;
    Bytes raw;
    Bytes previousEncoded(5, 0);
    for (int y = 0; y < 4; ++y) {
        // Filter type 2 is Up: each stored byte is the encoded byte minus the encoded byte above.
        // The reader therefore has to undo the filter before decoding the row.
        raw.push_back(2);  // Up
        for (int x = 0; x < 5; ++x) {
            const uint8_t encoded = uint8_t(picture.At(x, y) ^ kKey);
            raw.push_back(uint8_t(encoded - previousEncoded[size_t(x)]));
            previousEncoded[size_t(x)] = encoded;
        }
    }
    const Bytes file =
        PngBuilder().IHDR(5, 4, 8, kGray).Chunk("tpNg", PrivateChunk(kRAV3, 1, 0)).IDAT(Deflate(raw)).IEND();

    std::vector<std::string> passwordCalls;
    std::vector<int> lines;
    Decoded out;
    // Password starts as "known". OnPassword sees it once, before any IDAT, and replaces it with
    // "asked", which every OnDecode call then receives.
    Decode(file, out, [&](TVAROVEReadStream& reader) {
        reader.Password = "known";
        reader.OnPassword = [&](TGLDObject& sender, std::string& password) {
            EXPECT_EQ(&sender, &reader);
            EXPECT_FALSE(reader.ChunksSeen().Contains(pcIDAT));
            passwordCalls.push_back(password);
            password = "asked";
        };
        // OnDecode receives each unfiltered 5-byte row with its line number and XORs the key back
        // in place.
        reader.OnDecode = [&](TGLDObject&, uint8_t* row, int length, int lineno,
                              const std::string& password) {
            EXPECT_EQ(length, 5);
            EXPECT_EQ(password, "asked");
            lines.push_back(lineno);
            for (int i = 0; i < length; ++i) {
                row[i] ^= kKey;
            }
        };
    });
    ASSERT_EQ(out.Error, "");
    EXPECT_EQ(passwordCalls, std::vector<std::string>{"known"});
    // One call per row, in order from 0 to 3.
    EXPECT_EQ(lines, (std::vector<int>{0, 1, 2, 3}));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            ASSERT_EQ(IndexAt(out.Bitmap, x, y), int(picture.At(x, y))) << x << "," << y;
        }
    }
}

// Rows are not decoded when the flag is clear, when the tag is not recognised, or when no OnDecode
// handler is set; they are then used as stored.
TEST(PngReaderPrivateChunk, RowsAreLeftAloneWithoutAPasswordFlagOrDecoder) {
    const TestPicture picture = Ramp(3, 2, 8);
    struct Case {
        const char* Name;
        Bytes Chunk;
        bool Decoder;
    };
    const std::vector<Case> cases = {
        {"flag_clear", PrivateChunk(kRAV3, 0, 0), true},
        {"unknown_tag", PrivateChunk(0x41424344, 1, 0), true},
        {"no_decoder", PrivateChunk(kRAV3, 1, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int decodeCalls = 0;
        Decoded out;
        Decode(PngBuilder().IHDR(3, 2, 8, kGray).Chunk("tpNg", c.Chunk).Image(picture).IEND(), out,
               [&](TVAROVEReadStream& reader) {
                   reader.Password = "p";
                   if (c.Decoder) {
                       reader.OnDecode = [&](TGLDObject&, uint8_t*, int, int, const std::string&) {
                           ++decodeCalls;
                       };
                   }
               });
        ASSERT_EQ(out.Error, "");
        EXPECT_EQ(decodeCalls, 0);
        EXPECT_EQ(IndexAt(out.Bitmap, 2, 1), int(picture.At(2, 1)));
    }
}

TEST(PngReaderPrivateChunk, LayerRecordIsReadOnlyWhenTheChunkHoldsIt) {
    // The layer record: name length, name bytes, four 32-bit values, two 16-bit values and,
    // optionally, 32 reserved zero bytes.
    const auto layer = [](uint32_t nameLength, const std::string& name, bool reserved) {
        Bytes rest;
        PutBE32(rest, nameLength);
        rest.insert(rest.end(), name.begin(), name.end());
        // 0xFFFFFFFE is expected back as −2, so the values are read as signed.
        for (uint32_t v : {1u, 0xFFFFFFFEu, 300000u, 4u}) {
            PutBE32(rest, v);
        }
        // 0x8000 comes back as −32768, a signed 16-bit value.
        PutBE16(rest, 0x8000);
        PutBE16(rest, 7);
        if (reserved) {
            rest.resize(rest.size() + 32, 0);
        }
        return rest;
    };
    struct Case {
        const char* Name;
        Bytes Chunk;
        TVAROVELayerData Expected;
    };
    // The name is 12 bytes in UTF-8, matching the length written before it.
    const TVAROVELayerData full{"背景 layer", {1, -2, 300000, 4}, {-32768, 7}};
    // Form 3 holds the record under either tag, with or without the reserved bytes. A name length
    // past the chunk, an empty name, form 0, or a chunk cut after its tag leave the record empty,
    // while the picture still decodes.
    const std::vector<Case> cases = {
        {"written_form", PrivateChunk(kRAV3, 0, 3, layer(12, "背景 layer", true)), full},
        {"older_tag", PrivateChunk(0x474C4433, 0, 3, layer(12, "背景 layer", true)), full},
        {"without_reserved_bytes", PrivateChunk(kRAV3, 0, 3, layer(12, "背景 layer", false)), full},
        {"name_longer_than_chunk", PrivateChunk(kRAV3, 0, 3, layer(0xFFFFFFF0u, "背景 layer", true)), {}},
        {"empty_name", PrivateChunk(kRAV3, 0, 3, layer(0, "", true)), {}},
        {"form_0", PrivateChunk(kRAV3, 0, 0, layer(12, "背景 layer", true)), {}},
        {"cut_after_tag", Bytes{'R', 'A', 'V', '3'}, {}},
    };
    const TestPicture picture = Ramp(2, 2, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Decoded out;
        Decode(PngBuilder().IHDR(2, 2, 8, kGray).Chunk("tpNg", c.Chunk).Image(picture).IEND(), out);
        ASSERT_EQ(out.Error, "");
        EXPECT_EQ(out.Layer, c.Expected);
        EXPECT_EQ(IndexAt(out.Bitmap, 1, 1), int(picture.At(1, 1)));
    }
}

TEST(PngReaderPrivateChunk, LengthsBeyondTheDataReadNothing) {
    // A tpNg and a tEXt that claim far more bytes than the file has: nothing is taken from them.
    for (const char* type : {"tpNg", "tEXt"}) {
        SCOPED_TRACE(type);
        Bytes file = PngBuilder().IHDR(2, 2, 8, kGray);
        // The chunk claims a length of 0x7FFFFFF0 bytes, far more than follow.
        PutBE32(file, 0x7FFFFFF0u);
        file.insert(file.end(), type, type + 4);
        const Bytes start = std::string(type) == "tpNg" ? PrivateChunk(kRAV3, 0, 3)
                                                        : Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
        file.insert(file.end(), start.begin(), start.end());
        // In the tpNg this follows the form as a name length; in the tEXt it follows the key as
        // text. Then 64 bytes of 'x' end the file.
        PutBE32(file, 0x7FFFFF00u);
        file.insert(file.end(), 64, 'x');
        Decoded out;
        Decode(file, out);
        // No error is expected, and nothing from the oversized chunk is kept.
        EXPECT_EQ(out.Error, "");
        EXPECT_EQ(out.Layer, TVAROVELayerData{});
        EXPECT_EQ(out.Comment, "");
    }
}

TEST(PngReaderProgress, RowsReportEveryFourthRowOrEveryRowOfLowPictures) {
    struct Case {
        const char* Name;
        int Height;
        bool Adam7;
        std::set<int> ImageValues;
    };
    // Image progress runs above 29 up to 97. The expected values fit 29 + 68·rows done / total
    // with integer division: height 3 gives 51, 74 and 97, and plain height 8 reports after rows 2
    // and 6, giving 46 and 80.
    const std::vector<Case> cases = {
        // Adam7, height 8: 15 rows over 68 points from 29; rows 2, 6, 10 and 14 report.
        {"adam7_height_8", 8, true, {38, 56, 74, 92}},
        // Height 3: every row reports.
        {"plain_height_3", 3, false, {51, 74, 97}},
        {"plain_height_8", 8, false, {46, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TestPicture picture = Ramp(8, c.Height, 8);
        std::vector<int> values;
        Decoded out;
        // Only running-stage reports are collected; start and end stages are ignored.
        out.Bitmap.OnProgress = [&](TGraphic&, TProgressStage stage, int percent, bool, const TRect&,
                                    const std::string&) {
            if (stage == TProgressStage::psRunning) {
                values.push_back(percent);
            }
        };
        Decode(PngBuilder()
                   .IHDR(8, uint32_t(c.Height), 8, kGray, c.Adam7 ? 1 : 0)
                   .Image(picture, c.Adam7)
                   .IEND(),
               out);
        ASSERT_EQ(out.Error, "");
        std::set<int> image;
        for (int value : values) {
            // Values in (29, 97] belong to the image rows; values outside come before or after
            // them.
            if (value > 29 && value <= 97) {
                image.insert(value);
            }
        }
        EXPECT_EQ(image, c.ImageValues);
        // All reported values, image or not, must never decrease.
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    }
}

}  // namespace
