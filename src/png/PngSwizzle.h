#pragma once

#include <cstdint>

// Byte reordering of 8-bit colour rows, the innermost loops of decoding true-colour pictures.

// Red-green-blue pixels to blue-green-red. `rgb` and `bgr` do not overlap.
void SwapRedBlue24(const uint8_t* rgb, uint8_t* bgr, int pixels);
// The same into every other pixel of `bgr` (an interlace pass's columns), the pixels between left as
// they are.
void SwapRedBlue24EveryOther(const uint8_t* rgb, uint8_t* bgr, int pixels);

// Red-green-blue-alpha pixels to blue-green-red pixels and one 255 - alpha byte per pixel.
void SplitRedBlueAlpha32(const uint8_t* rgba, uint8_t* bgr, uint8_t* transparency, int pixels);
