#pragma once

#include <cstdint>

class TBitmap;
class TStream;

// Reads a BMP file (file header and any known info header) into bitmap in its own pixel format.
// Damaged or unsupported data raises EInvalidGraphic with a message naming the cause; bitmap is
// left unchanged then.
void ReadBmp(TStream& stream, TBitmap& bitmap);

// Writes bitmap uncompressed with a 40-byte info header in its own pixel format
// (5-6-5 with BI_BITFIELDS masks, palette for 8 bits or fewer).
void WriteBmp(const TBitmap& bitmap, TStream& stream);
