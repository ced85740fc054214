/*
 * Implements the bitmap's drawing operations on one clipping and copying routine. DrawAt and
 * StretchDraw both reduce to the four-argument CopyRect. CopyRect intersects the target rectangle
 * with this bitmap and a clip rectangle, then either copies pixel for pixel or scales by nearest
 * pixel. Pixels cross formats through a TPixelTranslator built from both bitmaps' formats and
 * palettes. FillRect turns its colour into one raw value and repeats it. Every operation ends with
 * Changed, even when nothing was drawn.
 */
#include <algorithm>
#include <vector>

#include "Bitmap.h"
#include "NearestColor.h"
#include "PixelAccess.h"
#include "PixelTranslator.h"

namespace {

// A half-open range of coordinates; 64-bit so that sums of extreme rectangle values cannot overflow.
struct TSpan {
    int64_t Begin;
    int64_t End;
    // An end at or before the begin, as the intersection of two disjoint spans gives, holds no
    // coordinate.
    bool Empty() const { return End <= Begin; }
};

// Overlap of two spans: [2,10) and [5,20) give [5,10), and disjoint spans give an empty span.
TSpan Intersect(TSpan a, TSpan b) { return TSpan{std::max(a.Begin, b.Begin), std::min(a.End, b.End)}; }

// Source coordinate feeding each target coordinate of a clipped target span under nearest-pixel
// scaling from sourceLength pixels at sourceBegin to targetLength pixels at targetBegin;
// -1 where the source coordinate lies outside the source bitmap.
std::vector<int> NearestSourceMap(TSpan clipped, int64_t targetBegin, int64_t targetLength,
                                  int64_t sourceBegin, int64_t sourceLength, int64_t sourceLimit) {
    std::vector<int> map;
    map.reserve(size_t(clipped.End - clipped.Begin));
    for (int64_t t = clipped.Begin; t < clipped.End; ++t) {
        // Integer division does the nearest-pixel choice: 4 source pixels over 8 target pixels
        // give offsets 0,0,1,1,2,2,3,3. The clipped span lies inside the target span, so t -
        // targetBegin is never negative and the result only grows with t.
        const int64_t s = sourceBegin + (t - targetBegin) * sourceLength / targetLength;
        map.push_back(s >= 0 && s < sourceLimit ? int(s) : -1);
    }
    return map;
}

}  // namespace

// The source rectangle is cut at this bitmap's right and bottom edges, so dest and sourceRect keep
// equal sizes and CopyRect copies pixel for pixel; a negative x or y is clipped there.
void TBitmap::DrawAt(int x, int y, const TBitmap& source) {
    const int64_t right = std::min<int64_t>(int64_t(x) + source.Width(), width_);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + source.Height(), height_);
    const TRect sourceRect = Rect(0, 0, int(right - x), int(bottom - y));
    CopyRect(Rect(x, y, int(right), int(bottom)), source, sourceRect);
}

// When dest has the source's size this is a plain copy; otherwise CopyRect scales.
void TBitmap::StretchDraw(const TRect& dest, const TBitmap& source) {
    CopyRect(dest, source, Rect(0, 0, source.Width(), source.Height()));
}

void TBitmap::CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect) {
    CopyRect(dest, source, sourceRect, Rect(0, 0, width_, height_));
}

