#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The width x height a bitmap header at data declares (16-bit sizes in the 12-byte OS/2 header,
// 32-bit ones otherwise), or 0 when the data is too short to tell.
inline uint64_t DeclaredBmpPixels(const uint8_t* data, size_t size) {
    const auto u16 = [&](size_t at) { return uint32_t(data[at] | data[at + 1] << 8); };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    constexpr size_t kCoreHeaderSize = 12;
    if (size >= 8 && u32(0) == kCoreHeaderSize) {
        return uint64_t(u16(4)) * u16(6);
    }
    if (size < 12) {
        return 0;
    }
    return uint64_t(std::llabs(int32_t(u32(4)))) * uint64_t(std::llabs(int32_t(u32(8))));
}

// Under libFuzzer the BMP fuzzers skip pictures above a cap: a few RLE bytes may describe a huge
// white picture legally, and whitening it would only slow the fuzzer down (libspng's fuzzer limits
// the image size it accepts likewise). Replayed without libFuzzer, every input goes to the reader.
inline bool SkipHugeBmp(const uint8_t* data, size_t size) {
#ifdef TESSARD_LIBFUZZER
    constexpr uint64_t kMaxFuzzedBmpPixels = uint64_t(1) << 22;
    return DeclaredBmpPixels(data, size) > kMaxFuzzedBmpPixels;
#else
    (void)data;
    (void)size;
    return false;
#endif
}
