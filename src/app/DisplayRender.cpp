#include "DisplayRender.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "AlphaPlane.h"
#include "BitmapImage.h"
#include "GridOverlay.h"
#include "Picture.h"

namespace {

constexpr QRgb kInvertMask = 0x00FFFFFFu;
constexpr int kOpaque = 255;

// Picture index shown at each display index from first on, kept inside the picture when rounding
// would step past its last pixel.
std::vector<int> PictureIndices(int first, int count, double scale, int pictureExtent) {
    std::vector<int> indices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        indices[size_t(i)] = std::clamp(DisplayToPicture(first + i, scale), 0, pictureExtent - 1);
    }
    return indices;
}

// The checkerboard square row (0 or 1) of display row v, and its grey in a display column u.
int CheckerRowPhase(int v) { return (v / kCheckerSquare) & 1; }
bool IsLightSquare(int u, int rowPhase) { return ((u / kCheckerSquare) & 1) == rowPhase; }

// Channels held in the low bytes of the 16-bit lanes of a 32-bit value: red and blue, or green.
constexpr uint32_t kRedBlueLanes = 0x00FF00FFu;
constexpr uint32_t kGreenLane = 0x0000FF00u;
constexpr uint32_t kLaneRounding = 0x00800080u;

// (lanes + 127) / 255 in each 16-bit lane, for lane values up to 255 * 255.
uint32_t DivideLanesBy255(uint32_t lanes) {
    const uint32_t rounded = lanes + kLaneRounding;
    return ((rounded + ((rounded >> 8) & kRedBlueLanes)) >> 8) & kRedBlueLanes;
}

// Red and blue are blended side by side in one integer, green in another.
QRgb BlendOver(QRgb colour, int opacity, QRgb background) {
    if (opacity == kOpaque) {
        return colour;
    }
    if (opacity == 0) {
        return background;
    }
    const uint32_t a = uint32_t(opacity);
    const uint32_t b = uint32_t(kOpaque - opacity);
    const uint32_t redBlue =
        DivideLanesBy255((colour & kRedBlueLanes) * a + (background & kRedBlueLanes) * b);
    const uint32_t green =
        DivideLanesBy255(((colour & kGreenLane) >> 8) * a + ((background & kGreenLane) >> 8) * b);
    return 0xFF000000u | redBlue | green << 8;
}

// One picture pixel as it shows over each of the two greys, blended on first use: zoomed out every
// display pixel shows another picture pixel, zoomed in one picture pixel covers both greys.
class TOverChecker {
public:
    void Show(QRgb colour, int opacity) {
        colour_ = colour;
        opacity_ = opacity;
        shown_ = {kNotBlended, kNotBlended};
    }
    QRgb Over(bool light) {
        QRgb& shown = shown_[light ? 0 : 1];
        if (shown == kNotBlended) {
            shown = BlendOver(colour_, opacity_, light ? kCheckerLight : kCheckerDark);
        }
        return shown;
    }

private:
    // Every blended colour is opaque, so a transparent value marks one not made yet.
    static constexpr QRgb kNotBlended = 0;
    QRgb colour_ = 0;
    int opacity_ = kOpaque;
    std::array<QRgb, 2> shown_{kNotBlended, kNotBlended};
};

// The display rows and columns of a region and the picture pixels they show.
struct TRegionMap {
    QRect Region;
    std::vector<int> Columns;
    std::vector<int> Rows;
};

void RenderOpaque(const TBitmap& pixels, const TRegionMap& map, QImage& image) {
    const TPixelColors colors(pixels);
    const int width = map.Region.width();
    for (int y = 0; y < map.Region.height(); ++y) {
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Zoomed in, display rows repeat picture rows: copy the row already made.
        if (y > 0 && map.Rows[size_t(y)] == map.Rows[size_t(y - 1)]) {
            std::memcpy(target, image.constScanLine(y - 1), size_t(width) * sizeof(QRgb));
            continue;
        }
        const uint8_t* source = pixels.ScanLine(map.Rows[size_t(y)]);
        for (int x = 0; x < width; ++x) {
            target[x] = x > 0 && map.Columns[size_t(x)] == map.Columns[size_t(x - 1)]
                            ? target[x - 1]
                            : colors.At(source, map.Columns[size_t(x)]);
        }
    }
}

