#pragma once

#include <cstddef>
#include <cstdint>

class TBitmap;

// Stand-in for the system's transfer of device-independent bits into a bitmap: decodes the bitmap
// held in info (header, bit-field masks, colour table) and bits (pixel rows) with the BMP reader and
// draws it into bitmap, converted to bitmap's pixel format. The data are not trusted: when they are
// damaged, unknown or of another size than bitmap, nothing is transferred and bitmap is unchanged.
// Returns the number of scan lines transferred. alpha, when given, receives the alpha plane of a
// bitmap whose bit fields include an alpha mask (empty for any other) when lines were transferred;
// unlike in a file, alpha 0 in every pixel is taken as it stands: a wholly transparent picture.
int SetDIBits(TBitmap& bitmap, const uint8_t* bits, size_t bitsSize, const uint8_t* info, size_t infoSize,
              TBitmap* alpha = nullptr);
