#pragma once

#include <cstddef>
#include <cstdint>

class TBitmap;

// Moves the pixel rows of a plain 24-bit device-independent bitmap (a 40-byte info header, no
// compression, rows bottom-up or top-down) into a 24-bit bitmap of the same size in one pass, and
// gives the pages of bits back to the system as their rows are taken, so that the block and the
// picture together hold little more than one picture; the moved part of bits is undefined
// afterwards. False, with nothing moved, for any other bitmap:
// SetDIBits takes those.
bool MoveDibRows(TBitmap& bitmap, uint8_t* bits, size_t bitsSize, const uint8_t* info, size_t infoSize);
