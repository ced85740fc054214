/*
 * Checks that a device-independent bitmap is a plain 24-bit one of the target's size, reorders its
 * rows in place, and hands the block itself to the bitmap as pixel memory, so the picture is never
 * copied. PlainRows does all the checking and returns the row layout; PutTopRowFirst and the
 * adoption run only after it succeeds. On any failed check both overloads return false before
 * anything is touched.
 */
#include "DibRowAdoption.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "Bitmap.h"

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kPlainBitCount = 24;
constexpr uint32_t kNoCompression = 0;

// Both readers assume the caller has checked that the bytes exist, which PlainRows does by
// comparing infoSize against the 40-byte header.
uint16_t LittleEndian16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(LittleEndian16(p)) | uint32_t(LittleEndian16(p + 2)) << 16;
}

// Layout of an accepted block: the padded length of one row, the row count as a positive number,
// and whether the rows already run top-down.
struct TPlainRows {
    size_t rowBytes;
    int64_t rows;
    bool topDown;
};

// The layout of the rows when info describes a plain 24-bit bitmap of bitmap's size whose rows fit
// in bitsSize bytes.
std::optional<TPlainRows> PlainRows(const TBitmap& bitmap, const uint8_t* info, size_t infoSize,
                                    const void* bits, size_t bitsSize) {
    if (info == nullptr || bits == nullptr || infoSize < kInfoHeaderSize ||
        LittleEndian32(info) != kInfoHeaderSize) {
        return std::nullopt;
    }
    // Offsets follow the 40-byte info header: width at 4, signed height at 8, planes at 12, bit
    // count at 14, compression at 16 and colours used at 32.
    const auto width = int32_t(LittleEndian32(info + 4));
    const auto height = int32_t(LittleEndian32(info + 8));
    // Without a colour table, which the reader would check against the block.
    const bool plain = LittleEndian16(info + 12) == 1 && LittleEndian16(info + 14) == kPlainBitCount &&
                       LittleEndian32(info + 16) == kNoCompression && LittleEndian32(info + 32) == 0;
    const bool topDown = height < 0;
    // Widening to 64 bits before negating keeps the most negative 32-bit height from overflowing.
    const int64_t rows = topDown ? -int64_t(height) : int64_t(height);
    if (!plain || width <= 0 || width != bitmap.Width() || rows != bitmap.Height() ||
        bitmap.BitCount() != kPlainBitCount) {
        return std::nullopt;
    }
    // A bitmap's rows are padded like a device-independent bitmap's.
    const auto rowBytes = size_t(DibRowBytes(width, kPlainBitCount));
    // Dividing instead of multiplying rowBytes by rows cannot overflow; a block longer than the
    // rows is accepted, and its tail is left unused.
    if (bitsSize / rowBytes < size_t(rows)) {
        return std::nullopt;
    }
    return TPlainRows{rowBytes, rows, topDown};
}

void PutTopRowFirst(uint8_t* data, const TPlainRows& layout) {
    if (layout.topDown) {
        return;
    }
    const auto spare = std::make_unique_for_overwrite<uint8_t[]>(layout.rowBytes);
    // Swaps rows from both ends toward the middle through one spare row. For 5 rows it swaps 0
    // with 4 and 1 with 3, and row 2 stays; with 0 or 1 rows the loop never runs.
    for (int64_t top = 0, bottom = layout.rows - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = data + size_t(top) * layout.rowBytes;
        uint8_t* lower = data + size_t(bottom) * layout.rowBytes;
        std::copy_n(upper, layout.rowBytes, spare.get());
        std::copy_n(lower, layout.rowBytes, upper);
        std::copy_n(spare.get(), layout.rowBytes, lower);
    }
}

}  // namespace

bool AdoptDibRows(TBitmap& bitmap, TGlobalHandle& bits, const uint8_t* info, size_t infoSize) {
    const std::optional<TPlainRows> layout = PlainRows(bitmap, info, infoSize, bits.Get(), bits.Size());
    if (!layout) {
        return false;
    }
    PutTopRowFirst(bits.Data(), *layout);
    // Counts only the rows, so any bytes the block holds past them are left out of the adopted
    // size.
    const size_t size = layout->rowBytes * size_t(layout->rows);
    // Release hands the block's ownership to the pixel memory, so the handle no longer frees it.
    bitmap.AdoptPixels(TPixelMemory::Adopt(bits.Release(), global_memory::kHeaderBytes, size), bitmap.Width(),
                       int(layout->rows));
    return true;
}

bool AdoptDibRows(TBitmap& bitmap, TPixelMemory& bits, const uint8_t* info, size_t infoSize) {
    const std::optional<TPlainRows> layout = PlainRows(bitmap, info, infoSize, bits.Data(), bits.Size());
    if (!layout) {
        return false;
    }
    PutTopRowFirst(bits.Data(), *layout);
    // The pixel memory itself is moved into the bitmap, so bits is left moved-from.
    bitmap.AdoptPixels(std::move(bits), bitmap.Width(), int(layout->rows));
    return true;
}
