// The transfer of a plug-in's device-independent bitmap into a bitmap, with its alpha.
#include <gtest/gtest.h>

#include <vector>

#include "AlphaPlane.h"
#include "Bitmap.h"
#include "BmpFormat.h"
#include "DibTransfer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v little-endian, lowest byte first.
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// The info block of a two-pixel, one-row 32-bit bitmap; masks follow the 40 bytes or sit inside a
// longer header.
Bytes Info(uint32_t headerSize, uint32_t compression, const std::vector<uint32_t>& masks) {
    Bytes info;
    Put32(info, headerSize);
    Put32(info, 2);  // width
    Put32(info, 1);  // height
    info.push_back(1);
    info.push_back(0);  // planes
    info.push_back(32);
    info.push_back(0);  // bits per pixel
    Put32(info, compression);
    // These are five zero fields. After a 40-byte header the masks then start at offset 40, which
    // is also where the mask fields of a 108-byte header sit.
    for (int i = 0; i < 5; ++i) Put32(info, 0);
    for (uint32_t mask : masks) Put32(info, mask);
    // Pads the block with zeros up to headerSize, so a 108-byte header is filled out after its
    // masks.
    info.resize(std::max<size_t>(info.size(), headerSize), 0);
    return info;
}

// Opacity of both pixels after the transfer; empty without an alpha plane.
std::vector<int> TransferredOpacity(const Bytes& info, const Bytes& bits) {
    TBitmap bitmap(2, 1);
    TBitmap alpha = NewAlphaPlane(3, 3, kAlphaOpaque);  // must be replaced
    EXPECT_EQ(SetDIBits(bitmap, bits.data(), bits.size(), info.data(), info.size(), &alpha), 1);
    // The first pixel's bytes 0x10, 0x20, 0x30 are blue, green and red, so its colour is red 0x30,
    // green 0x20, blue 0x10.
    EXPECT_EQ(bitmap.Pixel(0, 0), RGBColor(0x30, 0x20, 0x10));
    std::vector<int> opacity;
    // An emptied plane means the transfer found no alpha.
    if (!alpha.Empty()) {
        EXPECT_TRUE(IsAlphaPlaneOf(alpha, 2, 1));
        for (int x = 0; x < 2; ++x) opacity.push_back(OpacityOf(alpha.ScanLine(0)[x]));
    }
    return opacity;
}

}  // namespace

TEST(DibTransferTest, AnAlphaMaskBringsAlphaEvenWhenEveryPixelIsTransparent) {
    // Masks in red, green, blue, alpha order. rgb gives a zero alpha mask, so the fourth byte of
    // each pixel is not alpha.
    const std::vector<uint32_t> argb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const std::vector<uint32_t> rgb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    struct Case {
        const char* name;
        Bytes info;
        Bytes bits;
        std::vector<int> opacity;  // empty: no alpha plane
    };
    // The fourth byte of each pixel is its alpha under an alpha mask. The second pixel always has
    // 0, so only the first pixel's byte decides whether every pixel is transparent.
    const Case cases[] = {
        {"version-4 header with alpha",
         Info(108, bmp::kBiBitfields, argb),
         {0x10, 0x20, 0x30, 0x80, 1, 2, 3, 0},
         {0x80, 0}},
        {"version-4 header, every pixel transparent",
         Info(108, bmp::kBiBitfields, argb),
         {0x10, 0x20, 0x30, 0, 1, 2, 3, 0},
         {0, 0}},
        {"alpha bit fields after a 40-byte header, every pixel transparent",
         Info(40, bmp::kBiAlphaBitfields, argb),
         {0x10, 0x20, 0x30, 0, 1, 2, 3, 0},
         {0, 0}},
        {"no alpha mask", Info(108, bmp::kBiBitfields, rgb), {0x10, 0x20, 0x30, 0, 1, 2, 3, 0}, {}},
        {"plain 32 bits", Info(40, bmp::kBiRgb, {}), {0x10, 0x20, 0x30, 0x80, 1, 2, 3, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TransferredOpacity(c.info, c.bits), c.opacity);
    }
}

TEST(DibTransferTest, NothingIsTransferredForAnotherSize) {
    const Bytes info = Info(108, bmp::kBiBitfields, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000});
    const Bytes bits = {0x10, 0x20, 0x30, 0, 1, 2, 3, 0};
    TBitmap bitmap(3, 1);
    TBitmap alpha = NewAlphaPlane(3, 1, kAlphaOpaque);
    // A two-pixel row does not fit a three-pixel bitmap, so no row is transferred. The alpha plane
    // then keeps its size and its full opacity.
    EXPECT_EQ(SetDIBits(bitmap, bits.data(), bits.size(), info.data(), info.size(), &alpha), 0);
    EXPECT_TRUE(IsAlphaPlaneOf(alpha, 3, 1));
    EXPECT_FALSE(HasTransparentPixel(alpha));
}