// Transparent pictures over the checkerboard: opacity from the alpha plane, or 0 for pixels of the
// transparent colour.
void RenderOverChecker(const TPicture& picture, const TRegionMap& map, QImage& image) {
    const TBitmap& pixels = picture.Pixels();
    const TPixelColors colors(pixels);
    const bool alpha = picture.HasAlpha();
    // Without an alpha plane the picture has a transparent colour.
    const QRgb transparent = ColorToQRgb(picture.TransparentColor());
    const int width = map.Region.width();
    // The last display row made for each checkerboard row phase; a row showing the same picture row
    // in the same phase is the same.
    std::array<int, 2> lastRow{-1, -1};
    for (int y = 0; y < map.Region.height(); ++y) {
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int phase = CheckerRowPhase(map.Region.top() + y);
        const int pictureRow = map.Rows[size_t(y)];
        if (lastRow[size_t(phase)] >= 0 && map.Rows[size_t(lastRow[size_t(phase)])] == pictureRow) {
            std::memcpy(target, image.constScanLine(lastRow[size_t(phase)]), size_t(width) * sizeof(QRgb));
            lastRow[size_t(phase)] = y;
            continue;
        }
        lastRow[size_t(phase)] = y;
        const uint8_t* source = pixels.ScanLine(pictureRow);
        const uint8_t* plane = alpha ? picture.Alpha().ScanLine(pictureRow) : nullptr;
        TOverChecker shown;
        for (int x = 0; x < width; ++x) {
            const int column = map.Columns[size_t(x)];
            if (x == 0 || column != map.Columns[size_t(x - 1)]) {
                const QRgb colour = colors.At(source, column);
                shown.Show(colour, alpha ? OpacityOf(plane[column]) : colour == transparent ? 0 : kOpaque);
            }
            target[x] = shown.Over(IsLightSquare(map.Region.left() + x, phase));
        }
    }
}

QRgb GridColour(int u, int v) { return ((u + v) / kGridDash) % 2 == 0 ? kGridDark : kGridLight; }

// Only the display rows and columns that carry lines are visited.
void DrawGrid(QImage& image, const QRect& region, const TSheetLayout& grid, double scale) {
    const TGridRegion marks{GridMarks(grid.Across(), scale, region.left(), region.width()),
                            GridMarks(grid.Down(), scale, region.top(), region.height())};
    std::vector<int> lineColumns;
    for (int x = 0; x < region.width(); ++x) {
        if (marks.Across.Line[size_t(x)]) {
            lineColumns.push_back(x);
        }
    }
    for (int y = 0; y < region.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int v = region.top() + y;
        if (marks.Down.Line[size_t(y)]) {
            for (int x = 0; x < region.width(); ++x) {
                if (marks.Across.Span[size_t(x)]) {
                    row[x] = GridColour(region.left() + x, v);
                }
            }
        } else if (marks.Down.Span[size_t(y)]) {
            for (const int x : lineColumns) {
                row[x] = GridColour(region.left() + x, v);
            }
        }
    }
}

}  // namespace

QImage RenderDisplayRegion(const TPicture& picture, double scale, const QRect& region,
                           const std::vector<TOutline>& outlines, const TSheetLayout* grid) {
    QImage image(region.size(), QImage::Format_RGB32);
    if (picture.Empty()) {
        image.fill(Qt::white);
    } else {
        const TRegionMap map{region, PictureIndices(region.left(), region.width(), scale, picture.Width()),
                             PictureIndices(region.top(), region.height(), scale, picture.Height())};
        if (picture.HasTransparency()) {
            RenderOverChecker(picture, map, image);
        } else {
            RenderOpaque(picture.Pixels(), map, image);
        }
    }
    const bool gridShown = grid != nullptr && GridShownAt(*grid, scale);
    if (gridShown) {
        DrawGrid(image, region, *grid, scale);
    }
    for (const TOutline& outline : outlines) {
        if (gridShown) {
            PaintOutline(image, region.topLeft(), outline);
        } else {
            InvertOutline(image, region.topLeft(), outline);
        }
    }
    return image;
}

namespace {

template <typename Segments, typename Change>
void ChangeSegments(QImage& image, const QPoint& origin, const Segments& segments, Change change) {
    const TDisplayRect bounds{origin.x(), origin.y(), int64_t(origin.x()) + image.width(),
                              int64_t(origin.y()) + image.height()};
    for (const TDisplayRect& segment : segments) {
        const TDisplayRect part = Intersect(segment, bounds);
        if (part.IsEmpty()) {
            continue;
        }
        for (int64_t y = part.Top; y < part.Bottom; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(int(y - origin.y())));
            for (int64_t x = part.Left; x < part.Right; ++x) {
                change(row[x - origin.x()]);
            }
        }
    }
}

}  // namespace

void InvertOutline(QImage& image, const QPoint& origin, const TOutline& outline) {
    ChangeSegments(image, origin, OutlineSegments(outline.X, outline.Y, outline.W, outline.H),
                   [](QRgb& pixel) { pixel ^= kInvertMask; });
}

std::array<TDisplayRect, 8> PaintedOutlineSegments(const TOutline& outline) {
    std::array<TDisplayRect, 8> segments{};
    const auto outer = OutlineSegments(outline.X, outline.Y, outline.W, outline.H);
    std::copy(outer.begin(), outer.end(), segments.begin());
    // A cell two display pixels wide or less has no inside to paint.
    if (outline.W > 2 && outline.H > 2) {
        const auto inner = OutlineSegments(outline.X + 1, outline.Y + 1, outline.W - 2, outline.H - 2);
        std::copy(inner.begin(), inner.end(), segments.begin() + 4);
    }
    return segments;
}

void PaintOutline(QImage& image, const QPoint& origin, const TOutline& outline) {
    ChangeSegments(image, origin, PaintedOutlineSegments(outline),
                   [](QRgb& pixel) { pixel = kSelectionColour; });
}
