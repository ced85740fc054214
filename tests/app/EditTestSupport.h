#pragma once

// Pictures for the editing and clipboard tests, and pictures as other programs make them.

#include <QImage>

#include "AlphaPlane.h"
#include "AppTestSupport.h"
#include "PictureSeen.h"

// A picture with an alpha plane whose opacity changes from pixel to pixel, fully transparent and
// fully opaque pixels among them.
inline TPicture AlphaPicture(int width, int height) {
    TBitmap alpha = NewAlphaPlane(width, height, kAlphaOpaque);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            alpha.ScanLine(y)[x] = PlaneValueOf(uint8_t(x % 3 == 0 ? 255 : (x * 37 + y * 11) % 256));
        }
    }
    return TPicture(PatternPicture(width, height), std::move(alpha));
}

// A picture as another program makes it with Qt: every pixel its own colour, alpha when asked for.
inline QImage OtherProgramsImage(int width, int height, bool alpha) {
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgba(x * 2, y * 5, (x * y) % 256, alpha ? (x * 9 + y * 4) % 256 : 255));
        }
    }
    return image;
}

// What a viewer sees of an image's pixel.
inline TSeen SeenIn(const QImage& image, int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return {RGBColor(uint8_t(qRed(pixel)), uint8_t(qGreen(pixel)), uint8_t(qBlue(pixel))), qAlpha(pixel)};
}
