/*
 * Copies the rows of a plain 24-bit device-independent bitmap into a matching bitmap one row at a
 * time. Behind the copy it tells the system to drop the whole pages of the source that have
 * already been read, so the two pictures are never both fully resident. The checks on the header
 * match those made before adopting rows, and a failed check returns false before any row is moved.
 */
#include "DibRowMove.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "Bitmap.h"

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kPlainBitCount = 24;
constexpr uint32_t kNoCompression = 0;
constexpr size_t kBytesPerPixel = 3;
constexpr size_t kRowAlignment = 4;
// Pages are given back in runs of this many bytes, so that few system calls serve many rows.
constexpr uintptr_t kReleaseRun = uintptr_t(1) << 20;

uint16_t LittleEndian16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(LittleEndian16(p)) | uint32_t(LittleEndian16(p + 2)) << 16;
}

}  // namespace

bool MoveDibRows(TBitmap& bitmap, uint8_t* bits, size_t bitsSize, const uint8_t* info, size_t infoSize) {
    if (info == nullptr || bits == nullptr || infoSize < kInfoHeaderSize ||
        LittleEndian32(info) != kInfoHeaderSize) {
        return false;
    }
    const auto width = int32_t(LittleEndian32(info + 4));
    const auto height = int32_t(LittleEndian32(info + 8));
    const bool plain = LittleEndian16(info + 12) == 1 && LittleEndian16(info + 14) == kPlainBitCount &&
                       LittleEndian32(info + 16) == kNoCompression;
    const bool topDown = height < 0;
    const int64_t rows = topDown ? -int64_t(height) : int64_t(height);
    if (!plain || width <= 0 || width != bitmap.Width() || rows != bitmap.Height() ||
        bitmap.BitCount() != kPlainBitCount) {
        return false;
    }
    const size_t pixelBytes = size_t(width) * kBytesPerPixel;
    // Rounds each row up to 4 bytes: width 3 gives 9 pixel bytes, padded to 12.
    const size_t rowBytes = (pixelBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    if (bitsSize / rowBytes < size_t(rows)) {
        return false;
    }
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    // Only whole pages inside the block are given back.
    uintptr_t released = (uintptr_t(bits) + page - 1) / page * page;
    for (int64_t i = 0; i < rows; ++i) {
        const uint8_t* source = bits + size_t(i) * rowBytes;
        std::memcpy(bitmap.ScanLine(int(topDown ? i : rows - 1 - i)), source, pixelBytes);
        // Rounding the end of the row down to a page boundary keeps pages that later rows still
        // share from being dropped.
        const uintptr_t taken = uintptr_t(source + rowBytes) / page * page;
        // Pages are dropped only once at least kReleaseRun bytes have gathered; pages read after
        // the last run are not dropped.
        if (taken >= released + kReleaseRun) {
            madvise(reinterpret_cast<void*>(released), taken - released, MADV_DONTNEED);
            released = taken;
        }
    }
    return true;
}
