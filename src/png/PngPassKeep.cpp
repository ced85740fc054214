/*
 * Copies into a fresh zero-filled pixel buffer only the pixels of the first decodedRows Adam7 pass
 * rows, walking the passes in order and skipping those with no pixels, then gives that buffer to
 * the bitmap in place of its old pixels.
 */
#include "PngPassKeep.h"

#include <algorithm>
#include <cstring>

#include "Bitmap.h"
#include "PixelMemory.h"
#include "PngPlace.h"

void KeepPassRowsZeroRest(TBitmap& target, int64_t decodedRows) {
    const int width = target.Width();
    const int height = target.Height();
    if (width == 0 || height == 0) {
        return;
    }
    constexpr int kBitsPerByte = 8;
    // Pixels are whole bytes here, so a BitCount of 24 copies 3 bytes per pixel.
    const size_t pixelBytes = size_t(target.BitCount() / kBitsPerByte);
    TPixelMemory zeroed(size_t(target.RowBytes()) * size_t(height));
    const uint8_t* top = target.ScanLine(0);
    for (int pass = 0; pass < kAdam7PassCount && decodedRows > 0; ++pass) {
        if (Adam7PassSkipped(pass, width, height)) {
            continue;
        }
        const TAdam7Pass& geometry = kAdam7Passes[size_t(pass)];
        // Each pass takes as many decoded rows as it has, the last one possibly fewer: with height
        // 10, pass 0 has (10 + 7) / 8 = 2 rows, so decodedRows 3 keeps both and leaves 1 for the
        // next pass with pixels.
        const int rows = int(std::min<int64_t>(decodedRows, Adam7PassRows(pass, height)));
        decodedRows -= rows;
        for (int row = 0; row < rows; ++row) {
            const uint8_t* from = target.ScanLine(geometry.FirstRow + row * geometry.RowStep);
            uint8_t* to = zeroed.Data() + (from - top);
            for (int x = geometry.FirstColumn; x < width; x += geometry.ColumnStep) {
                std::memcpy(to + size_t(x) * pixelBytes, from + size_t(x) * pixelBytes, pixelBytes);
            }
        }
    }
    target.AdoptPixels(std::move(zeroed), width, height);
}
