/*
 * Implements the picture model's operations on two bitmaps kept in step: the pixels and an
 * optional 8-bit alpha plane, with a transparent colour on the pixels as the other form of
 * transparency. Most edits build a blank picture with BlankOfSize and fill it through CopyPlanes,
 * which moves both planes together, so the result keeps the source's form. Operations that must
 * mix forms, such as StretchDraw and PutBack, first turn a transparent colour into a plane with
 * MakeAlphaPlane. AlphaPlaneOfColor is where a colour becomes per-pixel alpha.
 */
#include "Picture.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "AlphaPlane.h"
#include "Exception.h"
#include "PixelAccess.h"

namespace {

// FillAlpha passes a plane value as this grey; the plane's palette is a grey ramp whose entry n is
// grey n.
TColor GreyOf(uint8_t level) { return RGBColor(level, level, level); }

// The alpha plane that makes exactly the pixels of the given colour transparent.
TBitmap AlphaPlaneOfColor(const TBitmap& pixels, TColor color) {
    // Starts wholly opaque; the loop below only marks matching pixels transparent.
    TBitmap plane = NewAlphaPlane(pixels.Width(), pixels.Height(), kAlphaOpaque);
    const TPixelFormat format = pixels.PixelFormat();
    const bool palette = IsPaletteFormat(format);
    std::vector<bool> transparentIndex;
    // For palette formats the colour test is made once per index, up to PaletteCapacity, so each
    // pixel costs only a table look-up by its raw index.
    if (palette) {
        for (uint32_t index = 0; index < uint32_t(PaletteCapacity(format)); ++index) {
            transparentIndex.push_back(PaletteRawToColor(pixels.Palette(), index) == color);
        }
    }
    const int bits = pixels.BitCount();
    for (int y = 0; y < pixels.Height(); ++y) {
        const uint8_t* row = pixels.ScanLine(y);
        uint8_t* alpha = plane.ScanLine(y);
        for (int x = 0; x < pixels.Width(); ++x) {
            // raw is a palette index or a packed direct colour, depending on the format, read at
            // the bitmap's bit count.
            const uint32_t raw = GetRawPixel(row, bits, x);
            const bool transparent = palette ? transparentIndex[raw] : DirectRawToColor(format, raw) == color;
            if (transparent) {
                alpha[x] = kAlphaTransparent;
            }
        }
    }
    return plane;
}

// Called once the colour lives in an alpha plane, so the picture does not carry both forms.
void ClearTransparentColor(TBitmap& pixels) {
    pixels.SetTransparent(false);
    pixels.SetTransparentColor(clNone);
}

TRect WholeOf(const TBitmap& bitmap) { return Rect(0, 0, bitmap.Width(), bitmap.Height()); }

// Right and Bottom are exclusive, as WholeOf shows: Rect(0, 0, w, h) covers w x h pixels.
bool IsEmpty(const TRect& rect) { return rect.Right <= rect.Left || rect.Bottom <= rect.Top; }

// Rects that do not overlap give an inverted result, which IsEmpty treats as empty.
TRect Intersect(const TRect& a, const TRect& b) {
    return Rect(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom));
}

// Rows of about this many pixels are resized at a time, so that progress is told often enough.
constexpr int64_t kResizeBandPixels = int64_t(1) << 20;

constexpr TRGBQuad kWhiteEntry{255, 255, 255, 0};

// The palette for a grown canvas: white added to a palette without it that has room for it. The old
// entries keep their places, so the old pixels keep their indices.
TPaletteEntries PaletteForNewArea(const TBitmap& pixels) {
    // Example: a palette of 16 entries without white in a format with room for more gets white as
    // entry 16; entries 0 to 15 and every old pixel's index stay as they were.
    TPaletteEntries palette = pixels.Palette();
    if (IsPaletteFormat(pixels.PixelFormat()) &&
        palette.size() < size_t(PaletteCapacity(pixels.PixelFormat())) &&
        std::find(palette.begin(), palette.end(), kWhiteEntry) == palette.end()) {
        palette.push_back(kWhiteEntry);
    }
    return palette;
}

