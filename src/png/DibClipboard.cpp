/*
 * Converts between bitmaps and the clipboard's headerless bitmap form, which is a BMP file without
 * its 14-byte file header. BitmapToDib writes a BMP file and strips that header. DibToBitmap works
 * out from the info header where the pixel rows start, rebuilds a file header in front of the
 * data, and hands the whole file to the BMP reader.
 */
#include "DibClipboard.h"

#include "Bitmap.h"
#include "BmpCodec.h"
#include "Exception.h"
#include "MemoryStream.h"

#include <cstring>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// The smallest header beyond the core one that still holds the compression field.
constexpr uint32_t kHeaderSizeWithCompression = 20;
constexpr uint32_t kHeaderSizeWithColorsUsed = 36;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
constexpr int kMaxPaletteBits = 8;

uint32_t ReadLE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t ReadLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void PutLE32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

// Offset of the pixel rows behind the info header: header, bit-field masks, colour table.
uint64_t PixelOffset(const uint8_t* data, size_t size) {
    if (size < 4) throw EInvalidGraphic("Clipboard bitmap: data too short for a bitmap header");
    const uint32_t headerSize = ReadLE32(data);
    if (headerSize < kCoreHeaderSize || headerSize > size) {
        throw EInvalidGraphic("Clipboard bitmap: invalid bitmap header size");
    }
    if (headerSize == kCoreHeaderSize) {
        const int bitCount = ReadLE16(data + 10);
        const uint64_t colors = bitCount <= kMaxPaletteBits ? uint64_t(1) << bitCount : 0;
        // Core headers store colour entries in 3 bytes each; for example, 8 bits per pixel gives
        // 12 + 256 * 3 = 780.
        return headerSize + colors * 3;
    }
    if (headerSize < kHeaderSizeWithCompression) {
        throw EInvalidGraphic("Clipboard bitmap: invalid bitmap header size");
    }
    const int bitCount = ReadLE16(data + 14);
    const uint32_t compression = ReadLE32(data + 16);
    const uint32_t colorsUsed = headerSize >= kHeaderSizeWithColorsUsed ? ReadLE32(data + 32) : 0;
    uint64_t masks = 0;
    // Separate masks follow only a 40-byte header, since larger headers hold them inside and
    // headerSize already counts them: three masks for bit fields, four with alpha.
    if (headerSize == kInfoHeaderSize && compression == kBitFields) masks = 12;
    if (headerSize == kInfoHeaderSize && compression == kAlphaBitFields) masks = 16;
    // Example: a 40-byte header with 4 bits per pixel and colorsUsed 0 gives 40 + 16 * 4 = 104.
    const uint64_t colors =
        colorsUsed != 0 ? colorsUsed : (bitCount <= kMaxPaletteBits ? uint64_t(1) << bitCount : 0);
    return headerSize + masks + colors * 4;
}

}  // namespace

std::vector<uint8_t> BitmapToDib(const TBitmap& bitmap) {
    TMemoryStream file;
    WriteBmp(bitmap, file);
    const uint8_t* bytes = file.Memory();
    return std::vector<uint8_t>(bytes + kFileHeaderSize, bytes + file.Size());
}

void DibToBitmap(const uint8_t* data, size_t size, TBitmap& bitmap) {
    const uint64_t offset = PixelOffset(data, size);
    if (offset > size) throw EInvalidGraphic("Clipboard bitmap: colour table runs past the data");
    const uint64_t fileSize = kFileHeaderSize + uint64_t(size);
    // The file header stores the file's size in 32 bits.
    if (fileSize > UINT32_MAX) throw EInvalidGraphic("Clipboard bitmap: data too large for a bitmap file");

    TMemoryStream file;
    file.SetSize(int64_t(fileSize));
    uint8_t* header = file.Memory();
    header[0] = 'B';
    header[1] = 'M';
    PutLE32(header + 2, uint32_t(fileSize));
    PutLE32(header + 6, 0);
    // The pixel offset counts from the start of the file, so the 14 file-header bytes are added to
    // it.
    PutLE32(header + 10, uint32_t(kFileHeaderSize + offset));
    std::memcpy(header + kFileHeaderSize, data, size);
    file.SetPosition(0);
    ReadBmp(file, bitmap);
}
