#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Bitmap.h"
#include "Types.h"

// Raw pixel values as stored in a bitmap row: a palette index for 1, 4 and 8 bits, the
// little-endian word for 15 and 16 bits, blue | green << 8 | red << 16 for 24 bits, and the
// same plus the reserved byte << 24 for 32 bits.

constexpr bool IsPaletteFormat(TPixelFormat format) {
    return format == pf1bit || format == pf4bit || format == pf8bit;
}

// Number of palette entries a palette format can address.
constexpr int PaletteCapacity(TPixelFormat format) {
    return IsPaletteFormat(format) ? 1 << PixelFormatBits(format) : 0;
}

inline uint32_t GetRawPixel(const uint8_t* row, int bits, int x) {
    const size_t i = size_t(x);
    switch (bits) {
        case 1:
            return (row[i >> 3] >> (7 - (i & 7))) & 0x1u;
        case 4:
            return (row[i >> 1] >> ((i & 1) ? 0 : 4)) & 0xFu;
        case 8:
            return row[i];
        case 16:
            return uint32_t(row[2 * i]) | uint32_t(row[2 * i + 1]) << 8;
        case 24:
            return uint32_t(row[3 * i]) | uint32_t(row[3 * i + 1]) << 8 | uint32_t(row[3 * i + 2]) << 16;
        default:
            return uint32_t(row[4 * i]) | uint32_t(row[4 * i + 1]) << 8 | uint32_t(row[4 * i + 2]) << 16 |
                   uint32_t(row[4 * i + 3]) << 24;
    }
}

inline void SetRawPixel(uint8_t* row, int bits, int x, uint32_t value) {
    const size_t i = size_t(x);
    switch (bits) {
        case 1: {
            const uint8_t mask = uint8_t(0x80u >> (i & 7));
            row[i >> 3] = uint8_t((row[i >> 3] & ~mask) | ((value & 1u) ? mask : 0));
            return;
        }
        case 4: {
            const int shift = (i & 1) ? 0 : 4;
            row[i >> 1] = uint8_t((row[i >> 1] & ~(0xF << shift)) | ((value & 0xFu) << shift));
            return;
        }
        case 8:
            row[i] = uint8_t(value);
            return;
        case 16:
            row[2 * i] = uint8_t(value);
            row[2 * i + 1] = uint8_t(value >> 8);
            return;
        case 24:
            row[3 * i] = uint8_t(value);
            row[3 * i + 1] = uint8_t(value >> 8);
            row[3 * i + 2] = uint8_t(value >> 16);
            return;
        default:
            row[4 * i] = uint8_t(value);
            row[4 * i + 1] = uint8_t(value >> 8);
            row[4 * i + 2] = uint8_t(value >> 16);
            row[4 * i + 3] = uint8_t(value >> 24);
            return;
    }
}

// Expands a 5- or 6-bit channel to 8 bits so that full intensity stays full (31 -> 255).
constexpr uint8_t Expand5(uint32_t v) { return uint8_t((v << 3) | (v >> 2)); }
constexpr uint8_t Expand6(uint32_t v) { return uint8_t((v << 2) | (v >> 4)); }

// Colour of a raw value of a format without palette.
inline TColor DirectRawToColor(TPixelFormat format, uint32_t raw) {
    switch (format) {
        case pf15bit:
            return RGBColor(Expand5((raw >> 10) & 0x1F), Expand5((raw >> 5) & 0x1F), Expand5(raw & 0x1F));
        case pf16bit:
            return RGBColor(Expand5((raw >> 11) & 0x1F), Expand6((raw >> 5) & 0x3F), Expand5(raw & 0x1F));
        default:
            return RGBColor(uint8_t(raw >> 16), uint8_t(raw >> 8), uint8_t(raw));
    }
}

// Raw value of a colour in a format without palette (the reserved byte of 32 bits is 0).
inline uint32_t ColorToDirectRaw(TPixelFormat format, TColor color) {
    const uint32_t r = GetRValue(color);
    const uint32_t g = GetGValue(color);
    const uint32_t b = GetBValue(color);
    switch (format) {
        case pf15bit:
            return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        case pf16bit:
            return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        default:
            return r << 16 | g << 8 | b;
    }
}

inline TColor PaletteEntryColor(const TRGBQuad& entry) {
    return RGBColor(entry.Red, entry.Green, entry.Blue);
}

// Colour of a palette index; an index past the palette reads as black.
inline TColor PaletteRawToColor(const TPaletteEntries& palette, uint32_t raw) {
    return raw < palette.size() ? PaletteEntryColor(palette[raw]) : clBlack;
}

// Sets count pixels from x on to one raw value: byte-aligned pixels by memset or by doubling
// copies, so wide rows cost little per pixel.
inline void FillRawSpan(uint8_t* row, int bits, int x, int count, uint32_t raw) {
    if (count <= 0) {
        return;
    }
    if (bits < 8) {
        const int perByte = 8 / bits;
        int i = 0;
        for (; i < count && (x + i) % perByte != 0; ++i) {
            SetRawPixel(row, bits, x + i, raw);
        }
        const int wholeBytes = (count - i) / perByte;
        const uint8_t pattern = bits == 1 ? ((raw & 1) ? 0xFF : 0x00) : uint8_t((raw & 0xF) * 0x11);
        std::memset(row + size_t(x + i) / size_t(perByte), pattern, size_t(wholeBytes));
        for (i += wholeBytes * perByte; i < count; ++i) {
            SetRawPixel(row, bits, x + i, raw);
        }
        return;
    }
    if (bits == 8) {
        std::memset(row + x, int(raw & 0xFF), size_t(count));
        return;
    }
    const size_t pixelBytes = size_t(bits / 8);
    uint8_t* start = row + size_t(x) * pixelBytes;
    const size_t total = size_t(count) * pixelBytes;
    SetRawPixel(start, bits, 0, raw);
    for (size_t done = pixelBytes; done < total;) {
        const size_t part = std::min(done, total - done);
        std::memcpy(start + done, start, part);
        done += part;
    }
}

// Copies count pixels of the same layout; whole bytes are copied at once.
inline void CopyRawSpan(uint8_t* target, int targetX, const uint8_t* source, int sourceX, int count,
                        int bits) {
    if (count <= 0) {
        return;
    }
    if (bits % 8 == 0) {
        const size_t bytes = size_t(bits / 8);
        std::memmove(target + size_t(targetX) * bytes, source + size_t(sourceX) * bytes,
                     size_t(count) * bytes);
        return;
    }
    for (int i = 0; i < count; ++i) {
        SetRawPixel(target, bits, targetX + i, GetRawPixel(source, bits, sourceX + i));
    }
}