// The length from first to last, 0 when last lies before first; lengths past what an int holds are
// cut to the largest int (the bitmap refuses them as too large).
int Extent(int first, int last) {
    // Example: Extent(5, 2) gives -3, clamped to 0; Extent(-2000000000, 2000000000) gives
    // 4000000000, cut to the largest int. The 64-bit subtraction keeps the difference itself from
    // overflowing.
    return int(std::clamp<int64_t>(int64_t(last) - first, 0, std::numeric_limits<int>::max()));
}

}  // namespace

TPicture::TPicture(TBitmap pixels, TBitmap alpha) : pixels_(std::move(pixels)) {
    // No plane or no pixels: the picture keeps whatever transparent colour its pixels carry.
    if (alpha.Empty() || pixels_.Empty()) {
        return;
    }
    if (!IsAlphaPlaneOf(alpha, pixels_.Width(), pixels_.Height())) {
        throw EInvalidGraphic("The alpha plane does not fit the picture");
    }
    // alpha_ is still empty here, so TransparentColor reports the pixels' own colour.
    if (TransparentColor() != clNone) {
        const TBitmap keyed = AlphaPlaneOfColor(pixels_, TransparentColor());
        for (int y = 0; y < alpha.Height(); ++y) {
            uint8_t* row = alpha.ScanLine(y);
            const uint8_t* key = keyed.ScanLine(y);
            for (int x = 0; x < alpha.Width(); ++x) {
                // The larger plane value is the less opaque one (255 transparent), so pixels of
                // the keyed colour end fully transparent, whatever the given plane said.
                row[x] = std::max(row[x], key[x]);
            }
        }
        ClearTransparentColor(pixels_);
    }
    // A plane with no non-opaque pixel is not kept; HasAlpha then stays false.
    if (HasTransparentPixel(alpha)) {
        alpha_ = std::move(alpha);
    }
}

TColor TPicture::TransparentColor() const {
    // With an alpha plane the colour on the pixels is ignored: the plane alone decides.
    return pixels_.Transparent() && !HasAlpha() ? pixels_.TransparentColor() : clNone;
}

TBitmap TPicture::TransparentColorAsAlpha() const {
    const TColor color = TransparentColor();
    return color != clNone ? AlphaPlaneOfColor(pixels_, color) : TBitmap();
}

TPicture TPicture::BlankOfSize(int width, int height, const TPaletteEntries& palette) const {
    TPicture blank;
    // The palette comes before the size, so that the new pixels take its white.
    blank.pixels_ = TBitmap(0, 0, pixels_.PixelFormat());
    blank.pixels_.SetPalette(palette);
    blank.pixels_.SetSize(width, height);
    if (HasAlpha()) {
        // In the alpha form blank means fully transparent.
        blank.alpha_ = NewAlphaPlane(width, height, kAlphaTransparent);
    } else if (TransparentColor() != clNone) {
        blank.pixels_.SetTransparent(true);
        blank.pixels_.SetTransparentColor(TransparentColor());
        // In the colour form every new pixel takes the transparent colour, so the whole blank is
        // transparent. With neither form the pixels take the palette's white.
        blank.pixels_.FillRect(WholeOf(blank.pixels_), TransparentColor());
    }
    return blank;
}

void TPicture::CopyPlanes(const TRect& dest, const TPicture& source, const TRect& sourceRect,
                          const TRect& clip) {
    // Callers give both pictures the same form first (BlankOfSize of the source, or PutBack's
    // adjustment), so alpha_ and source.alpha_ are present or absent together.
    pixels_.CopyRect(dest, source.pixels_, sourceRect, clip);
    if (HasAlpha()) {
        alpha_.CopyRect(dest, source.alpha_, sourceRect, clip);
    }
}

void TPicture::MakeAlphaPlane() {
    if (HasAlpha()) {
        return;
    }
    // The colour must be turned into a plane before ClearTransparentColor runs; in the other order
    // TransparentColorAsAlpha would find clNone and return an empty plane.
    alpha_ = TransparentColor() != clNone ? TransparentColorAsAlpha()
                                          : NewAlphaPlane(Width(), Height(), kAlphaOpaque);
    ClearTransparentColor(pixels_);
}

void TPicture::FillAlpha(const TRect& rect, uint8_t value) { alpha_.FillRect(rect, GreyOf(value)); }

