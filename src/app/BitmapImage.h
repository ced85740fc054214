#pragma once

#include <QImage>
#include <QRgb>
#include <array>
#include <cstdint>

#include "Bitmap.h"

// Colours of the raw pixels of one bitmap as Qt colours, palette resolved.
class TPixelColors {
public:
    explicit TPixelColors(const TBitmap& bitmap);
    QRgb At(const uint8_t* row, int x) const;

private:
    static constexpr int kMaxPaletteSize = 256;
    TPixelFormat format_;
    int bits_;
    bool palette_;
    std::array<QRgb, kMaxPaletteSize> paletteColors_{};
};

QRgb ColorToQRgb(TColor color);

// The whole bitmap as a 32-bit image (Format_RGB32).
QImage BitmapToQImage(const TBitmap& bitmap);
// An image of any format into bitmap as 24-bit pixels (alpha dropped).
void QImageToBitmap(const QImage& image, TBitmap& bitmap);
