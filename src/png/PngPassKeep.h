#pragma once

#include <cstdint>

class TBitmap;

// For an interlaced picture of whole-byte pixels whose decode broke off: the pixels of the first
// `decodedRows` pass rows (in pass order, passes without pixels not counted) stay, every other byte
// becomes zero, and memory is committed only for the rows those pixels lie on.
void KeepPassRowsZeroRest(TBitmap& target, int64_t decodedRows);