TPicture TPicture::CopyRect(const TRect& rect) const {
    // Example: rect (-2, -2, 3, 3) gives a 5 x 5 piece whose parts left of and above the picture
    // stay blank.
    TPicture piece =
        BlankOfSize(Extent(rect.Left, rect.Right), Extent(rect.Top, rect.Bottom), pixels_.Palette());
    piece.CopyPlanes(WholeOf(piece.pixels_), *this, rect, WholeOf(piece.pixels_));
    piece.pixels_.SharePalette(pixels_);  // the same entries, held once
    return piece;
}

void TPicture::StretchDraw(const TRect& dest, const TPicture& source) {
    if (source.Empty() || IsEmpty(Intersect(dest, WholeOf(pixels_)))) {
        return;
    }
    // Neither side has transparency, so a plain pixel draw suffices and no plane is made.
    if (!HasTransparency() && !source.HasTransparency()) {
        pixels_.StretchDraw(dest, source.pixels_);
        return;
    }
    // Per-pixel alpha from here on; the transparent colour must be read before the pixels change.
    MakeAlphaPlane();
    pixels_.StretchDraw(dest, source.pixels_);
    // The source's transparency replaces this picture's inside dest: its plane, its colour turned
    // into a plane, or opaque.
    if (source.HasAlpha()) {
        alpha_.StretchDraw(dest, source.alpha_);
    } else if (source.TransparentColor() != clNone) {
        alpha_.StretchDraw(dest, AlphaPlaneOfColor(source.pixels_, source.TransparentColor()));
    } else {
        FillAlpha(dest, kAlphaOpaque);
    }
}

void TPicture::FillRect(const TRect& rect) {
    const TColor color = TransparentColor();
    // Blank is the transparent colour in the colour form and white otherwise; with a plane,
    // TransparentColor is clNone, so the pixels turn white and the plane marks them transparent.
    pixels_.FillRect(rect, color != clNone ? color : clWhite);
    if (HasAlpha()) {
        FillAlpha(rect, kAlphaTransparent);
    }
}

void TPicture::ResizeCanvas(int width, int height, bool stretch) { *this = Resized(width, height, stretch); }

TPicture TPicture::Resized(int width, int height, bool stretch, const TPercentProgress& progress) const {
    const bool grows = !stretch && (width > Width() || height > Height());
    // Only a canvas that grows without stretching has new pixels that need white in the palette.
    TPicture resized = BlankOfSize(width, height, grows ? PaletteForNewArea(pixels_) : pixels_.Palette());
    if (!grows) {
        resized.pixels_.SharePalette(pixels_);  // the same entries, held once
    }
    // Stretching maps the whole old picture onto the whole new one; otherwise the old picture
    // keeps its size at the top-left and the clip decides which rows change.
    const TRect dest = stretch ? WholeOf(resized.pixels_) : WholeOf(pixels_);
    // Example: width 1000 gives 1048576 / 1000 = 1048 rows a band; a width over 1048576 gives 0,
    // raised to 1; width 0 divides by 1.
    const int64_t bandRows = std::max<int64_t>(1, kResizeBandPixels / std::max(width, 1));
    for (int64_t top = 0; top < height; top += bandRows) {
        const int bottom = int(std::min<int64_t>(height, top + bandRows));
        // Each band copies all of dest, but the clip lets only rows top to bottom change.
        resized.CopyPlanes(dest, *this, WholeOf(pixels_), Rect(0, int(top), width, bottom));
        if (progress) {
            // Example: height 3000, first band ends at 1048, reporting 104800 / 3000 = 34; the
            // last band reports 100. The 64-bit product keeps very tall pictures from overflowing.
            progress(int(int64_t(bottom) * 100 / height));
        }
    }
    return resized;
}

void TPicture::PutBack(const TPicture& piece, int x, int y) {
    const TRect dest = Rect(x, y, x + piece.Width(), y + piece.Height());
    // A piece with a plane needs one here; outside the piece the plane comes from the picture's
    // transparent colour or is opaque.
    if (piece.HasAlpha()) {
        MakeAlphaPlane();
    } else {
        // A piece without a plane brings back the colour form: the plane goes and the piece's
        // transparent colour, or none, is set on the pixels.
        alpha_ = TBitmap();
        pixels_.SetTransparent(piece.TransparentColor() != clNone);
        pixels_.SetTransparentColor(piece.TransparentColor());
    }
    // The clip is the whole picture, so a piece reaching past an edge changes nothing outside.
    CopyPlanes(dest, piece, WholeOf(piece.pixels_), WholeOf(pixels_));
}
