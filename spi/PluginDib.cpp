/*
 * Builds the bitmap a plug-in returns as two global memory blocks: a header block (a plain info
 * header for 24-bit pixels, or a version-4 header with bit-field masks for 32-bit pixels) and a
 * pixel block of rows padded to four bytes. Create checks the size, allocates both blocks, writes
 * the header and sets how the pixels start, and only then takes the blocks over, so a failing call
 * leaves the fields as they were. Row addresses rows from the top, and Release hands both blocks
 * to the host.
 */
#include "PluginDib.h"

#include <cstring>
#include <utility>

namespace {

// Each row's byte count is rounded up to a multiple of this, as device-independent bitmaps
// require.
constexpr size_t kRowAlignment = 4;
constexpr uint8_t kWhite = 0xFF;
constexpr uint8_t kTransparent = 0;
constexpr int kBitsPerByte = 8;

SpiBitmapInfoHeader ColourHeader(int width, int height, int bytesPerPixel, size_t imageBytes) {
    SpiBitmapInfoHeader header{};
    header.size = sizeof header;
    header.width = width;
    // Top row first: the host takes the rows as they stand.
    header.height = -height;
    header.planes = 1;
    header.bitCount = uint16_t(bytesPerPixel * kBitsPerByte);
    header.imageSize = uint32_t(imageBytes);
    return header;
}

SpiBitmapV4Header AlphaHeader(int width, int height, size_t imageBytes) {
    SpiBitmapV4Header header{};
    header.info = ColourHeader(width, height, TPluginDib::kBytesPerAlphaPixel, imageBytes);
    // The version-4 header begins with the plain header's fields; its size field is then raised to
    // the larger header's size.
    header.info.size = sizeof header;
    header.info.compression = kSpiBitFields;
    header.redMask = kSpiRedMask;
    header.greenMask = kSpiGreenMask;
    header.blueMask = kSpiBlueMask;
    header.alphaMask = kSpiAlphaMask;
    header.colorSpace = kSpiSrgbColorSpace;
    return header;
}

}  // namespace

bool TPluginDib::Create(int width, int height, bool withAlpha, TDibStart start) {
    // The product is taken in 64 bits, so that 65536 x 65536 cannot overflow int before the
    // comparison.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kSpiMaxPixels) {
        return false;
    }
    const int bytesPerPixel = withAlpha ? kBytesPerAlphaPixel : kBytesPerColourPixel;
    // Width 5 at 3 bytes is 15 pixel bytes; (15 + 3) / 4 * 4 gives 16.
    const size_t rowBytes =
        (size_t(width) * size_t(bytesPerPixel) + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    const size_t headerBytes = withAlpha ? sizeof(SpiBitmapV4Header) : sizeof(SpiBitmapInfoHeader);
    TGlobalHandle info(GlobalAlloc(headerBytes));
    TGlobalHandle bits(GlobalAlloc(rowBytes * size_t(height)));
    if (info.Get() == nullptr || bits.Get() == nullptr) {
        return false;
    }
    if (withAlpha) {
        const SpiBitmapV4Header header = AlphaHeader(width, height, bits.Size());
        std::memcpy(info.Data(), &header, sizeof header);
    } else {
        const SpiBitmapInfoHeader header = ColourHeader(width, height, bytesPerPixel, bits.Size());
        std::memcpy(info.Data(), &header, sizeof header);
    }
    if (start == TDibStart::White) {
        std::memset(bits.Data(), kWhite, bits.Size());
    } else {
        // Only the rows' padding is left for this object to write.
        const size_t pixelBytes = size_t(width) * size_t(bytesPerPixel);
        // Starts at the first row's padding and steps a whole row at a time: with width 5 at 3
        // bytes, one byte is cleared at offsets 15, 31, 47 and so on. When rows need no padding,
        // each memset clears nothing.
        for (size_t offset = pixelBytes; offset < bits.Size(); offset += rowBytes) {
            std::memset(bits.Data() + offset, 0, rowBytes - pixelBytes);
        }
    }
    info_ = std::move(info);
    bits_ = std::move(bits);
    width_ = width;
    height_ = height;
    bytesPerPixel_ = bytesPerPixel;
    rowBytes_ = rowBytes;
    // Runs after the fields are set because Row needs rowBytes_; only each pixel's fourth byte is
    // cleared, so the all-white fill becomes white with zero alpha.
    if (withAlpha && start == TDibStart::White) {
        for (int y = 0; y < height; ++y) {
            uint8_t* row = Row(y);
            for (int x = 0; x < width; ++x) {
                row[size_t(x) * kBytesPerAlphaPixel + 3] = kTransparent;
            }
        }
    }
    return true;
}

// No bounds check: y must lie in 0 to Height() - 1, after a successful Create.
uint8_t* TPluginDib::Row(int y) const { return bits_.Data() + size_t(y) * rowBytes_; }

void TPluginDib::Release(HGLOBAL* bitmapInfo, HGLOBAL* bits) {
    *bitmapInfo = info_.Release();
    *bits = bits_.Release();
}
