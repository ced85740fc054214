/*
 * Writes a bitmap to a stream as an uncompressed BMP file: one block of headers, then the pixel
 * rows bottom-up. WriteBmp picks the path. WriteOpaque keeps the bitmap's own bit count, row
 * stride and palette, and adds red, green and blue masks for the 16-bit format. WriteWithAlpha
 * runs when an alpha plane of the picture's size is given; it writes a V5 header and 32-bit pixels
 * whose fourth byte comes from the plane. Both call WriteHeaders first with the row size they then
 * write, since the file size and pixel offset derive from it.
 */
#include <algorithm>
#include <limits>
#include <vector>

#include "AlphaPlane.h"
#include "Bitmap.h"
#include "BmpCodec.h"
#include "BmpFormat.h"
#include "Exception.h"
#include "PixelTranslator.h"
#include "Stream.h"

namespace {

// Offsets inside the info header.
constexpr int kInfoWidth = 4;
constexpr int kInfoHeight = 8;
constexpr int kInfoPlanes = 12;
constexpr int kInfoBitCount = 14;
constexpr int kInfoCompression = 16;
constexpr int kInfoSizeImage = 20;
constexpr int kInfoColorsUsed = 32;
constexpr int kInfoMasks = 40;
// Offsets inside the V5 header, after the four masks.
constexpr int kV5ColorSpace = 56;
constexpr int kV5Intent = 108;
constexpr uint32_t kColorSpaceSRGB = 0x73524742;  // "sRGB" as the format stores it
constexpr uint32_t kIntentImages = 4;
constexpr int kAlphaBits = 32;
constexpr int kAlphaByte = 3;

// The file and info headers, masks and colour table of a picture whose pixel rows take
// rowBytes each; the rows follow them.
struct TBmpLayout {
    int InfoHeaderSize = bmp::kInfoHeaderSize;
    int BitCount = 0;
    uint32_t Compression = bmp::kBiRgb;
    std::vector<uint32_t> Masks;  // written after a plain info header, inside a V5 header
    const TPaletteEntries* Palette = nullptr;
};

// Builds every header, the masks and the colour table in one zero-filled buffer and writes it
// once, so fields not set here stay zero. The height is written positive, which marks the
// bottom-up rows both writers emit.
void WriteHeaders(const TBitmap& bitmap, const TBmpLayout& layout, int64_t rowBytes, TStream& stream) {
    const bool v5 = layout.InfoHeaderSize == bmp::kV5HeaderSize;
    const size_t colors = layout.Palette != nullptr ? layout.Palette->size() : 0;
    // For example, rows of 12 bytes and height 10 give 120; the pixel offset adds up everything in
    // front of the rows.
    const int64_t imageSize = rowBytes * bitmap.Height();
    const int64_t maskBytes = v5 ? 0 : int64_t(layout.Masks.size()) * 4;
    const int64_t pixelOffset =
        bmp::kFileHeaderSize + layout.InfoHeaderSize + maskBytes + int64_t(colors) * bmp::kColorEntrySize;
    const int64_t fileSize = pixelOffset + imageSize;
    // The size and offset fields are 32-bit, so a larger file cannot be described.
    if (fileSize > std::numeric_limits<uint32_t>::max()) {
        throw EInvalidGraphic(USER_TEXT("BmpFile", "Bitmap too large for a BMP file (more than 4 GB)"));
    }

    std::vector<uint8_t> header(size_t(pixelOffset), 0);
    uint8_t* file = header.data();
    bmp::WriteU16(file, bmp::kSignature);
    bmp::WriteU32(file + 2, uint32_t(fileSize));
    bmp::WriteU32(file + 10, uint32_t(pixelOffset));

    uint8_t* info = file + bmp::kFileHeaderSize;
    bmp::WriteU32(info, uint32_t(layout.InfoHeaderSize));
    bmp::WriteU32(info + kInfoWidth, uint32_t(bitmap.Width()));
    bmp::WriteU32(info + kInfoHeight, uint32_t(bitmap.Height()));
    bmp::WriteU16(info + kInfoPlanes, 1);
    bmp::WriteU16(info + kInfoBitCount, uint16_t(layout.BitCount));
    bmp::WriteU32(info + kInfoCompression, layout.Compression);
    bmp::WriteU32(info + kInfoSizeImage, uint32_t(imageSize));
    bmp::WriteU32(info + kInfoColorsUsed, uint32_t(colors));

    // A V5 header holds the masks inside itself, which is why maskBytes is zero for it; a plain
    // info header is followed by them.
    uint8_t* masks = v5 ? info + kInfoMasks : info + bmp::kInfoHeaderSize;
    for (size_t i = 0; i < layout.Masks.size(); ++i) {
        bmp::WriteU32(masks + 4 * i, layout.Masks[i]);
    }
    if (v5) {
        bmp::WriteU32(info + kV5ColorSpace, kColorSpaceSRGB);
        bmp::WriteU32(info + kV5Intent, kIntentImages);
    }
    uint8_t* table = info + layout.InfoHeaderSize + maskBytes;
    for (size_t i = 0; i < colors; ++i) {
        const TRGBQuad& entry = (*layout.Palette)[i];
        // Entries go out blue, green, red, with the fourth byte left zero.
        table[0] = entry.Blue;
        table[1] = entry.Green;
        table[2] = entry.Red;
        table += bmp::kColorEntrySize;
    }
    stream.WriteBuffer(header.data(), int64_t(header.size()));
}

// Rows are padded to a multiple of 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12.
int64_t PaddedRowBytes(int width, int bits) { return (int64_t(width) * bits + 31) / 32 * 4; }

void WriteOpaque(const TBitmap& bitmap, TStream& stream) {
    const bool bitfields = bitmap.PixelFormat() == pf16bit;
    TBmpLayout layout;
    layout.BitCount = bitmap.BitCount();
    layout.Compression = bitfields ? bmp::kBiBitfields : bmp::kBiRgb;
    if (bitfields) {
        layout.Masks = {bmp::kMask565Red, bmp::kMask565Green, bmp::kMask5Blue};
    }
    layout.Palette = &bitmap.Palette();
    WriteHeaders(bitmap, layout, bitmap.RowBytes(), stream);

    // Rows bottom-up; fill bytes are written as zeros whatever the bitmap holds there.
    const size_t usedBytes = (size_t(bitmap.Width()) * size_t(layout.BitCount) + 7) / 8;
    std::vector<uint8_t> row(size_t(bitmap.RowBytes()), 0);
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        std::copy_n(bitmap.ScanLine(y), usedBytes, row.begin());
        stream.WriteBuffer(row.data(), int64_t(row.size()));
    }
}

