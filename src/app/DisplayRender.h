#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <array>
#include <vector>

#include "SheetGrid.h"
#include "ViewGeometry.h"

class TPicture;

// Transparent pixels are shown over a checkerboard of two light greys whose squares are this many
// display pixels wide, fixed to the display picture whatever the zoom: light where
// (u / kCheckerSquare + v / kCheckerSquare) is even at display pixel (u, v). A pixel of opacity a
// (255 opaque) shows each channel as (colour * a + grey * (255 - a)) / 255, rounded to nearest.
constexpr int kCheckerSquare = 8;
constexpr QRgb kCheckerLight = 0xFFEEEEEEu;
constexpr QRgb kCheckerDark = 0xFFCCCCCCu;

// The sheet grid's lines alternate dark and light in dashes this many display pixels long, so that
// they show on light and dark pictures alike.
constexpr int kGridDash = 4;
constexpr QRgb kGridDark = 0xFF000000u;
constexpr QRgb kGridLight = 0xFFFFFFFFu;

// A selection outline in display pixels, drawn by inversion (see OutlineSegments).
struct TOutline {
    int64_t X = 0;
    int64_t Y = 0;
    int64_t W = 0;
    int64_t H = 0;
    friend bool operator==(const TOutline&, const TOutline&) = default;
};

// Over the grid's lines an inverted outline would look like one of them: the outline is then painted
// in a colour of its own, two pixels wide (its own pixels and the ring just inside them).
constexpr QRgb kSelectionColour = 0xFF1E90FFu;

// The pixels of region of the display picture: picture pixel (trunc(u / s), trunc(v / s)) at display
// pixel (u, v), blended by its opacity over the checkerboard, then the lines of grid (when given and
// shown at this scale, see GridOverlay.h), dark where ((u + v) / kGridDash) is even, then every
// outline inverted in turn (painted as PaintOutline does while the grid's lines are shown). Only the
// region is converted, so the cost follows the region's size, not the zoomed picture's.
QImage RenderDisplayRegion(const TPicture& picture, double scale, const QRect& region,
                           const std::vector<TOutline>& outlines, const TSheetLayout* grid = nullptr);

// The pixels PaintOutline paints: OutlineSegments of the outline and of the ring inside it.
std::array<TDisplayRect, 8> PaintedOutlineSegments(const TOutline& outline);

// Paints the pixels of PaintedOutlineSegments in kSelectionColour (image shows the display region at origin).
void PaintOutline(QImage& image, const QPoint& origin, const TOutline& outline);

// Inverts the pixels of image (which shows the display region at origin) that outline's lines touch.
void InvertOutline(QImage& image, const QPoint& origin, const TOutline& outline);
