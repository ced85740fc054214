#pragma once

#include "Bitmap.h"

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