void WriteWithAlpha(const TBitmap& bitmap, const TBitmap& alpha, TStream& stream) {
    TBmpLayout layout;
    layout.InfoHeaderSize = bmp::kV5HeaderSize;
    layout.BitCount = kAlphaBits;
    layout.Compression = bmp::kBiBitfields;
    layout.Masks = {bmp::kMask888Red, bmp::kMask888Green, bmp::kMask888Blue, bmp::kMask8888Alpha};
    const int width = bitmap.Width();
    const int64_t rowBytes = PaddedRowBytes(width, kAlphaBits);
    WriteHeaders(bitmap, layout, rowBytes, stream);

    TPixelTranslator toColor(bitmap.PixelFormat(), bitmap.Palette(), pf32bit, {});
    std::vector<uint8_t> row(size_t(rowBytes), 0);
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        // Colours are translated into 32-bit pixels first, then the fourth byte of each pixel is
        // overwritten with the plane's opacity.
        toColor.Translate(bitmap.ScanLine(y), bitmap.BitCount(), 0, row.data(), kAlphaBits, 0, width);
        const uint8_t* plane = alpha.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 4 + kAlphaByte] = OpacityOf(plane[x]);
        }
        stream.WriteBuffer(row.data(), int64_t(row.size()));
    }
}

}  // namespace

void WriteBmp(const TBitmap& bitmap, TStream& stream, const TBitmap* alpha) {
    // An empty bitmap takes the opaque path even with an alpha plane, so the plane is checked only
    // when there are pixels.
    if (alpha != nullptr && !bitmap.Empty()) {
        if (!IsAlphaPlaneOf(*alpha, bitmap.Width(), bitmap.Height())) {
            throw EInvalidGraphic(USER_TEXT("BmpFile", "The alpha plane does not fit the picture"));
        }
        WriteWithAlpha(bitmap, *alpha, stream);
        return;
    }
    WriteOpaque(bitmap, stream);
}
