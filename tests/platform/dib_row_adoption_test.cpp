/*
 * Tests AdoptDibRows, which hands a global memory block of 24-bit device-independent rows to a
 * picture instead of copying them. The first test compares its result with what SetDIBits produces
 * from the same block, over many widths, heights and both row orders. The second checks that any
 * other header, block size or pixel format is refused and the block is left with its handle
 * unchanged. The third checks that a pixel memory too small for the requested size is rejected and
 * the picture stays empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "DibRowAdoption.h"
#include "DibTransfer.h"
#include "Exception.h"
#include "GlobalMemory.h"

namespace {

using Bytes = std::vector<uint8_t>;

// These are the fields of a 40-byte info header that the tests vary. The defaults describe one
// plane, 24 bits, no compression and no colour table.
struct InfoHeader {
    uint32_t Size = 40;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Planes = 1;
    uint16_t BitCount = 24;
    uint32_t Compression = 0;
    uint32_t ColorsUsed = 0;
};

// Stores each field little-endian at its offset: size 0, width 4, height 8, planes 12, bit count
// 14, compression 16, colours used 32. The two 16-bit fields get only their low byte, which is
// enough for the values used here. All other bytes stay zero.
Bytes InfoBytes(const InfoHeader& header) {
    Bytes info(40, 0);
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) info[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    put32(0, header.Size);
    put32(4, uint32_t(header.Width));
    put32(8, uint32_t(header.Height));
    info[12] = uint8_t(header.Planes);
    info[14] = uint8_t(header.BitCount);
    put32(16, header.Compression);
    put32(32, header.ColorsUsed);
    return info;
}

// Rows are padded to a multiple of four bytes: width 5 at 24 bits is 15 bytes, and (15 + 3) / 4 *
// 4 = 16.
size_t RowBytes(int width, int bitCount) { return (size_t(width) * size_t(bitCount) / 8 + 3) / 4 * 4; }

// Rows of distinct bytes, padding included, in the block's own order.
TGlobalHandle PatternBlock(size_t size) {
    TGlobalHandle block(GlobalAlloc(size));
    // i * 7 alone would repeat every 256 bytes. The i / 251 term shifts later runs, so bytes 256
    // apart differ and a wrong row or padding offset shows.
    for (size_t i = 0; i < size; ++i) block.Data()[i] = uint8_t(i * 7 + i / 251);
    return block;
}

TBitmap SizedPicture(int width, int height) {
    TBitmap picture;
    picture.SetSizeUnfilled(width, height);
    return picture;
}

// The picture's pixel bytes, row by row, without the padding.
Bytes PixelBytes(const TBitmap& picture) {
    Bytes out;
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* row = picture.ScanLine(y);
        // Copies Width * 3 bytes from each scan line, leaving out any padding after them.
        out.insert(out.end(), row, row + size_t(picture.Width()) * 3);
    }
    return out;
}

}  // namespace

// Adopted rows give the picture the transfer through the bitmap reader gives, in either row order
// and with every padding.
TEST(DibRowAdoption, RowsMatchTheReadersTransfer) {
    for (const int width : {1, 2, 3, 4, 5, 33}) {
        for (const int height : {1, 2, 7}) {
            for (const bool topDown : {false, true}) {
                SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) +
                             (topDown ? " top-down" : ""));
                // A negative height marks top-down rows. The InfoHeader defaults supply the single
                // plane, 24 bits and no compression.
                const Bytes info = InfoBytes({40, width, topDown ? -height : height});
                // The block holds exactly the padded rows: 5 wide and 2 high gives 16 * 2 = 32
                // bytes.
                TGlobalHandle block = PatternBlock(RowBytes(width, 24) * size_t(height));
                TBitmap expected = SizedPicture(width, height);
                // The reader's copy is the reference. It must report every row as transferred.
                ASSERT_EQ(SetDIBits(expected, block.Data(), block.Size(), info.data(), info.size()), height);

                TBitmap adopted = SizedPicture(width, height);
                // On success the picture takes the block, so the handle is left empty and will not
                // free it.
                ASSERT_TRUE(AdoptDibRows(adopted, block, info.data(), info.size()));
                EXPECT_EQ(block.Get(), nullptr);
                EXPECT_EQ(PixelBytes(adopted), PixelBytes(expected));
                // A copy of the picture holds the same pixels as the adopted memory.
                const TBitmap copy(adopted);
                EXPECT_EQ(PixelBytes(copy), PixelBytes(expected));
            }
        }
    }
}

// Each case differs from an adoptable 5 x 4, 24-bit picture in just one respect.
TEST(DibRowAdoption, OtherBitmapsAreLeftToTheReader) {
    struct Case {
        const char* Name;
        InfoHeader Header;
        size_t BlockBytes;
        TPixelFormat Format;
    };
    // The exact padded size for 5 x 4 at 24 bits: 16 * 4 = 64 bytes.
    const size_t whole = RowBytes(5, 24) * 4;
    const Case cases[] = {
        {"32 bits", {40, 5, 4, 1, 32, 0}, RowBytes(5, 32) * 4, pfDevice},
        {"bit fields", {40, 5, 4, 1, 24, 3}, whole, pfDevice},
        {"a larger header", {108, 5, 4, 1, 24, 0}, whole, pfDevice},
        {"two planes", {40, 5, 4, 2, 24, 0}, whole, pfDevice},
        {"a colour table", {40, 5, 4, 1, 24, 0, 2}, whole, pfDevice},
        {"another width", {40, 6, 4, 1, 24, 0}, RowBytes(6, 24) * 4, pfDevice},
        {"another height", {40, 5, -3, 1, 24, 0}, whole, pfDevice},
        {"a block one byte short", {40, 5, 4, 1, 24, 0}, whole - 1, pfDevice},
        {"an 8-bit picture", {40, 5, 4, 1, 24, 0}, whole, pf8bit},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        const Bytes info = InfoBytes(k.Header);
        TGlobalHandle block = PatternBlock(k.BlockBytes);
        // This snapshot shows that a refused adoption leaves the block's bytes as they were.
        const Bytes before(block.Data(), block.Data() + block.Size());
        TBitmap picture;
        picture.SetPixelFormat(k.Format);
        picture.SetSizeUnfilled(5, 4);
        EXPECT_FALSE(AdoptDibRows(picture, block, info.data(), info.size()));
        // A refusal keeps ownership with the handle. This is an ASSERT because the next check
        // reads through the handle.
        ASSERT_NE(block.Get(), nullptr);
        EXPECT_EQ(Bytes(block.Data(), block.Data() + block.Size()), before);
        // The picture keeps the size it was given before the call.
        EXPECT_EQ(picture.Width(), 5);
    }
    TGlobalHandle block = PatternBlock(whole);
    TBitmap picture = SizedPicture(5, 4);
    const Bytes info = InfoBytes({40, 5, 4});
    // An info block one byte short of the 40-byte header, and no info block at all, are refused as
    // well.
    EXPECT_FALSE(AdoptDibRows(picture, block, info.data(), info.size() - 1));
    EXPECT_FALSE(AdoptDibRows(picture, block, nullptr, 0));
}

TEST(DibRowAdoption, PixelMemoryThatIsTooSmallIsRefused) {
    TBitmap picture;
    // This is one byte short of the 64 bytes that a 5 x 4, 24-bit picture needs.
    TGlobalHandle block(GlobalAlloc(RowBytes(5, 24) * 4 - 1));
    auto memory = TPixelMemory::Adopt(block.Release(), global_memory::kHeaderBytes, RowBytes(5, 24) * 4 - 1);
    // The short memory makes AdoptPixels throw, and the picture is left empty rather than half set
    // up.
    EXPECT_THROW(picture.AdoptPixels(std::move(memory), 5, 4), EInvalidGraphic);
    EXPECT_TRUE(picture.Empty());
}
