/*
 * Converts between picture and display coordinates for a zoom given as a base-2 exponent, and
 * keeps zoom and scrolling within bounds. DisplaySizeAt is the common test: a scale counts only
 * when it is finite, not below kMinDisplayScale, and the scaled picture fits kMaxDisplayExtent.
 * ShowableZoomExp, ZoomReachable and FitZoomExp all rely on that test. The scroll helpers take a
 * display point back to picture space at the old scale and forward at the new one, then clamp to
 * the scrollable range. Intermediate values use long double.
 */
#include "ViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Pixels of a line from (x0, y0) to (x1, y1), horizontal or vertical, without its end point.
TDisplayRect LineWithoutEnd(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // The pixels cover the start point and stop short of the end point in either direction. From x
    // 10 to 5 on row 3 gives {6, 3, 11, 4}: pixels 6 to 10.
    if (y0 == y1) {
        if (x1 >= x0) {
            return {x0, y0, x1, y0 + 1};
        }
        return {x1 + 1, y0, x0 + 1, y0 + 1};
    }
    if (y1 >= y0) {
        return {x0, y0, x0 + 1, y1};
    }
    return {x0, y1 + 1, x0 + 1, y0 + 1};
}

}  // namespace

double DisplayScale(float zoomExp) { return std::exp2(double(zoomExp)); }

int DisplayToPicture(int v, double s) {
    // Truncation goes toward zero: at scale 2, display -3 maps to picture -1, not -2.
    const long double p = std::trunc(static_cast<long double>(v) / static_cast<long double>(s));
    return int(std::clamp<long double>(p, -kMaxGridCoordinate, kMaxGridCoordinate));
}

int64_t PictureToDisplay(int64_t p, double s) {
    // Picture coordinates and scales are bounded (kMaxGridCoordinate, kMaxDisplayExtent), so the
    // product stays far inside 64 bits.
    return int64_t(std::trunc(static_cast<long double>(p) * static_cast<long double>(s)));
}

std::optional<TDisplaySize> DisplaySizeAt(int width, int height, double s) {
    // Refusing a scale above kMaxDisplayExtent before multiplying also bounds the products in
    // PictureToDisplay.
    if (!std::isfinite(s) || s < kMinDisplayScale || s > double(kMaxDisplayExtent)) {
        return std::nullopt;
    }
    const int64_t w = PictureToDisplay(width, s);
    const int64_t h = PictureToDisplay(height, s);
    if (w > kMaxDisplayExtent || h > kMaxDisplayExtent) {
        return std::nullopt;
    }
    return TDisplaySize{int(w), int(h)};
}

std::array<TDisplayRect, 4> OutlineSegments(int64_t x, int64_t y, int64_t w, int64_t h) {
    // The segments run clockwise from corner to corner. Each leaves out its end point, where the
    // next one starts, so each corner pixel is drawn once and the outline spans x to x + w
    // inclusive.
    return {LineWithoutEnd(x, y, x + w, y), LineWithoutEnd(x + w, y, x + w, y + h),
            LineWithoutEnd(x + w, y + h, x, y + h), LineWithoutEnd(x, y + h, x, y)};
}

TDisplayRect Intersect(const TDisplayRect& a, const TDisplayRect& b) {
    // For disjoint rectangles the result has Right below Left or Bottom below Top.
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

bool ZoomReachable(float zoomExp, int width, int height) {
    return DisplaySizeAt(width, height, DisplayScale(zoomExp)).has_value();
}

int64_t ScrollKeepingCentre(int64_t scroll, int viewExtent, int64_t displayExtent, double oldScale,
                            double newScale, int64_t newDisplayExtent, int newViewExtent) {
    // The middle of what shows: when the display is narrower than the view, the display's own
    // middle is used. Scroll 0, view 800 and display 400 give 200.
    const long double middle =
        static_cast<long double>(scroll) + std::min<int64_t>(viewExtent, displayExtent) / 2.0L;
    const long double picturePoint = middle / static_cast<long double>(oldScale);
    const long double newMiddle = picturePoint * static_cast<long double>(newScale);
    // Continuing: point 200 at old scale 1 becomes 400 at scale 2, and minus half of an 800 view
    // that is 0, then clamped.
    const int64_t wanted = int64_t(std::llround(newMiddle - newViewExtent / 2.0L));
    return std::clamp<int64_t>(wanted, 0, std::max<int64_t>(0, newDisplayExtent - newViewExtent));
}

float ShowableZoomExp(float zoomExp, int width, int height) {
    // Moves one kZoomStep at a time: up while the scale is below kMinDisplayScale, down while the
    // picture would exceed kMaxDisplayExtent.
    while (!DisplaySizeAt(width, height, DisplayScale(zoomExp))) {
        zoomExp += DisplayScale(zoomExp) < kMinDisplayScale ? kZoomStep : -kZoomStep;
    }
    return zoomExp;
}

int64_t ScrollKeepingPoint(int64_t scroll, int pointInView, double oldScale, double newScale,
                           int64_t newDisplayExtent, int newViewExtent) {
    // The picture point under the pointer stays there. Scroll 100, point 50 and old scale 1 give
    // picture 150; at scale 2 that is 300, so the scroll becomes 250.
    const long double picturePoint =
        (static_cast<long double>(scroll) + pointInView) / static_cast<long double>(oldScale);
    const int64_t wanted =
        int64_t(std::llround(picturePoint * static_cast<long double>(newScale) - pointInView));
    return std::clamp<int64_t>(wanted, 0, std::max<int64_t>(0, newDisplayExtent - newViewExtent));
}

float FitZoomExp(float zoomExp, int width, int height, int viewWidth, int viewHeight) {
    // Non-positive sizes leave the zoom as it was and keep zero out of the division and log2
    // below.
    if (width <= 0 || height <= 0 || viewWidth <= 0 || viewHeight <= 0) {
        return zoomExp;
    }
    const auto fits = [&](float exp) {
        const auto display = DisplaySizeAt(width, height, DisplayScale(exp));
        return display && display->Width <= viewWidth && display->Height <= viewHeight;
    };
    // Start from the exponent the scale would have if it fitted exactly, then step to the largest
    // exponent that fits.
    const double exact = std::log2(std::min(double(viewWidth) / width, double(viewHeight) / height));
    float exp = float(std::floor(exact / kZoomStep) * kZoomStep);
    // This loop also stops once the scale drops below kMinDisplayScale. ShowableZoomExp then
    // brings the result back to a showable scale, which may not fit the view.
    while (!fits(exp) && DisplayScale(exp) >= kMinDisplayScale) {
        exp -= kZoomStep;
    }
    while (fits(exp + kZoomStep)) {
        exp += kZoomStep;
    }
    return ShowableZoomExp(exp, width, height);
}

std::string ZoomPercentText(float zoomExp) {
    const double percent = DisplayScale(zoomExp) * 100;
    char text[32];
    // Below 10 percent two significant digits are kept: 3.125 percent shows as "3.1%", while a
    // scale of 1 shows as "100%".
    if (percent >= 10) {
        std::snprintf(text, sizeof text, "%.0f%%", percent);
    } else {
        std::snprintf(text, sizeof text, "%.2g%%", percent);
    }
    return text;
}
