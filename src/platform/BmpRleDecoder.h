#pragma once

#include <cstdint>
#include <vector>

class TBitmap;

// Decodes BI_RLE8 (bits 8) or BI_RLE4 (bits 4) data into a bitmap of the picture's size and
// format whose pixels start white. File rows are bottom-up unless topDown. Runs, absolute runs
// and deltas that leave their row or the picture raise EInvalidGraphic; data that ends without
// an end-of-bitmap code leaves the remaining pixels as they were.
void DecodeBmpRle(const std::vector<uint8_t>& data, int bits, bool topDown, TBitmap& bitmap);
