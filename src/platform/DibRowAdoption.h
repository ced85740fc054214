#pragma once

#include <cstddef>
#include <cstdint>

#include "GlobalMemory.h"

class TBitmap;
class TPixelMemory;

// Makes the block of pixel rows of a plain 24-bit device-independent bitmap (a 40-byte info header,
// no compression, no colour table, rows bottom-up or top-down) the pixel memory of a 24-bit bitmap of the
// same size: the rows are put in top-down order in place, in one pass, and bitmap takes the block over, so
// that no second picture is ever held. False, with bits and bitmap untouched, for any other bitmap:
// SetDIBits takes those.
bool AdoptDibRows(TBitmap& bitmap, TGlobalHandle& bits, const uint8_t* info, size_t infoSize);
// The same for rows held in pixel memory of any kind (a shared mapping, say).
bool AdoptDibRows(TBitmap& bitmap, TPixelMemory& bits, const uint8_t* info, size_t infoSize);
