#include "AlphaPlane.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kGreyLevels = 256;

const TPaletteEntries& GreyRamp() {
    // Built once, on first use, and shared by every plane.
    static const TPaletteEntries ramp = [] {
        TPaletteEntries entries;
        for (int level = 0; level < kGreyLevels; ++level) {
            entries.push_back(TRGBQuad{uint8_t(level), uint8_t(level), uint8_t(level), 0});
        }
        return entries;
    }();
    return ramp;
}

}  // namespace

TBitmap NewAlphaPlane(int width, int height, uint8_t value) {
    TBitmap plane(0, 0, pf8bit);
    plane.SetPalette(GreyRamp());
    plane.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        // pf8bit holds one byte per pixel, so width bytes fill a row.
        std::memset(plane.ScanLine(y), value, size_t(width));
    }
    return plane;
}

bool IsAlphaPlaneOf(const TBitmap& plane, int width, int height) {
    // Only format and size are checked; the palette is not.
    return plane.PixelFormat() == pf8bit && plane.Width() == width && plane.Height() == height;
}

bool HasTransparentPixel(const TBitmap& plane) {
    for (int y = 0; y < plane.Height(); ++y) {
        const uint8_t* row = plane.ScanLine(y);
        // Any value other than 0 counts, even a nearly opaque 1.
        if (std::any_of(row, row + plane.Width(), [](uint8_t value) { return value != kAlphaOpaque; })) {
            return true;
        }
    }
    return false;
}
