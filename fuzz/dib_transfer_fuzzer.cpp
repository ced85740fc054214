// Feeds arbitrary plug-in results to the transfer of device-independent bits: it must transfer a
// picture of the expected size or nothing, never read outside the two blocks.
// Input: picture width (1 byte), height (1 byte), length of the info block (2 bytes, little-endian),
// the info block, then the pixel block (the rest).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AlphaPlane.h"
#include "Bitmap.h"
#include "DibTransfer.h"

namespace {
constexpr size_t kPrefixBytes = 4;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kPrefixBytes) {
        return 0;
    }
    const size_t infoSize = std::min<size_t>(size_t(data[2] | data[3] << 8), size - kPrefixBytes);
    // Exact-size copies, so that the sanitizers see any read past either block.
    const std::vector<uint8_t> info(data + kPrefixBytes, data + kPrefixBytes + infoSize);
    const std::vector<uint8_t> bits(data + kPrefixBytes + infoSize, data + size);
    TBitmap bitmap(data[0], data[1]);
    TBitmap alpha;
    const int lines = SetDIBits(bitmap, bits.data(), bits.size(), info.data(), info.size(), &alpha);
    if (lines != 0 && (lines != data[1] || bitmap.Width() != data[0] || bitmap.Height() != data[1])) {
        __builtin_trap();
    }
    // Alpha comes only with transferred lines, as a plane of the bitmap's size.
    if (!alpha.Empty() && (lines == 0 || !IsAlphaPlaneOf(alpha, bitmap.Width(), bitmap.Height()))) {
        __builtin_trap();
    }
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            (void)bitmap.Pixel(x, y);
        }
    }
    return 0;
}
