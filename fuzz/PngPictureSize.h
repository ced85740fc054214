#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "PngChunkNames.h"

// Under libFuzzer the PNG fuzzers skip pictures near the reader's limit of 2^28 pixels: pictures
// commit memory only for the rows their data delivers, but whitening one that ends early takes a
// gigabyte and seconds. The unit tests and tests/crashers cover the limit itself; replayed
// without libFuzzer, every input goes to the reader.
inline bool SkipHugePng(const uint8_t* data, size_t size) {
#ifdef TESSARD_LIBFUZZER
    constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 26;
    constexpr size_t kNameAndSize = 4 + 8;
    const auto bigEndian32 = [&](size_t at) {
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
               data[at + 3];
    };
    // Any IHDR in the data counts, a side of 0 as 1, since a picture 0 pixels wide still has its
    // rows decoded.
    for (size_t at = 0; at + kNameAndSize <= size; ++at) {
        if (bigEndian32(at) != kChunkIHDR) {
            continue;
        }
        const uint64_t width = std::max<uint32_t>(bigEndian32(at + 4), 1);
        const uint64_t height = std::max<uint32_t>(bigEndian32(at + 8), 1);
        if (width * height > kMaxFuzzPixels) {
            return true;
        }
    }
#else
    (void)data;
    (void)size;
#endif
    return false;
}
