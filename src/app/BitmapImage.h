#pragma once

#include <QImage>
#include <QRgb>
#include <array>
#include <cstdint>

#include "Bitmap.h"
#include "Picture.h"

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

// The picture as a 32-bit image: Format_ARGB32 with its alpha when it has transparency (an alpha
// plane or a transparent colour), else Format_RGB32.
QImage PictureToQImage(const TPicture& picture);
// An image of any format as a picture of 24-bit pixels, with an alpha plane when some pixel of the
// image is not opaque. Colours are taken as they are before any blending with alpha.
TPicture QImageToPicture(const QImage& image);
