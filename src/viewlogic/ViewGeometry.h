#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Mapping between display pixels (the zoomed view) and picture pixels.

// One zoom step changes the exponent by this much, i.e. the scale by a factor of sqrt(2).
constexpr float kZoomStep = 0.5f;
// Qt widgets cannot be larger than this on a side (QWIDGETSIZE_MAX).
constexpr int64_t kMaxDisplayExtent = (int64_t(1) << 24) - 1;
// Below this scale every picture shows as 0 x 0; it keeps display -> picture quotients finite.
constexpr double kMinDisplayScale = 1.0 / double(int64_t(1) << 32);
// Picture coordinates, grid offsets and cell sizes stay within +-this, so grid sums cannot overflow.
constexpr int kMaxGridCoordinate = 1 << 28;

struct TDisplaySize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TDisplaySize&, const TDisplaySize&) = default;
};

// Half-open rectangle in display pixels, wide enough for coordinates far outside the view.
struct TDisplayRect {
    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Right = 0;
    int64_t Bottom = 0;
    bool IsEmpty() const { return Left >= Right || Top >= Bottom; }
    friend bool operator==(const TDisplayRect&, const TDisplayRect&) = default;
};

// Scale 2^zoomExp, in double precision from the single-precision exponent.
double DisplayScale(float zoomExp);

// trunc(v / s), held within +-kMaxGridCoordinate.
int DisplayToPicture(int v, double s);
// trunc(p * s).
int64_t PictureToDisplay(int64_t p, double s);

// Size of the display picture of a width x height picture at scale s, or nothing when the scale or
// the result is beyond what the view can show.
std::optional<TDisplaySize> DisplaySizeAt(int width, int height, double s);

// The pixels an inverting pen touches when it draws the outline from (x, y) through (x + w, y),
// (x + w, y + h), (x, y + h) back to (x, y), each line without its end point: four one-pixel-thick
// rectangles (some may be empty). Inverting all four twice restores the picture.
std::array<TDisplayRect, 4> OutlineSegments(int64_t x, int64_t y, int64_t w, int64_t h);

TDisplayRect Intersect(const TDisplayRect& a, const TDisplayRect& b);

// Whether a width x height picture can be shown at the exponent zoomExp; the zoom commands are
// offered only toward exponents where it can, so every step taken can be taken back.
bool ZoomReachable(float zoomExp, int width, int height);

// The scroll position along one axis that keeps the picture point at the middle of the view in the
// middle when the scale changes: scroll and viewExtent are the view's before, displayExtent the
// display picture's size before (the middle of its visible part counts when it is smaller than the
// view); the result is clamped to the scroll range of the new display and view extents.
int64_t ScrollKeepingCentre(int64_t scroll, int viewExtent, int64_t displayExtent, double oldScale,
                            double newScale, int64_t newDisplayExtent, int newViewExtent);

// zoomExp, or the nearest exponent in steps of kZoomStep at which a width x height picture can be
// shown (toward smaller scales when the picture is too large).
float ShowableZoomExp(float zoomExp, int width, int height);

// The scroll position along one axis that keeps the picture point under the pointer (at
// pointInView of a view scrolled to scroll) under it when the scale changes, clamped to the scroll
// range of the new display and view extents.
int64_t ScrollKeepingPoint(int64_t scroll, int pointInView, double oldScale, double newScale,
                           int64_t newDisplayExtent, int newViewExtent);

// The largest exponent in steps of kZoomStep at which the whole of a width x height picture fits a
// view of viewWidth x viewHeight, however far below scale 1 that is; at most the largest exponent
// at which it can be shown. An empty picture or view leaves zoomExp as it is.
float FitZoomExp(float zoomExp, int width, int height, int viewWidth, int viewHeight);

// The zoom as a percentage for the user: whole percents from 10 % up ("141%", "100%"), two
// significant digits below ("8.8%", "0.39%").
std::string ZoomPercentText(float zoomExp);
