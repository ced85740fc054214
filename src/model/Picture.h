#pragma once

#include <functional>

#include "Bitmap.h"
#include "Types.h"

// Told how far a long operation has got, in percent from 0 to 100, on the thread doing it.
using TPercentProgress = std::function<void(int percent)>;

// The picture being edited: its pixels and its transparency, kept in step by every operation.
//
// Transparency takes one of two forms. A picture may carry an alpha plane beside its pixels, in the
// codec's own form (AlphaPlane.h: 8-bit, 255 - alpha), allocated only when the picture has
// transparency. A picture read from a PNG file with a single transparent colour keeps that colour
// instead (on its pixels, as the codec reads and writes it): every pixel of that colour is
// transparent. An operation that needs per-pixel alpha in a picture with a transparent colour turns
// the colour into an alpha plane first.
//
// Every change to the picture's pixels goes through the operations below, which change both forms
// together. "Blank" pixels are what a cut leaves: white, and fully transparent when the picture has
// an alpha plane; the transparent colour in a picture that has one.
class TPicture {
public:
    TPicture() = default;
    // alpha: an alpha plane of the pixels' size, or an empty bitmap for a picture without one. A plane
    // whose every pixel is opaque is dropped; a transparent colour on pixels is folded into a plane
    // given with them. Raises EInvalidGraphic when the plane does not fit the pixels.
    explicit TPicture(TBitmap pixels, TBitmap alpha = TBitmap());

    const TBitmap& Pixels() const { return pixels_; }
    // Empty when the picture has no alpha plane.
    const TBitmap& Alpha() const { return alpha_; }
    bool HasAlpha() const { return !alpha_.Empty(); }
    // The colour whose pixels are transparent, or clNone.
    TColor TransparentColor() const;
    // Some pixel may be transparent: an alpha plane or a transparent colour.
    bool HasTransparency() const { return HasAlpha() || TransparentColor() != clNone; }
    // The transparent colour as an alpha plane (its pixels transparent, all others opaque), for files
    // that know only alpha; empty without a transparent colour.
    TBitmap TransparentColorAsAlpha() const;

    int Width() const { return pixels_.Width(); }
    int Height() const { return pixels_.Height(); }
    bool Empty() const { return pixels_.Empty(); }
    TPixelFormat PixelFormat() const { return pixels_.PixelFormat(); }

    // A piece of rect's size in the picture's pixel format, palette and form of transparency, holding
    // the picture's pixels under rect; where rect reaches past the picture the piece is blank.
    TPicture CopyRect(const TRect& rect) const;
    // Draws the whole of source scaled into dest (nearest pixel, as the view scales), clipped to the
    // picture; source's transparency replaces the picture's there. An empty source, or a dest wholly
    // outside the picture, changes nothing.
    void StretchDraw(const TRect& dest, const TPicture& source);
    // Makes the pixels of rect inside the picture blank.
    void FillRect(const TRect& rect);
    // Gives the picture a new size in its own pixel format: the old picture scaled to the new size
    // (stretch), or kept pixel for pixel at the top-left corner with blank pixels where the canvas
    // grew. A palette without white gets white for the new pixels when it has room for another
    // colour; a full one gives them its colour nearest to white. Raises EInvalidGraphic for a
    // negative or too large size.
    void ResizeCanvas(int width, int height, bool stretch);
    // The picture ResizeCanvas would make, this one left as it is. progress, when given, hears how
    // far the work has got; only this picture is read meanwhile.
    TPicture Resized(int width, int height, bool stretch, const TPercentProgress& progress = {}) const;

    // Puts a piece that CopyRect took from this picture (same pixel format and palette) back at
    // (x, y), pixel for pixel, with the form of transparency the picture had when the piece was taken:
    // the piece's alpha plane (the rest of the plane made from the transparent colour, or opaque), or
    // no plane and the piece's transparent colour. Undoing and redoing a change to a rectangle puts
    // back exactly what was there, as no such change alters the form outside its rectangle.
    void PutBack(const TPicture& piece, int x, int y);

private:
    // A blank picture of the given size in this picture's pixel format and transparency form, with
    // the given palette.
    TPicture BlankOfSize(int width, int height, const TPaletteEntries& palette) const;
    // Copies sourceRect of source (of the same form) onto dest of this picture, both planes, scaled
    // when the sizes differ; only the pixels inside clip change.
    void CopyPlanes(const TRect& dest, const TPicture& source, const TRect& sourceRect, const TRect& clip);
    // Gives the picture an alpha plane: from its transparent colour, or fully opaque.
    void MakeAlphaPlane();
    void FillAlpha(const TRect& rect, uint8_t value);

    TBitmap pixels_;
    TBitmap alpha_;
};
