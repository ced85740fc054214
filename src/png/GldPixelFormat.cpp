/*
 * Converts in both directions between the decoders' bit counts and the bitmap's pixel-format
 * values, so codecs can work in plain bit counts.
 */
#include "GldPixelFormat.h"

namespace {
// Pixel-format values are looked at through their low 7 bits only.
constexpr int kFormatValueMask = 0x7F;
constexpr int kDefaultBits = 24;
}  // namespace

TPixelFormat RAVPixelFormat(int bits) {
    switch (bits) {
        case 1:
            return pf1bit;
        case 4:
            return pf4bit;
        case 8:
            return pf8bit;
        case 15:
            return pf15bit;
        case 16:
            return pf16bit;
        case 32:
            return pf32bit;
        default:
            // Every unlisted count, such as 0, 2 or 24, gives pf24bit.
            return pf24bit;
    }
}

int RAVBitCount(TPixelFormat format) {
    // Masking drops the value's bits above bit 6 before the comparison, so a value that differs
    // from pf8bit only in those bits still gives 8.
    switch (int(format) & kFormatValueMask) {
        case pf1bit:
            return 1;
        case pf4bit:
            return 4;
        case pf8bit:
            return 8;
        case pf15bit:
            return 15;
        case pf16bit:
            return 16;
        case pf32bit:
            return 32;
        case pfCustom:
            return 15;
        default:
            return kDefaultBits;
    }
}
