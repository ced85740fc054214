/*
 * Decides whether a rectangle of a sheet holds nothing: it has no area, its alpha plane is fully
 * transparent throughout, or every pixel matches the top-left one in colour and opacity.
 */
#include "EmptyCell.h"

#include "AlphaPlane.h"
#include "PixelAccess.h"

namespace {

bool AllTransparent(const TBitmap& alpha, const TRect& rect) {
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        const uint8_t* row = alpha.ScanLine(y);
        for (int x = rect.Left; x < rect.Right; ++x) {
            if (row[x] != kAlphaTransparent) {
                return false;
            }
        }
    }
    return true;
}

// Decodes palette indices and packed values alike, so pixels are compared as colours rather than
// as raw bits.
TColor ColorAt(const TBitmap& pixels, const uint8_t* row, int x) {
    const uint32_t raw = GetRawPixel(row, pixels.BitCount(), x);
    return IsPaletteFormat(pixels.PixelFormat()) ? PaletteRawToColor(pixels.Palette(), raw)
                                                 : DirectRawToColor(pixels.PixelFormat(), raw);
}

bool AllAlike(const TPicture& sheet, const TRect& rect) {
    const TBitmap& pixels = sheet.Pixels();
    const TColor first = ColorAt(pixels, pixels.ScanLine(rect.Top), rect.Left);
    const uint8_t firstAlpha = sheet.HasAlpha() ? sheet.Alpha().ScanLine(rect.Top)[rect.Left] : kAlphaOpaque;
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        const uint8_t* row = pixels.ScanLine(y);
        const uint8_t* alpha = sheet.HasAlpha() ? sheet.Alpha().ScanLine(y) : nullptr;
        for (int x = rect.Left; x < rect.Right; ++x) {
            if (ColorAt(pixels, row, x) != first || (alpha != nullptr && alpha[x] != firstAlpha)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool IsEmptyCell(const TPicture& sheet, const TRect& rect) {
    // Tested first because AllAlike reads the top-left pixel, which a rectangle without area does
    // not have.
    if (rect.Width() <= 0 || rect.Height() <= 0) {
        return true;
    }
    // Clear pixels of differing colours would fail AllAlike, so full transparency is tested on its
    // own.
    if (sheet.HasAlpha() && AllTransparent(sheet.Alpha(), rect)) {
        return true;
    }
    return AllAlike(sheet, rect);
}
