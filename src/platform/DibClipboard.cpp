/*
 * Converts between a TBitmap and a device-independent bitmap, which is BMP data without its file
 * header. Export writes a whole BMP to memory and drops the file header. Import rebuilds a file
 * header in front of the info block and the pixels and hands the result to ReadBmp, so both
 * directions rely on the BMP codec for the pixel work.
 */
#include "DibClipboard.h"

#include <cstring>

#include "Bitmap.h"
#include "BmpCodec.h"
#include "BmpFormat.h"
#include "Exception.h"
#include "MemoryStream.h"

namespace {

// The smallest header beyond the core one that still holds the compression field.
constexpr uint32_t kHeaderSizeWithCompression = 20;
constexpr uint32_t kHeaderSizeWithColorsUsed = 36;
constexpr uint32_t kAlphaBitFields = 6;
constexpr int kMaxPaletteBits = 8;

// Offset of the pixel rows behind the info header: header, bit-field masks, colour table.
uint64_t PixelOffset(const uint8_t* data, size_t size) {
    if (size < 4)
        throw EInvalidGraphic(
            USER_TEXT("ClipboardBitmap", "Clipboard bitmap: data too short for a bitmap header"));
    const uint32_t headerSize = bmp::ReadU32(data);
    if (headerSize < bmp::kCoreHeaderSize || headerSize > size) {
        throw EInvalidGraphic(USER_TEXT("ClipboardBitmap", "Clipboard bitmap: invalid bitmap header size"));
    }
    // Core headers keep the bit count at byte 10 and use smaller colour entries; up to 8 bits they
    // are taken to carry 2^bits of them, for example 256 for 8 bits.
    if (headerSize == bmp::kCoreHeaderSize) {
        const int bitCount = bmp::ReadU16(data + 10);
        const uint64_t colors = bitCount <= kMaxPaletteBits ? uint64_t(1) << bitCount : 0;
        return headerSize + colors * bmp::kCoreColorEntrySize;
    }
    if (headerSize < kHeaderSizeWithCompression) {
        throw EInvalidGraphic(USER_TEXT("ClipboardBitmap", "Clipboard bitmap: invalid bitmap header size"));
    }
    const int bitCount = bmp::ReadU16(data + 14);
    const uint32_t compression = bmp::ReadU32(data + 16);
    // The colours-used count is read only when the header reaches its field.
    const uint32_t colorsUsed = headerSize >= kHeaderSizeWithColorsUsed ? bmp::ReadU32(data + 32) : 0;
    uint64_t masks = 0;
    // Only a plain info header is followed by separate masks; larger headers hold them inside.
    if (headerSize == bmp::kInfoHeaderSize && compression == bmp::kBiBitfields) masks = bmp::kMaskBytes;
    if (headerSize == bmp::kInfoHeaderSize && compression == kAlphaBitFields) masks = 16;
    // A nonzero colours-used count wins over 2^bits.
    const uint64_t colors =
        colorsUsed != 0 ? colorsUsed : (bitCount <= kMaxPaletteBits ? uint64_t(1) << bitCount : 0);
    return headerSize + masks + colors * bmp::kColorEntrySize;
}

}  // namespace

std::vector<uint8_t> BitmapToDib(const TBitmap& bitmap) {
    TMemoryStream file;
    WriteBmp(bitmap, file);
    const uint8_t* bytes = file.Memory();
    return std::vector<uint8_t>(bytes + bmp::kFileHeaderSize, bytes + file.Size());
}

void DibToBitmap(const uint8_t* data, size_t size, TBitmap& bitmap) {
    const uint64_t offset = PixelOffset(data, size);
    // The colour table must end inside the data; everything after it is taken as the pixel rows.
    if (offset > size)
        throw EInvalidGraphic(
            USER_TEXT("ClipboardBitmap", "Clipboard bitmap: colour table runs past the data"));
    DibToBitmap(data, size_t(offset), data + offset, size - size_t(offset), bitmap);
}

void DibToBitmap(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize, TBitmap& bitmap,
                 TBitmap* alpha) {
    const uint64_t offset = PixelOffset(info, infoSize);
    if (offset > infoSize)
        throw EInvalidGraphic(
            USER_TEXT("ClipboardBitmap", "Clipboard bitmap: colour table runs past the data"));
    // Computed in 64 bits so the sum cannot wrap before the 32-bit limit is checked.
    const uint64_t fileSize = bmp::kFileHeaderSize + offset + uint64_t(bitsSize);
    if (fileSize > UINT32_MAX)
        throw EInvalidGraphic(
            USER_TEXT("ClipboardBitmap", "Clipboard bitmap: data too large for a bitmap file"));

    TMemoryStream file;
    file.SetSize(int64_t(fileSize));
    uint8_t* header = file.Memory();
    header[0] = 'B';
    header[1] = 'M';
    bmp::WriteU32(header + 2, uint32_t(fileSize));
    bmp::WriteU32(header + 6, 0);
    // The pixels follow the copied info block directly, so the offset is the file header plus that
    // block.
    bmp::WriteU32(header + 10, uint32_t(bmp::kFileHeaderSize + offset));
    std::memcpy(header + bmp::kFileHeaderSize, info, size_t(offset));
    if (bitsSize > 0) std::memcpy(header + bmp::kFileHeaderSize + offset, bits, bitsSize);
    // Rewound so ReadBmp starts at the file header.
    file.SetPosition(0);
    ReadBmp(file, bitmap, alpha);
}
