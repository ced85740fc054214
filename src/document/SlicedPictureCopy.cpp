/*
 * Copies a picture into preallocated bitmaps in bands of rows, tracking the next row to copy in
 * nextRow_. Resume rewinds that row after a source edit, as long as size, format, palette and
 * transparency still match.
 */
#include "SlicedPictureCopy.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// An empty bitmap of source's size, format, palette and transparency, its pixels not yet written.
TBitmap UnfilledLike(const TBitmap& source) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(source.PixelFormat());
    bitmap.SetSizeUnfilled(source.Width(), source.Height());
    bitmap.SetPalette(source.Palette());
    bitmap.SetTransparentColor(source.TransparentColor());
    bitmap.SetTransparent(source.Transparent());
    return bitmap;
}

void CopyRows(TBitmap& target, const TBitmap& source, int first, int end) {
    for (int y = first; y < end; ++y) {
        std::memcpy(target.ScanLine(y), source.ScanLine(y), size_t(source.RowBytes()));
    }
}

}  // namespace

TSlicedPictureCopy::TSlicedPictureCopy(const TPicture& source) : pixels_(UnfilledLike(source.Pixels())) {
    // alpha_ stays empty when the source has no alpha; CopyMore and Resume use its emptiness as
    // the sign of alpha.
    if (source.HasAlpha()) {
        alpha_ = UnfilledLike(source.Alpha());
    }
}

bool TSlicedPictureCopy::CopyMore(const TPicture& source, int64_t maxBytes) {
    const int64_t rowBytes = int64_t(pixels_.RowBytes()) + (alpha_.Empty() ? 0 : alpha_.RowBytes());
    // Example: 4000 pixel bytes plus 1000 alpha bytes a row and maxBytes 1048576 give 209 rows; a
    // maxBytes below one row still gives 1.
    const int64_t rows = std::max<int64_t>(1, maxBytes / std::max<int64_t>(1, rowBytes));
    const int end = int(std::min<int64_t>(pixels_.Height(), nextRow_ + rows));
    CopyRows(pixels_, source.Pixels(), nextRow_, end);
    if (!alpha_.Empty()) {
        CopyRows(alpha_, source.Alpha(), nextRow_, end);
    }
    nextRow_ = end;
    return Whole();
}

bool TSlicedPictureCopy::Resume(const TPicture& source, int firstChangedRow) {
    const TBitmap& pixels = source.Pixels();
    const bool same = pixels.Width() == pixels_.Width() && pixels.Height() == pixels_.Height() &&
                      pixels.PixelFormat() == pixels_.PixelFormat() && source.HasAlpha() == !alpha_.Empty() &&
                      pixels.TransparentColor() == pixels_.TransparentColor() &&
                      pixels.Transparent() == pixels_.Transparent() && pixels.Palette() == pixels_.Palette();
    if (same) {
        // Only rows already copied need copying again; with nextRow_ 30, a change from row 50
        // keeps 30, and a negative row gives 0.
        nextRow_ = std::clamp(firstChangedRow, 0, nextRow_);
    }
    return same;
}

// Both bitmaps are moved out, whether or not the copy is whole.
TPicture TSlicedPictureCopy::Take() { return TPicture(std::move(pixels_), std::move(alpha_)); }
