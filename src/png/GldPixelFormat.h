#pragma once

#include "Bitmap.h"

// Bitmap pixel format of a bit count (1, 4, 8, 15, 16, 32; anything else 24 bits).
TPixelFormat RAVPixelFormat(int bits);
// Bit count of a pixel format; device-dependent counts as 24, custom as 15.
int RAVBitCount(TPixelFormat format);
