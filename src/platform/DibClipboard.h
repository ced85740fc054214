#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TBitmap;

// Clipboard bitmaps travel as device-independent-bitmap bytes: a BMP file without its 14-byte
// file header (info header, colour table, pixel rows).
std::vector<uint8_t> BitmapToDib(const TBitmap& bitmap);

// Raises EInvalidGraphic when the bytes are not a bitmap the BMP reader accepts; bitmap is left
// unchanged then.
void DibToBitmap(const uint8_t* data, size_t size, TBitmap& bitmap);
