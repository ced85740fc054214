#include <algorithm>
#include <limits>
#include <vector>

#include "Bitmap.h"
#include "BmpCodec.h"
#include "BmpFormat.h"
#include "Exception.h"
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

}  // namespace

void WriteBmp(const TBitmap& bitmap, TStream& stream) {
    const int bits = bitmap.BitCount();
    const bool bitfields = bitmap.PixelFormat() == pf16bit;
    const size_t colors = bitmap.Palette().size();
    const int64_t imageSize = int64_t(bitmap.RowBytes()) * bitmap.Height();
    const int64_t pixelOffset = bmp::kFileHeaderSize + bmp::kInfoHeaderSize +
                                (bitfields ? bmp::kMaskBytes : 0) + int64_t(colors) * bmp::kColorEntrySize;
    const int64_t fileSize = pixelOffset + imageSize;
    if (fileSize > std::numeric_limits<uint32_t>::max()) {
        throw EInvalidGraphic("Bitmap too large for a BMP file (more than 4 GB)");
    }

    std::vector<uint8_t> header(size_t(pixelOffset), 0);
    uint8_t* file = header.data();
    bmp::WriteU16(file, bmp::kSignature);
    bmp::WriteU32(file + 2, uint32_t(fileSize));
    bmp::WriteU32(file + 10, uint32_t(pixelOffset));

    uint8_t* info = file + bmp::kFileHeaderSize;
    bmp::WriteU32(info, bmp::kInfoHeaderSize);
    bmp::WriteU32(info + kInfoWidth, uint32_t(bitmap.Width()));
    bmp::WriteU32(info + kInfoHeight, uint32_t(bitmap.Height()));
    bmp::WriteU16(info + kInfoPlanes, 1);
    bmp::WriteU16(info + kInfoBitCount, uint16_t(bits));
    bmp::WriteU32(info + kInfoCompression, bitfields ? bmp::kBiBitfields : bmp::kBiRgb);
    bmp::WriteU32(info + kInfoSizeImage, uint32_t(imageSize));
    bmp::WriteU32(info + kInfoColorsUsed, uint32_t(colors));

    uint8_t* tables = info + bmp::kInfoHeaderSize;
    if (bitfields) {
        bmp::WriteU32(tables, bmp::kMask565Red);
        bmp::WriteU32(tables + 4, bmp::kMask565Green);
        bmp::WriteU32(tables + 8, bmp::kMask5Blue);
        tables += bmp::kMaskBytes;
    }
    for (const TRGBQuad& entry : bitmap.Palette()) {
        tables[0] = entry.Blue;
        tables[1] = entry.Green;
        tables[2] = entry.Red;
        tables += bmp::kColorEntrySize;
    }
    stream.WriteBuffer(header.data(), int64_t(header.size()));

    // Rows bottom-up; fill bytes are written as zeros whatever the bitmap holds there.
    const size_t usedBytes = (size_t(bitmap.Width()) * size_t(bits) + 7) / 8;
    std::vector<uint8_t> row(size_t(bitmap.RowBytes()), 0);
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        std::copy_n(bitmap.ScanLine(y), usedBytes, row.begin());
        stream.WriteBuffer(row.data(), int64_t(row.size()));
    }
}
