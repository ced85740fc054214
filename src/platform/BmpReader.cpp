/*
 * Reads a BMP file from a stream into a bitmap, and optionally into an alpha plane. The order is:
 * file header and signature, then the info header (12-byte OS/2 core or a Windows size, with
 * separate masks after a 40-byte header), then header checks, colour table and pixels. The file
 * header's pixel offset, when not 0, limits the colour table and positions the pixel data.
 * PlanPixels picks the bitmap format: a raw copy where the file's layout matches one of ours,
 * conversion through channel masks otherwise. Decoding goes into local bitmaps that are moved into
 * the caller's only at the end.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "AlphaPlane.h"
#include "Bitmap.h"
#include "BmpChannelMask.h"
#include "BmpCodec.h"
#include "BmpFormat.h"
#include "BmpRleDecoder.h"
#include "CheckedMath.h"
#include "Exception.h"
#include "PixelAccess.h"
#include "Stream.h"

namespace {

// Offsets inside the info header (after its 4-byte size).
constexpr int kInfoWidth = 4;
constexpr int kInfoHeight = 8;
constexpr int kInfoBitCount = 14;
constexpr int kInfoCompression = 16;
constexpr int kInfoColorsUsed = 32;
constexpr int kInfoMasks = 40;
// The alpha mask follows the three colour masks at 40, 44 and 48.
constexpr int kInfoAlphaMask = 52;
// Offsets inside the OS/2 core header.
constexpr int kCoreWidth = 4;
constexpr int kCoreHeight = 6;
constexpr int kCoreBitCount = 10;
// Offset of the pixel data, counted from the start of the file header.
constexpr int kFileHeaderPixelOffset = 10;

// Every failure of the reader raises EInvalidGraphic through here.
[[noreturn]] void Fail(TUserText message) { throw EInvalidGraphic(std::move(message)); }

std::string Number(int64_t value) { return std::to_string(value); }

// The messages for a file cut short in each of its parts, made into texts only when raised: the
// pixel rows are read with one of them each.
constexpr const char* kTruncatedFileHeader =
    USER_TEXT_NOOP("BmpFile", "Invalid BMP file: file is truncated in the file header");
constexpr const char* kTruncatedBitmapHeader =
    USER_TEXT_NOOP("BmpFile", "Invalid BMP file: file is truncated in the bitmap header");
constexpr const char* kTruncatedMasks =
    USER_TEXT_NOOP("BmpFile", "Invalid BMP file: file is truncated in the bit-field masks");
constexpr const char* kTruncatedColorTable =
    USER_TEXT_NOOP("BmpFile", "Invalid BMP file: file is truncated in the colour table");
constexpr const char* kTruncatedPixelData =
    USER_TEXT_NOOP("BmpFile", "Invalid BMP file: file is truncated in the pixel data");
constexpr const char* kTruncatedRleData =
    USER_TEXT_NOOP("BmpFile", "Invalid BMP file: file is truncated in the RLE data");

// Reads exactly the bytes asked for, or raises truncated, the message naming the part cut short.
void ReadPart(TStream& stream, void* buffer, int64_t count, const char* truncated) {
    // A short read, whether the stream ends or fails, raises the message of the part being read.
    if (stream.Read(buffer, count) != count) {
        Fail(TUserText::Translatable("BmpFile", truncated));
    }
}

// Header fields as the reader uses them. The height is kept non-negative, with topDown carrying
// its sign. Core headers leave compression at BI_RGB and colorsUsed at 0.
struct TBmpHeader {
    int headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = bmp::kBiRgb;
    uint32_t colorsUsed = 0;
    std::array<uint32_t, bmp::kMaskCount> masks{};
    // 0 when the file gives no alpha mask; TakeFourthByteAsAlpha may set it later.
    uint32_t alphaMask = 0;
    bool core() const { return headerSize == bmp::kCoreHeaderSize; }
    bool rle() const { return compression == bmp::kBiRle8 || compression == bmp::kBiRle4; }
};

bool IsKnownHeaderSize(uint32_t size) {
    return size == bmp::kCoreHeaderSize || size == bmp::kInfoHeaderSize || size == bmp::kV2InfoHeaderSize ||
           size == bmp::kV3InfoHeaderSize || size == bmp::kV4HeaderSize || size == bmp::kV5HeaderSize;
}

// The 4-byte size is read first, so the header's own size decides how many more bytes are taken.
// raw is sized for a V5 header and starts zeroed.
TBmpHeader ReadInfoHeader(TStream& stream) {
    std::array<uint8_t, bmp::kV5HeaderSize> raw{};
    ReadPart(stream, raw.data(), 4, kTruncatedBitmapHeader);
    const uint32_t size = bmp::ReadU32(raw.data());
    if (!IsKnownHeaderSize(size)) {
        Fail(USER_TEXT("BmpFile", "Invalid BMP file: unsupported bitmap header size %1").Arg(Number(size)));
    }
    ReadPart(stream, raw.data() + 4, size - 4, kTruncatedBitmapHeader);
    TBmpHeader header;
    header.headerSize = int(size);
    if (header.core()) {
        // OS/2 sizes are unsigned 16-bit, so they can be neither negative nor top-down.
        header.width = bmp::ReadU16(raw.data() + kCoreWidth);
        header.height = bmp::ReadU16(raw.data() + kCoreHeight);
        header.bits = bmp::ReadU16(raw.data() + kCoreBitCount);
        return header;
    }
    // Width and height are signed 32-bit. The height is held in 64 bits so that negating
    // -2147483648 cannot overflow.
    header.width = int32_t(bmp::ReadU32(raw.data() + kInfoWidth));
    const int64_t height = int32_t(bmp::ReadU32(raw.data() + kInfoHeight));
    header.topDown = height < 0;
    header.height = header.topDown ? -height : height;
    header.bits = bmp::ReadU16(raw.data() + kInfoBitCount);
    header.compression = bmp::ReadU32(raw.data() + kInfoCompression);
    header.colorsUsed = bmp::ReadU32(raw.data() + kInfoColorsUsed);
    const bool alphaBitfields = header.compression == bmp::kBiAlphaBitfields;
    if (header.compression == bmp::kBiBitfields || alphaBitfields) {
        // A plain info header is followed by its masks; the later headers hold them inside.
        if (size == bmp::kInfoHeaderSize) {
            // The separate masks land in raw at the offset they have inside the larger headers, so
            // the loop below reads them the same way for every header size.
            ReadPart(stream, raw.data() + kInfoMasks,
                     alphaBitfields ? bmp::kMaskBytesWithAlpha : bmp::kMaskBytes, kTruncatedMasks);
        }
        for (int i = 0; i < bmp::kMaskCount; ++i) {
            header.masks[size_t(i)] = bmp::ReadU32(raw.data() + kInfoMasks + 4 * i);
        }
        // An alpha mask is taken for alpha bit fields and for headers of 56 bytes or more.
        if (alphaBitfields || size >= bmp::kV3InfoHeaderSize) {
            header.alphaMask = bmp::ReadU32(raw.data() + kInfoAlphaMask);
        }
    }
    return header;
}

// Rejects what the reader cannot decode before anything is allocated. The height needs no sign
// check because ReadInfoHeader made it non-negative.
void CheckHeader(const TBmpHeader& h) {
    if (h.width < 0) {
        Fail(USER_TEXT("BmpFile", "Invalid BMP file: negative width %1").Arg(Number(h.width)));
    }
    // RLE data is small, so the header alone cannot be trusted with the picture's size.
    if (h.width > kMaxPicturePixels || h.height > kMaxPicturePixels ||
        h.width * h.height > kMaxPicturePixels) {
        // Each side is tested alone first, so the product is only formed for sides within
        // kMaxPicturePixels and fits in 64 bits. For example, 20000 x 20000 is 400000000 pixels
        // and fails.
        Fail(USER_TEXT("BmpFile", "Invalid BMP file: picture size %1 x %2 exceeds the limit of %3 pixels")
                 .Arg(Number(h.width))
                 .Arg(Number(h.height))
                 .Arg(Number(kMaxPicturePixels)));
    }
    // Only 1, 4, 8, 16, 24 and 32 pass, which lets PlanPixels treat its default case as 32 bits.
    switch (h.bits) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            Fail(USER_TEXT("BmpFile", "Invalid BMP file: unsupported bit count %1").Arg(Number(h.bits)));
    }
    switch (h.compression) {
        case bmp::kBiRgb:
            break;
        case bmp::kBiRle8:
        case bmp::kBiRle4:
            // RLE8 requires 8 bits per pixel and RLE4 requires 4.
            if (h.bits != (h.compression == bmp::kBiRle8 ? 8 : 4)) {
                Fail(USER_TEXT("BmpFile", "Invalid BMP file: RLE compression %1 with %2 bits per pixel")
                         .Arg(Number(h.compression))
                         .Arg(Number(h.bits)));
            }
            break;
        case bmp::kBiBitfields:
        case bmp::kBiAlphaBitfields:
            if (h.bits != 16 && h.bits != 32) {
                Fail(USER_TEXT("BmpFile",
                               "Invalid BMP file: bit-field masks with %1 bits per pixel (only 16 or 32)")
                         .Arg(Number(h.bits)));
            }
            break;
        default:
            Fail(USER_TEXT("BmpFile", "Invalid BMP file: unsupported compression %1")
                     .Arg(Number(h.compression)));
    }
    // colorsUsed above 256 passes for direct-colour pictures, where it only counts table bytes
    // skipped before the pixels.
    if (h.colorsUsed > bmp::kMaxColorEntries && h.bits <= 8) {
        Fail(USER_TEXT("BmpFile", "Invalid BMP file: colour table of %1 entries (at most 256)")
                 .Arg(Number(h.colorsUsed)));
    }
}

// Colour tables of palette pictures; OS/2 tables hold 3-byte entries.
TPaletteEntries ReadColorTable(TStream& stream, const TBmpHeader& h, int64_t tableBytesBeforePixels) {
    // Direct-colour pictures get no palette. Any table they carry is skipped through the pixel
    // offset, or through colorsUsed when the offset is 0.
    if (h.bits > 8) {
        return {};
    }
    const int entrySize = h.core() ? bmp::kCoreColorEntrySize : bmp::kColorEntrySize;
    int64_t count = h.colorsUsed != 0 ? h.colorsUsed : int64_t(1) << h.bits;
    // Example: an 8-bit file with colorsUsed 0 and 64 bytes between the headers and the pixels
    // gets 16 entries instead of 256.
    if (tableBytesBeforePixels >= 0) {
        // Some writers store a shorter table than the bit count implies; the pixel offset tells.
        count = std::min(count, tableBytesBeforePixels / entrySize);
    }
    std::vector<uint8_t> table(size_t(count * entrySize));
    ReadPart(stream, table.data(), int64_t(table.size()), kTruncatedColorTable);
    TPaletteEntries palette;
    // All counted entries are read, keeping the stream in step, but only the first 2^bits become
    // the palette: a 1-bit file declaring 256 colours yields 2.
    for (int64_t i = 0; i < std::min<int64_t>(count, int64_t(1) << h.bits); ++i) {
        const uint8_t* entry = table.data() + i * entrySize;
        // The first three bytes are kept in file order and the fourth is set to 0, not read.
        palette.push_back(TRGBQuad{entry[0], entry[1], entry[2], 0});
    }
    return palette;
}

// How the file's pixels become ours: copied as they are, or through bit-field masks.
struct TPixelPlan {
    TPixelFormat format = pf24bit;
    bool masked = false;
};

// Example: 16 bits with masks 0xF800, 0x07E0 and 0x001F copy straight into pf16bit. Masks such as
// 0x0F00, 0x00F0 and 0x000F convert through the masks into 24-bit pixels.
TPixelPlan PlanPixels(const TBmpHeader& h) {
    const auto& m = h.masks;
    const bool bitfields = h.compression == bmp::kBiBitfields || h.compression == bmp::kBiAlphaBitfields;
    switch (h.bits) {
        case 1:
            return {pf1bit, false};
        case 4:
            return {pf4bit, false};
        case 8:
            return {pf8bit, false};
        case 16:
            // 16-bit BI_RGB pixels are 5-5-5, the layout of pf15bit, so they copy unchanged.
            if (!bitfields ||
                (m[0] == bmp::kMask555Red && m[1] == bmp::kMask555Green && m[2] == bmp::kMask5Blue)) {
                return {pf15bit, false};
            }
            if (m[0] == bmp::kMask565Red && m[1] == bmp::kMask565Green && m[2] == bmp::kMask5Blue) {
                return {pf16bit, false};
            }
            return {pf24bit, true};
        case 24:
            return {pf24bit, false};
        default:
            // Without bit fields, or with the standard 8-8-8 masks, 32-bit pixels copy unchanged,
            // fourth byte included.
            if (!bitfields ||
                (m[0] == bmp::kMask888Red && m[1] == bmp::kMask888Green && m[2] == bmp::kMask888Blue)) {
                return {pf32bit, false};
            }
            return {pf32bit, true};
    }
}

// Works pixel by pixel: each channel mask scales its bits to 0..255, and the colour is packed into
// the target format.
void ConvertMaskedRow(const uint8_t* source, int bits, const std::array<TBmpChannelMask, 3>& masks,
                      TPixelFormat format, uint8_t* target, int width) {
    const int targetBits = PixelFormatBits(format);
    for (int x = 0; x < width; ++x) {
        const uint32_t pixel = GetRawPixel(source, bits, x);
        const TColor color =
            RGBColor(masks[0].Extract(pixel), masks[1].Extract(pixel), masks[2].Extract(pixel));
        SetRawPixel(target, targetBits, x, ColorToDirectRaw(format, color));
    }
}

// Bytes of one file row without and with its fill bytes.
int64_t UsedRowBytes(const TBmpHeader& h) { return (h.width * h.bits + 7) / 8; }
// Example: 3 pixels of 24 bits use 9 bytes and are padded to 12.
int64_t PaddedRowBytes(const TBmpHeader& h) { return DibRowBytes(h.width, h.bits); }

// The last row's fill bytes are often left out; everything before them must be in the file.
void CheckPixelDataSize(const TBmpHeader& h, int64_t pixelBytes) {
    // Every row but the last needs its padding; the last needs only its used bytes. For example, 3
    // x 2 pixels of 24 bits need 12 + 9 = 21 bytes. Sizes whose product overflows 64 bits fail as
    // too short.
    const std::optional<int64_t> fullRows = CheckedMul(PaddedRowBytes(h), h.height - 1);
    const std::optional<int64_t> needed = fullRows ? CheckedAdd(*fullRows, UsedRowBytes(h)) : std::nullopt;
    if (!needed || *needed > pixelBytes) {
        Fail(USER_TEXT("BmpFile",
                       "Invalid BMP file: file is truncated in the pixel data (%1 bytes for %2 rows of %3)")
                 .Arg(Number(pixelBytes))
                 .Arg(Number(h.height))
                 .Arg(Number(UsedRowBytes(h))));
    }
}

// Alpha of one row of file pixels into a row of an alpha plane; returns whether any pixel had alpha.
bool ExtractAlphaRow(const uint8_t* source, int bits, const TBmpChannelMask& mask, uint8_t* plane,
                     int width) {
    // any stays true once one pixel has non-zero alpha. Every pixel's plane value is written
    // either way.
    bool any = false;
    for (int x = 0; x < width; ++x) {
        const uint8_t opacity = mask.Extract(GetRawPixel(source, bits, x));
        any = any || opacity != 0;
        plane[x] = PlaneValueOf(opacity);
    }
    return any;
}

// Fills alpha (when given) from the file's alpha mask; alpha is left empty when every pixel's alpha
// is 0, as in files whose writer left the byte unused.
void ReadRows(TStream& stream, const TBmpHeader& h, const TPixelPlan& plan, TBitmap& bitmap, TBitmap* alpha) {
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const int64_t usedBytes = UsedRowBytes(h);
    const int64_t rowBytes = PaddedRowBytes(h);
    const std::array<TBmpChannelMask, 3> masks{TBmpChannelMask(h.masks[0]), TBmpChannelMask(h.masks[1]),
                                               TBmpChannelMask(h.masks[2])};
    const TBmpChannelMask alphaMask(h.alphaMask);
    const bool readAlpha = alpha != nullptr && h.alphaMask != 0;
    // The plane starts opaque. It is built only when the caller wants alpha and the header has an
    // alpha mask.
    TBitmap plane = readAlpha ? NewAlphaPlane(width, height, kAlphaOpaque) : TBitmap();
    bool anyAlpha = false;
    // Scratch row for masked conversion only; unmasked rows are read straight into the bitmap.
    std::vector<uint8_t> fileRow(static_cast<size_t>(rowBytes));
    for (int i = 0; i < height; ++i) {
        // The last file row may lack its fill bytes, so only its used bytes are read, as
        // CheckPixelDataSize allows.
        const int64_t count = i + 1 < height ? rowBytes : usedBytes;
        // Bottom-up files store the bottom row first, so file row 0 becomes bitmap row height - 1.
        const int y = h.topDown ? i : height - 1 - i;
        uint8_t* target = bitmap.ScanLine(y);
        // Alpha comes from the file's own bytes. In the unmasked case the bitmap row holds them
        // unchanged; in the masked case the scratch row does.
        const uint8_t* filePixels = target;
        if (plan.masked) {
            ReadPart(stream, fileRow.data(), count, kTruncatedPixelData);
            ConvertMaskedRow(fileRow.data(), h.bits, masks, plan.format, target, width);
            filePixels = fileRow.data();
        } else {
            ReadPart(stream, target, count, kTruncatedPixelData);
            // Bytes from usedBytes to the bitmap's row end become 0, whatever the file held there
            // or left out.
            std::fill(target + usedBytes, target + bitmap.RowBytes(), uint8_t(0));
        }
        if (readAlpha) {
            anyAlpha = ExtractAlphaRow(filePixels, h.bits, alphaMask, plane.ScanLine(y), width) || anyAlpha;
        }
    }
    // A plane whose alpha was 0 in every pixel is dropped, and so is any plane when the header had
    // no alpha mask.
    if (alpha != nullptr) {
        *alpha = anyAlpha ? std::move(plane) : TBitmap();
    }
}

// The fourth byte of 32-bit pixels as alpha, where no colour mask claims it.
void TakeFourthByteAsAlpha(TBmpHeader& h) {
    const bool bitfields = h.compression == bmp::kBiBitfields || h.compression == bmp::kBiAlphaBitfields;
    if (h.bits != 32 || h.alphaMask != 0 || (h.compression != bmp::kBiRgb && !bitfields)) {
        return;
    }
    // Example: a 32-bit BI_RGB file gets alpha mask 0xFF000000. A bit-field file whose red mask is
    // 0xFF000000 keeps no alpha, since that byte is colour.
    if (bitfields && ((h.masks[0] | h.masks[1] | h.masks[2]) & bmp::kMask8888Alpha) != 0) {
        return;
    }
    h.alphaMask = bmp::kMask8888Alpha;
}

}  // namespace

void ReadBmp(TStream& stream, TBitmap& bitmap, TBitmap* alpha, TBmpUnmaskedAlpha unmasked) {
    // Offsets are counted from where the stream stands, so a BMP inside a larger stream reads the
    // same.
    const int64_t start = stream.Position();
    const int64_t fileBytes = stream.Size() - start;

    std::array<uint8_t, bmp::kFileHeaderSize> fileHeader{};
    ReadPart(stream, fileHeader.data(), bmp::kFileHeaderSize, kTruncatedFileHeader);
    if (bmp::ReadU16(fileHeader.data()) != bmp::kSignature) {
        Fail(USER_TEXT("BmpFile", "Invalid BMP file: the file does not start with \"BM\""));
    }
    // 0 means no offset is given; the pixels are then taken to follow the tables.
    const int64_t pixelOffset = bmp::ReadU32(fileHeader.data() + kFileHeaderPixelOffset);

    TBmpHeader header = ReadInfoHeader(stream);
    CheckHeader(header);
    if (unmasked == TBmpUnmaskedAlpha::Alpha) {
        // Runs after CheckHeader and before ReadRows, so the rows see the added alpha mask.
        TakeFourthByteAsAlpha(header);
    }
    const int64_t tableStart = stream.Position() - start;
    // tableStart is the byte after the headers and any separate masks; an offset below it would
    // give the colour table a negative length.
    if (pixelOffset != 0 && pixelOffset < tableStart) {
        Fail(USER_TEXT("BmpFile", "Invalid BMP file: pixel data offset %1 points into the headers")
                 .Arg(Number(pixelOffset)));
    }
    const TPaletteEntries palette =
        ReadColorTable(stream, header, pixelOffset != 0 ? pixelOffset - tableStart : -1);
    int64_t pixelStart = pixelOffset;
    if (pixelStart == 0) {
        // A direct-colour picture's table is never read, so its bytes are skipped by adding them
        // to the start of the pixels.
        const int64_t unreadTable = header.bits > 8 ? int64_t(header.colorsUsed) * bmp::kColorEntrySize : 0;
        pixelStart = stream.Position() - start + unreadTable;
    }
    // An offset equal to fileBytes passes and leaves 0 pixel bytes, which CheckPixelDataSize
    // rejects for any non-empty uncompressed picture.
    if (pixelStart > fileBytes) {
        Fail(USER_TEXT("BmpFile", "Invalid BMP file: pixel data offset %1 lies past the end of the file")
                 .Arg(Number(pixelStart)));
    }

    const TPixelPlan plan = PlanPixels(header);
    TBitmap decodedAlpha;
    // The palette is set before the size so that new pixels take its white.
    TBitmap decoded(0, 0, plan.format);
    decoded.SetPalette(palette);
    // Seeks to the pixels, skipping any gap or unread table after the headers.
    stream.SetPosition(start + pixelStart);
    const int64_t pixelBytes = fileBytes - pixelStart;
    if (header.rle()) {
        // The decoder receives every byte from the pixel offset to the end of the stream and
        // writes into rows that start as zero bytes.
        decoded.SetSizeUnfilled(int(header.width), int(header.height));
        std::vector<uint8_t> data(static_cast<size_t>(pixelBytes));
        ReadPart(stream, data.data(), pixelBytes, kTruncatedRleData);
        DecodeBmpRle(data, header.bits, header.topDown, decoded);
    } else if (header.width > 0 && header.height > 0) {
        CheckPixelDataSize(header, pixelBytes);
        // Every row is read in full below.
        decoded.SetSizeUnfilled(int(header.width), int(header.height));
        // decodedAlpha, not the caller's alpha, receives the plane, so a row that fails leaves the
        // caller's alpha untouched.
        ReadRows(stream, header, plan, decoded, alpha != nullptr ? &decodedAlpha : nullptr);
    } else {
        // A picture with zero width or height has no pixel rows to check or read.
        decoded.SetSize(int(header.width), int(header.height));
    }
    // Reached only when every step succeeded. RLE and empty pictures leave decodedAlpha empty, so
    // a given alpha is emptied.
    bitmap = std::move(decoded);
    if (alpha != nullptr) {
        *alpha = std::move(decodedAlpha);
    }
}
