#pragma once

#include <cstdint>

// Byte reordering of 8-bit colour rows, the innermost loops of decoding true-colour pictures.

// Red-green-blue pixels to blue-green-red. `rgb` and `bgr` do not overlap.
void SwapRedBlue24(const uint8_t* rgb, uint8_t* bgr, int pixels);
// The same into every other pixel of `bgr` (an interlace pass's columns), the pixels between left as
// they are.
void SwapRedBlue24EveryOther(const uint8_t* rgb, uint8_t* bgr, int pixels);
// The same into pixels `stepBytes` (at least 4) apart, for a pass whose pixels are followed by
// pixels of a pass still to come: the byte after each pixel but the last may be written over.
void SwapRedBlue24Spread(const uint8_t* rgb, uint8_t* bgr, int pixels, int stepBytes);

// Red-green-blue-alpha pixels to blue-green-red pixels and one 255 - alpha byte per pixel.
void SplitRedBlueAlpha32(const uint8_t* rgba, uint8_t* bgr, uint8_t* transparency, int pixels);
