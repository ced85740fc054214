#pragma once

#include <cstdint>

#include "Bitmap.h"

// A picture's alpha lives beside its pixels in an 8-bit grey bitmap of the same size whose value is
// 255 - alpha: 0 is opaque, 255 fully transparent. Only pictures with transparency carry one.
constexpr uint8_t kAlphaOpaque = 0;
constexpr uint8_t kAlphaTransparent = 255;

// A plane of the given size with every pixel set to value.
TBitmap NewAlphaPlane(int width, int height, uint8_t value);

// True when plane is an alpha plane of a picture of width x height.
bool IsAlphaPlaneOf(const TBitmap& plane, int width, int height);

// True when some pixel of the plane is not opaque.
bool HasTransparentPixel(const TBitmap& plane);

// Opacity (255 opaque) and the plane's value (255 transparent) are each other's complement.
constexpr uint8_t OpacityOf(uint8_t planeValue) { return uint8_t(255 - planeValue); }
constexpr uint8_t PlaneValueOf(uint8_t opacity) { return uint8_t(255 - opacity); }
