#pragma once

#include <cstdint>
#include <vector>

class TBitmap;

// Decodes BI_RLE8 (bits 8) or BI_RLE4 (bits 4) data into a bitmap of the picture's size and
// format whose pixels are not yet written (TBitmap::SetSizeUnfilled). File rows are bottom-up
// unless topDown. Pixels the data skips or never reaches (it may end without an end-of-bitmap
// code) become white. Runs, absolute runs and deltas that leave their row or the picture raise
// EInvalidGraphic, before any skipped rows are whitened.
void DecodeBmpRle(const std::vector<uint8_t>& data, int bits, bool topDown, TBitmap& bitmap);
