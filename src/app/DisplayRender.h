#pragma once

#include <QImage>
#include <QRect>
#include <vector>

#include "ViewGeometry.h"

class TBitmap;

// A selection outline in display pixels, drawn by inversion (see OutlineSegments).
struct TOutline {
    int64_t X = 0;
    int64_t Y = 0;
    int64_t W = 0;
    int64_t H = 0;
    friend bool operator==(const TOutline&, const TOutline&) = default;
};

// The pixels of region of the display picture: picture pixel (trunc(u / s), trunc(v / s)) at display
// pixel (u, v), then every outline inverted in turn. Only the region is converted, so the cost
// follows the region's size, not the zoomed picture's.
QImage RenderDisplayRegion(const TBitmap& picture, double scale, const QRect& region,
                           const std::vector<TOutline>& outlines);

// Inverts the pixels of image (which shows the display region at origin) that outline's lines touch.
void InvertOutline(QImage& image, const QPoint& origin, const TOutline& outline);
