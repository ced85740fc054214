/*
 * Converts between the program's bitmaps and pictures and Qt images. TPixelColors resolves a
 * bitmap's palette once, so each raw pixel becomes a QRgb without further lookups. BitmapToQImage
 * and PictureToQImage read rows through it, and PictureToQImage adds opacity from the alpha plane
 * or from the transparent colour. The reverse functions write 24-bit pixels stored blue, green,
 * red. When the image has an alpha channel, QImageToPicture also fills an alpha plane.
 */
#include "BitmapImage.h"

#include "AlphaPlane.h"
#include "PixelAccess.h"

namespace {

// The byte stride of one pixel, in a 24-bit bitmap row and in a Format_RGB888 row alike.
constexpr int kBytesPer24BitPixel = 3;

}  // namespace

// Always fully opaque: only the three channels are taken.
QRgb ColorToQRgb(TColor color) { return qRgb(GetRValue(color), GetGValue(color), GetBValue(color)); }

// For palette formats all 256 entries are resolved up front, so At is a single table read per
// pixel. Other formats leave the table zeroed and unused.
TPixelColors::TPixelColors(const TBitmap& bitmap)
    : format_(bitmap.PixelFormat()), bits_(bitmap.BitCount()), palette_(IsPaletteFormat(format_)) {
    if (palette_) {
        const TPaletteEntries& palette = bitmap.Palette();
        for (int i = 0; i < kMaxPaletteSize; ++i) {
            paletteColors_[size_t(i)] = ColorToQRgb(PaletteRawToColor(palette, uint32_t(i)));
        }
    }
}

QRgb TPixelColors::At(const uint8_t* row, int x) const {
    const uint32_t raw = GetRawPixel(row, bits_, x);
    if (palette_) {
        return paletteColors_[raw];
    }
    // Pixels of 24 or more bits are taken as QRgb's 0xRRGGBB with alpha forced to opaque, e.g. raw
    // 0x00123456 becomes 0xFF123456. Narrower direct formats go through DirectRawToColor.
    if (bits_ >= 24) {
        return 0xFF000000u | (raw & 0x00FFFFFFu);
    }
    return ColorToQRgb(DirectRawToColor(format_, raw));
}

QImage BitmapToQImage(const TBitmap& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    const TPixelColors colors(bitmap);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* source = bitmap.ScanLine(y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) {
            target[x] = colors.At(source, x);
        }
    }
    return image;
}

void QImageToBitmap(const QImage& image, TBitmap& bitmap) {
    // Format_RGB888 rows hold red, green, blue, so the byte order is reversed for the bitmap
    // below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    TBitmap result(rgb.width(), rgb.height(), pf24bit);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* source = rgb.constScanLine(y);
        uint8_t* target = result.ScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const uchar* pixel = source + x * kBytesPer24BitPixel;
            // Bitmap rows hold blue, green, red.
            target[x * kBytesPer24BitPixel] = pixel[2];
            target[x * kBytesPer24BitPixel + 1] = pixel[1];
            target[x * kBytesPer24BitPixel + 2] = pixel[0];
        }
    }
    // The result is built apart and then assigned, so bitmap takes the image's size whatever it
    // held before.
    bitmap = result;
}

QImage PictureToQImage(const TPicture& picture) {
    QImage image = BitmapToQImage(picture.Pixels());
    // Without transparency the RGB32 image is returned as it is.
    if (!picture.HasTransparency()) {
        return image;
    }
    // The plane made from the transparent colour is held in a local, so the reference below stays
    // valid when that plane is the one chosen.
    const TBitmap colourAlpha = picture.TransparentColorAsAlpha();
    const TBitmap& alpha = picture.HasAlpha() ? picture.Alpha() : colourAlpha;
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* plane = alpha.ScanLine(y);
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The colour channels stay as read. Only alpha is replaced, taken from the plane
            // through OpacityOf.
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), OpacityOf(plane[x]));
        }
    }
    return image;
}

TPicture QImageToPicture(const QImage& image) {
    TBitmap pixels;
    if (!image.hasAlphaChannel()) {
        QImageToBitmap(image, pixels);
        return TPicture(std::move(pixels));
    }
    // Non-premultiplied, so that the colours come out as they were given.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    pixels = TBitmap(argb.width(), argb.height(), pf24bit);
    // The plane starts opaque. Each pixel then gets the value PlaneValueOf makes of its alpha.
    TBitmap alpha = NewAlphaPlane(argb.width(), argb.height(), kAlphaOpaque);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uint8_t* target = pixels.ScanLine(y);
        uint8_t* plane = alpha.ScanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            uint8_t* pixel = target + x * kBytesPer24BitPixel;
            pixel[0] = uint8_t(qBlue(source[x]));
            pixel[1] = uint8_t(qGreen(source[x]));
            pixel[2] = uint8_t(qRed(source[x]));
            plane[x] = PlaneValueOf(uint8_t(qAlpha(source[x])));
        }
    }
    return TPicture(std::move(pixels), std::move(alpha));
}
