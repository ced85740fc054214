#pragma once

#include <cstdint>
#include <vector>

#include "Graphic.h"
#include "PixelMemory.h"
#include "SharedPalette.h"
#include "Types.h"

// pfDevice is the display's format, stored as 24-bit blue-green-red on this platform.
// pfCustom is never produced by our readers; setting it stores 24-bit pixels.
enum TPixelFormat : uint8_t {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};

// Bits per stored pixel of a format (pfDevice and pfCustom: 24).
int PixelFormatBits(TPixelFormat format);

// Largest picture in pixels (width x height) that a bitmap holds and a reader accepts; larger
// sizes raise before anything is allocated.
constexpr int64_t kMaxPicturePixels = int64_t(1) << 28;

// Bytes of one bitmap row of width pixels of bits each, padded to a multiple of 4 bytes.
int64_t DibRowBytes(int64_t width, int bits);

// Device-independent bitmap: rows padded to a multiple of 4 bytes, row 0 at the top.
// 1-, 4- and 8-bit pixels are palette indices, most significant bits first in a byte;
// 15-bit is 5-5-5 and 16-bit 5-6-5 little-endian words; 24-bit is blue, green, red;
// 32-bit is blue, green, red, reserved.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int width, int height, TPixelFormat format = pfDevice);
    // Copies pixels, palette and transparency; not the events.
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    // Moves pixels, palette and transparency; not the events. The source is left empty.
    TBitmap(TBitmap&& other) noexcept;
    TBitmap& operator=(TBitmap&& other);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return width_ == 0 || height_ == 0; }
    // Keep the overlapping pixels; new pixels are white. Negative sizes raise.
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetSize(int width, int height);
    // Sizes the bitmap like SetSize, but with its pixels not yet written: all bytes zero, and memory
    // committed only for the rows that are touched. A decoder fills what the file delivers and
    // whitens the rest with WhitenRows and WhitenPixels once it is done, so a file that declares a
    // huge picture costs memory only for the rows it holds.
    void SetSizeUnfilled(int width, int height);
    // Sizes the bitmap like SetSizeUnfilled, but with bytes of undefined value, for a decoder that
    // writes every byte of every row, padding included, or calls KeepRowsZeroRest when it stops
    // early.
    void SetSizeForOverwrite(int width, int height);
    // Rows end and below become zero bytes, committing no memory for them; the rows above stay.
    void KeepRowsZeroRest(int end);
    // Takes over pixels laid out as rows of this format (DibRowBytes each, top row first) for a
    // picture of the given size; raises when the memory does not hold them.
    void AdoptPixels(TPixelMemory pixels, int width, int height);
    // Sets rows first to end - 1 to white.
    void WhitenRows(int first, int end);
    // Sets the pixels first, first + step, ... before end of row y to white.
    void WhitenPixels(int y, int first, int end, int step = 1);

    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels; to a palette format they take the nearest palette colour
    // (lowest index on ties) of the default palette of that format. A palette format whose
    // palette fits the new format keeps palette and indices, so widening loses nothing.
    void SetPixelFormat(TPixelFormat format);
    int BitCount() const { return PixelFormatBits(format_); }
    int RowBytes() const { return rowBytes_; }

    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;

    // Palette formats always have at least one colour; other formats have none.
    const TPaletteEntries& Palette() const { return palette_; }
    // Keeps the pixel indices; an empty palette restores the format's default one.
    // Ignored for formats without palette. At most 2^bits entries are kept.
    void SetPalette(const TPaletteEntries& palette);
    // Takes source's palette without a copy of its own when both have the same palette format.
    void SharePalette(const TBitmap& source);
    // Whether the two hold one palette between them.
    bool SharesPaletteWith(const TBitmap& other) const { return palette_.SameAs(other.palette_); }
    // Memory the pixels and the palette take (the palette also when it is shared).
    int64_t HeldBytes() const { return int64_t(pixels_.Size()) + palette_.Bytes(); }
    int64_t PixelBytes() const { return int64_t(pixels_.Size()); }
    int64_t PaletteBytes() const { return palette_.Bytes(); }

    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor color);

    // Colour of a pixel (palette resolved); clNone outside the bitmap.
    TColor Pixel(int x, int y) const;
    // Nearest palette colour for palette formats; outside the bitmap does nothing.
    void SetPixel(int x, int y, TColor color);

    // Canvas operations. Every rectangle is clipped against both bitmaps; pixels convert between
    // formats through their colour values.
    void DrawAt(int x, int y, const TBitmap& source);
    // Nearest-pixel scaling of the whole source into dest: whole pixels repeated or dropped.
    void StretchDraw(const TRect& dest, const TBitmap& source);
    void CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect);
    // The same, writing only the target pixels inside clip, so that a long copy can be made in parts
    // that together give exactly the whole.
    void CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect, const TRect& clip);
    // Right column and bottom row excluded (the rect is half-open).
    void FillRect(const TRect& rect, TColor color);

    // Frees the pixels: 0 x 0, format and palette kept.
    void Clear();

    void Draw(TBitmap& target, const TRect& rect) const override;
    // Copies another bitmap; other graphics draw themselves onto a new 24-bit picture.
    void Assign(const TGraphic& source) override;
    // The bitmap's own file format is BMP.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;

private:
    // Raises when the size is negative or too large; see kMaxPicturePixels.
    static void CheckSize(int width, int height);
    // Replaces the pixels by a white picture of the given size.
    void Allocate(int width, int height);
    // Replaces the pixels by zero bytes, touched only when written.
    void AllocateZeroed(int width, int height);
    // Raw pixel value of the palette entry or colour nearest to white.
    uint32_t WhiteValue() const;
    void Resize(int width, int height);
    void CopyFrom(const TBitmap& other);
    void MoveFrom(TBitmap& other) noexcept;

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = pfDevice;
    int rowBytes_ = 0;
    TColor transparentColor_ = clNone;
    TSharedPalette palette_;
    TPixelMemory pixels_;
};
