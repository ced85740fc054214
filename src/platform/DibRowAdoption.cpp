#include "DibRowAdoption.h"

#include <algorithm>
#include <memory>

#include "Bitmap.h"

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kPlainBitCount = 24;
constexpr uint32_t kNoCompression = 0;

uint16_t LittleEndian16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(LittleEndian16(p)) | uint32_t(LittleEndian16(p + 2)) << 16;
}

}  // namespace

bool AdoptDibRows(TBitmap& bitmap, TGlobalHandle& bits, const uint8_t* info, size_t infoSize) {
    if (info == nullptr || bits.Get() == nullptr || infoSize < kInfoHeaderSize ||
        LittleEndian32(info) != kInfoHeaderSize) {
        return false;
    }
    const auto width = int32_t(LittleEndian32(info + 4));
    const auto height = int32_t(LittleEndian32(info + 8));
    // Without a colour table, which the reader would check against the block.
    const bool plain = LittleEndian16(info + 12) == 1 && LittleEndian16(info + 14) == kPlainBitCount &&
                       LittleEndian32(info + 16) == kNoCompression && LittleEndian32(info + 32) == 0;
    const bool topDown = height < 0;
    const int64_t rows = topDown ? -int64_t(height) : int64_t(height);
    if (!plain || width <= 0 || width != bitmap.Width() || rows != bitmap.Height() ||
        bitmap.BitCount() != kPlainBitCount) {
        return false;
    }
    // A bitmap's rows are padded like a device-independent bitmap's.
    const auto rowBytes = size_t(DibRowBytes(width, kPlainBitCount));
    if (bits.Size() / rowBytes < size_t(rows)) {
        return false;
    }
    uint8_t* data = bits.Data();
    if (!topDown) {
        const auto spare = std::make_unique_for_overwrite<uint8_t[]>(rowBytes);
        for (int64_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
            uint8_t* upper = data + size_t(top) * rowBytes;
            uint8_t* lower = data + size_t(bottom) * rowBytes;
            std::copy_n(upper, rowBytes, spare.get());
            std::copy_n(lower, rowBytes, upper);
            std::copy_n(spare.get(), rowBytes, lower);
        }
    }
    const size_t size = rowBytes * size_t(rows);
    bitmap.AdoptPixels(TPixelMemory::Adopt(bits.Release(), global_memory::kHeaderBytes, size), width,
                       int(rows));
    return true;
}
