#pragma once

#include <cstdint>

// Layout constants of the BMP file format shared by the reader and the writer.
namespace bmp {

constexpr uint16_t kSignature = 0x4D42;  // "BM" read as a little-endian word
constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;  // OS/2 1.x: 16-bit sizes, 3-byte colour entries
constexpr int kInfoHeaderSize = 40;
constexpr int kV2InfoHeaderSize = 52;  // info header plus RGB masks
constexpr int kV3InfoHeaderSize = 56;  // info header plus RGBA masks
constexpr int kV4HeaderSize = 108;
constexpr int kV5HeaderSize = 124;
constexpr int kMaskCount = 3;
constexpr int kMaskBytes = kMaskCount * 4;
constexpr int kMaskBytesWithAlpha = kMaskBytes + 4;
constexpr int kCoreColorEntrySize = 3;
constexpr int kColorEntrySize = 4;
constexpr int kMaxColorEntries = 256;

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

constexpr uint32_t kMask555Red = 0x7C00;
constexpr uint32_t kMask555Green = 0x03E0;
constexpr uint32_t kMask565Red = 0xF800;
constexpr uint32_t kMask565Green = 0x07E0;
constexpr uint32_t kMask5Blue = 0x001F;
constexpr uint32_t kMask888Red = 0x00FF0000;
constexpr uint32_t kMask888Green = 0x0000FF00;
constexpr uint32_t kMask888Blue = 0x000000FF;
constexpr uint32_t kMask8888Alpha = 0xFF000000;

inline uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(v >> (8 * i));
    }
}

}  // namespace bmp