void TBitmap::CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect, const TRect& clip) {
    // Drawing a bitmap onto itself reads from a copy, so overlapping areas read pixels that this
    // call has not yet overwritten.
    if (&source == this) {
        const TBitmap copy(source);
        CopyRect(dest, copy, sourceRect, clip);
        return;
    }
    const int64_t targetWidth = int64_t(dest.Right) - dest.Left;
    const int64_t targetHeight = int64_t(dest.Bottom) - dest.Top;
    const int64_t sourceWidth = int64_t(sourceRect.Right) - sourceRect.Left;
    const int64_t sourceHeight = int64_t(sourceRect.Bottom) - sourceRect.Top;
    // columns and rows are the target coordinates that may be written: inside dest, inside this
    // bitmap and inside clip.
    const TSpan columns = Intersect(Intersect(TSpan{dest.Left, dest.Left + targetWidth}, TSpan{0, width_}),
                                    TSpan{clip.Left, clip.Right});
    const TSpan rows = Intersect(Intersect(TSpan{dest.Top, dest.Top + targetHeight}, TSpan{0, height_}),
                                 TSpan{clip.Top, clip.Bottom});
    if (targetWidth <= 0 || targetHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0 || columns.Empty() ||
        rows.Empty() || source.Empty()) {
        Changed();
        return;
    }
    TPixelTranslator translate(source.format_, source.palette_, format_, palette_);
    const int sourceBits = source.BitCount();
    const int targetBits = BitCount();
    if (targetWidth == sourceWidth && targetHeight == sourceHeight) {
        // Pixel for pixel: clip the source span and the target span against each other.
        const int64_t dx = dest.Left - int64_t(sourceRect.Left);
        const int64_t dy = dest.Top - int64_t(sourceRect.Top);
        // Example: dest.Left 10, sourceRect columns 0 to 20, this bitmap 25 wide. columns is
        // [10,25) and dx is 10, so the source columns [0,20) are cut to [0,15) and 15 pixels go
        // from source column 0 to target column 10.
        const TSpan sourceColumns = Intersect(
            TSpan{std::max<int64_t>(sourceRect.Left, 0), std::min<int64_t>(sourceRect.Right, source.width_)},
            TSpan{columns.Begin - dx, columns.End - dx});
        const TSpan sourceRows = Intersect(
            TSpan{std::max<int64_t>(sourceRect.Top, 0), std::min<int64_t>(sourceRect.Bottom, source.height_)},
            TSpan{rows.Begin - dy, rows.End - dy});
        if (!sourceColumns.Empty() && !sourceRows.Empty()) {
            const int count = int(sourceColumns.End - sourceColumns.Begin);
            for (int64_t sy = sourceRows.Begin; sy < sourceRows.End; ++sy) {
                translate.Translate(source.ScanLine(int(sy)), sourceBits, int(sourceColumns.Begin),
                                    ScanLine(int(sy + dy)), targetBits, int(sourceColumns.Begin + dx), count);
            }
        }
        Changed();
        return;
    }
    const std::vector<int> sourceX =
        NearestSourceMap(columns, dest.Left, targetWidth, sourceRect.Left, sourceWidth, source.width_);
    const std::vector<int> sourceY =
        NearestSourceMap(rows, dest.Top, targetHeight, sourceRect.Top, sourceHeight, source.height_);
    // The map only grows, so the columns fed from inside the source are one run.
    const auto inside = [](int s) { return s >= 0; };
    const auto firstInside = std::find_if(sourceX.begin(), sourceX.end(), inside);
    const auto endInside = std::find_if_not(firstInside, sourceX.end(), inside);
    const int insideLeft = int(columns.Begin + (firstInside - sourceX.begin()));
    const int insideCount = int(endInside - firstInside);
    // Target rows or columns fed from outside the source keep their pixels; when no column is fed
    // at all, nothing is written.
    for (size_t row = 0; row < sourceY.size() && insideCount > 0; ++row) {
        if (sourceY[row] < 0) {
            continue;
        }
        uint8_t* to = ScanLine(int(rows.Begin + int64_t(row)));
        if (row > 0 && sourceY[row] == sourceY[row - 1]) {
            // A repeated source row repeats the row just made.
            CopyRawSpan(to, insideLeft, ScanLine(int(rows.Begin + int64_t(row) - 1)), insideLeft, insideCount,
                        targetBits);
            continue;
        }
        // firstInside points at the source column of each target pixel from insideLeft on, one
        // entry per pixel.
        translate.TranslateMapped(source.ScanLine(sourceY[row]), sourceBits, &*firstInside, to, targetBits,
                                  insideLeft, insideCount);
    }
    Changed();
}

void TBitmap::FillRect(const TRect& rect, TColor color) {
    const TSpan columns = Intersect(TSpan{rect.Left, rect.Right}, TSpan{0, width_});
    const TSpan rows = Intersect(TSpan{rect.Top, rect.Bottom}, TSpan{0, height_});
    if (!columns.Empty() && !rows.Empty()) {
        // The colour is converted once before the loop: to the nearest palette index for palette
        // formats, otherwise to the format's packed value.
        const uint32_t raw = IsPaletteFormat(format_) ? uint32_t(NearestPaletteIndex(palette_, color))
                                                      : ColorToDirectRaw(format_, color);
        for (int64_t y = rows.Begin; y < rows.End; ++y) {
            FillRawSpan(ScanLine(int(y)), BitCount(), int(columns.Begin), int(columns.End - columns.Begin),
                        raw);
        }
    }
    Changed();
}
