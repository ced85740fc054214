#pragma once

#include "Bitmap.h"

// Pictures compared and changed the way the tests of several folders need them.

// Same size and the same colour at every pixel, whatever the pixel formats.
inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.Pixel(x, y) != b.Pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

// The picture upside down, as the exchange tool's edits turn it.
inline TBitmap Flipped(const TBitmap& picture) {
    TBitmap flipped(picture.Width(), picture.Height(), pf24bit);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            flipped.SetPixel(x, picture.Height() - 1 - y, picture.Pixel(x, y));
        }
    }
    return flipped;
}
