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

// The same from a bitmap held in two blocks: info (header, bit-field masks, colour table; anything
// behind the table is ignored) and bits (the pixel rows). A colour table that runs past info raises.
// alpha, when given, receives the bitmap's alpha plane as the BMP reader finds it (see BmpCodec.h).
void DibToBitmap(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize, TBitmap& bitmap,
                 TBitmap* alpha = nullptr);
