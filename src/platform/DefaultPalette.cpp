/*
 * Builds each default palette once, on first use, and hands out references to the same tables. The
 * shared variants wrap those tables, so every caller gets one TSharedPalette per format.
 */
#include "DefaultPalette.h"

#include "PixelAccess.h"

namespace {

constexpr int kCubeLevels = 6;
// Level 5 is 5 * 51 = 255, so the cube reaches full intensity.
constexpr int kCubeStep = 51;   // 255 / (kCubeLevels - 1)
// 216 cube entries plus 40 greys fill 256.
constexpr int kGreyCount = 40;  // the entries left after the cube; none equals a cube grey

// TRGBQuad holds blue, green, red, then a reserved byte left zero.
TRGBQuad Entry(uint8_t r, uint8_t g, uint8_t b) { return TRGBQuad{b, g, r, 0}; }

TPaletteEntries MakeMonochrome() { return {Entry(0, 0, 0), Entry(255, 255, 255)}; }

TPaletteEntries MakeVga() {
    return {Entry(0, 0, 0),       Entry(128, 0, 0),   Entry(0, 128, 0),   Entry(128, 128, 0),
            Entry(0, 0, 128),     Entry(128, 0, 128), Entry(0, 128, 128), Entry(192, 192, 192),
            Entry(128, 128, 128), Entry(255, 0, 0),   Entry(0, 255, 0),   Entry(255, 255, 0),
            Entry(0, 0, 255),     Entry(255, 0, 255), Entry(0, 255, 255), Entry(255, 255, 255)};
}

// Index r * 36 + g * 6 + b for the cube levels, then greys evenly spaced between black and white.
TPaletteEntries MakeCubeAndGreys() {
    TPaletteEntries palette;
    for (int r = 0; r < kCubeLevels; ++r) {
        for (int g = 0; g < kCubeLevels; ++g) {
            for (int b = 0; b < kCubeLevels; ++b) {
                palette.push_back(
                    Entry(uint8_t(r * kCubeStep), uint8_t(g * kCubeStep), uint8_t(b * kCubeStep)));
            }
        }
    }
    for (int i = 1; i <= kGreyCount; ++i) {
        // The spacing of 255 / 41 stops short of both ends: i = 1 gives 6 and i = 40 gives 248.
        const uint8_t grey = uint8_t(i * 255 / (kGreyCount + 1));
        palette.push_back(Entry(grey, grey, grey));
    }
    return palette;
}

}  // namespace

const TPaletteEntries& DefaultPalette(TPixelFormat format) {
    // Function-local statics are built once, on the first call, and live until exit, so the
    // returned references stay valid.
    static const TPaletteEntries monochrome = MakeMonochrome();
    static const TPaletteEntries vga = MakeVga();
    static const TPaletteEntries cube = MakeCubeAndGreys();
    static const TPaletteEntries none;
    switch (format) {
        case pf1bit:
            return monochrome;
        case pf4bit:
            return vga;
        case pf8bit:
            return cube;
        // Every other format, including the direct-colour ones, gets the empty table.
        default:
            return none;
    }
}

const TSharedPalette& SharedDefaultPalette(TPixelFormat format) {
    static const TSharedPalette oneBit(DefaultPalette(pf1bit));
    static const TSharedPalette fourBits(DefaultPalette(pf4bit));
    static const TSharedPalette eightBits(DefaultPalette(pf8bit));
    static const TSharedPalette none;
    switch (format) {
        case pf1bit:
            return oneBit;
        case pf4bit:
            return fourBits;
        case pf8bit:
            return eightBits;
        default:
            return none;
    }
}
