#include "DisplayRender.h"

#include <algorithm>
#include <cstring>

#include "Bitmap.h"
#include "BitmapImage.h"

namespace {

constexpr QRgb kInvertMask = 0x00FFFFFFu;

// Picture index shown at each display index from first on, kept inside the picture when rounding
// would step past its last pixel.
std::vector<int> PictureIndices(int first, int count, double scale, int pictureExtent) {
    std::vector<int> indices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        indices[size_t(i)] = std::clamp(DisplayToPicture(first + i, scale), 0, pictureExtent - 1);
    }
    return indices;
}

}  // namespace

QImage RenderDisplayRegion(const TBitmap& picture, double scale, const QRect& region,
                           const std::vector<TOutline>& outlines) {
    QImage image(region.size(), QImage::Format_RGB32);
    if (picture.Empty()) {
        image.fill(Qt::white);
    } else {
        const std::vector<int> columns =
            PictureIndices(region.left(), region.width(), scale, picture.Width());
        const std::vector<int> rows = PictureIndices(region.top(), region.height(), scale, picture.Height());
        const TPixelColors colors(picture);
        for (int y = 0; y < region.height(); ++y) {
            auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Zoomed in, display rows repeat picture rows: copy the row already made.
            if (y > 0 && rows[size_t(y)] == rows[size_t(y - 1)]) {
                std::memcpy(target, image.constScanLine(y - 1), size_t(region.width()) * sizeof(QRgb));
                continue;
            }
            const uint8_t* source = picture.ScanLine(rows[size_t(y)]);
            for (int x = 0; x < region.width(); ++x) {
                target[x] = x > 0 && columns[size_t(x)] == columns[size_t(x - 1)]
                                ? target[x - 1]
                                : colors.At(source, columns[size_t(x)]);
            }
        }
    }
    for (const TOutline& outline : outlines) {
        InvertOutline(image, region.topLeft(), outline);
    }
    return image;
}

void InvertOutline(QImage& image, const QPoint& origin, const TOutline& outline) {
    const TDisplayRect bounds{origin.x(), origin.y(), int64_t(origin.x()) + image.width(),
                              int64_t(origin.y()) + image.height()};
    for (const TDisplayRect& segment : OutlineSegments(outline.X, outline.Y, outline.W, outline.H)) {
        const TDisplayRect part = Intersect(segment, bounds);
        if (part.IsEmpty()) {
            continue;
        }
        for (int64_t y = part.Top; y < part.Bottom; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(int(y - origin.y())));
            for (int64_t x = part.Left; x < part.Right; ++x) {
                row[x - origin.x()] ^= kInvertMask;
            }
        }
    }
}
