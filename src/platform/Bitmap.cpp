/*
 * Keeps a device-independent bitmap as one block of rows, each padded to four bytes, together with
 * its size, pixel format and a palette that palette formats use. Sizes are checked with CheckSize
 * before any memory changes, and new rows are filled with white unless the unfilled or overwrite
 * variants are used. Pixel reads and writes convert between TColor and raw values through the
 * palette or the direct format. Allocate, Resize and the whitening helpers leave calling Changed
 * to their callers. Loading and saving go through the BMP codec.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "BmpCodec.h"
#include "DefaultPalette.h"
#include "Exception.h"
#include "NearestColor.h"
#include "PixelAccess.h"

namespace {
constexpr int kRowAlignment = 4;
constexpr int kBitsPerByte = 8;
}  // namespace

// Rounds the pixel bits up to whole bytes, then the bytes up to a multiple of four: width 5 at 24
// bits uses 15 bytes and takes 16; width 3 at 1 bit uses 1 byte and takes 4.
int64_t DibRowBytes(int64_t width, int bits) {
    const int64_t usedBytes = (width * bits + kBitsPerByte - 1) / kBitsPerByte;
    return (usedBytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

// 15-bit pixels occupy 16 bits, and any format not listed, pfDevice among them, counts as 24.
int PixelFormatBits(TPixelFormat format) {
    switch (format) {
        case pf1bit:
            return 1;
        case pf4bit:
            return 4;
        case pf8bit:
            return 8;
        case pf15bit:
        case pf16bit:
            return 16;
        case pf32bit:
            return 32;
        default:
            return 24;
    }
}

// The palette is set before Allocate because WhiteValue looks white up in it for palette formats.
TBitmap::TBitmap(int width, int height, TPixelFormat format)
    : format_(format), palette_(SharedDefaultPalette(format)) {
    CheckSize(width, height);
    Allocate(width, height);
}

// The TGraphic base is default-constructed here, not copied from other.
TBitmap::TBitmap(const TBitmap& other) : TGraphic() { CopyFrom(other); }

TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this != &other) {
        // Copying into a temporary first means a copy that throws leaves this bitmap as it was;
        // the noexcept move then takes it over.
        TBitmap copy(other);
        MoveFrom(copy);
        Changed();
    }
    return *this;
}

TBitmap::TBitmap(TBitmap&& other) noexcept : TGraphic() { MoveFrom(other); }

TBitmap& TBitmap::operator=(TBitmap&& other) {
    if (this != &other) {
        MoveFrom(other);
        Changed();
    }
    return *this;
}

void TBitmap::CopyFrom(const TBitmap& other) {
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    rowBytes_ = other.rowBytes_;
    transparentColor_ = other.transparentColor_;
    palette_ = other.palette_;
    pixels_ = other.pixels_;
    transparent_ = other.transparent_;
}

void TBitmap::MoveFrom(TBitmap& other) noexcept {
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    rowBytes_ = other.rowBytes_;
    transparentColor_ = other.transparentColor_;
    palette_ = std::move(other.palette_);
    pixels_ = std::move(other.pixels_);
    transparent_ = other.transparent_;
    // The source becomes an empty bitmap of the display format, which needs no palette.
    other.width_ = 0;
    other.height_ = 0;
    other.format_ = pfDevice;
    other.rowBytes_ = 0;
    other.palette_.clear();
    other.pixels_.Clear();
}

// Each side is also checked on its own because a zero side makes the product zero: 0 x
// (kMaxPicturePixels + 1) passes the product test yet fails on its height.
void TBitmap::CheckSize(int width, int height) {
    if (width < 0 || height < 0) {
        throw EInvalidGraphic("Invalid bitmap size " + std::to_string(width) + " x " +
                              std::to_string(height) + ": width and height must not be negative");
    }
    if (int64_t(width) * int64_t(height) > kMaxPicturePixels || width > kMaxPicturePixels ||
        height > kMaxPicturePixels) {
        throw EInvalidGraphic(USER_TEXT("Bitmap", "Bitmap size %1 x %2 is too large: the limit is %3 pixels")
                                  .Arg(std::to_string(width))
                                  .Arg(std::to_string(height))
                                  .Arg(std::to_string(kMaxPicturePixels)));
    }
}

// Zeroed memory first, then every row whitened, so a new bitmap starts white in its own format.
void TBitmap::Allocate(int width, int height) {
    AllocateZeroed(width, height);
    WhitenRows(0, height);
}

// The stride comes from the current format, so format_ must already hold the wanted format.
void TBitmap::AllocateZeroed(int width, int height) {
    const int64_t rowBytes = DibRowBytes(width, BitCount());
    pixels_ = TPixelMemory(size_t(rowBytes * height));
    width_ = width;
    height_ = height;
    rowBytes_ = int(rowBytes);
}

void TBitmap::SetSizeUnfilled(int width, int height) {
    CheckSize(width, height);
    AllocateZeroed(width, height);
    Changed();
}

// Unlike SetSizeUnfilled, nothing is zeroed, so every byte, padding included, must be written
// before it is read.
void TBitmap::SetSizeForOverwrite(int width, int height) {
    CheckSize(width, height);
    const int64_t rowBytes = DibRowBytes(width, BitCount());
    pixels_ = TPixelMemory::ForOverwrite(size_t(rowBytes * height));
    width_ = width;
    height_ = height;
    rowBytes_ = int(rowBytes);
    Changed();
}

// Copies the kept rows into fresh zeroed memory of the same size. E.g. height 10, end 4: rows 0 to
// 3 stay and rows 4 to 9 become zero; an end at or past the height returns without calling
// Changed.
void TBitmap::KeepRowsZeroRest(int end) {
    end = std::clamp(end, 0, height_);
    if (end == height_) {
        return;
    }
    TPixelMemory zeroed(pixels_.Size());
    // A picture 0 pixels wide has no memory to copy.
    if (end > 0 && rowBytes_ > 0) {
        std::memcpy(zeroed.Data(), pixels_.Data(), size_t(end) * size_t(rowBytes_));
    }
    pixels_ = std::move(zeroed);
    Changed();
}

// Memory larger than needed is accepted with its extra bytes past the last row; smaller memory
// throws before any member changes.
void TBitmap::AdoptPixels(TPixelMemory pixels, int width, int height) {
    CheckSize(width, height);
    const int64_t rowBytes = DibRowBytes(width, BitCount());
    if (pixels.Size() < size_t(rowBytes * height)) {
        throw EInvalidGraphic("The pixel memory holds fewer bytes than a picture of " +
                              std::to_string(width) + " x " + std::to_string(height) + " pixels");
    }
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    rowBytes_ = int(rowBytes);
    Changed();
}

// Builds the first row once and copies it, padding included, to the rest of [first, end), clipped
// to the picture.
void TBitmap::WhitenRows(int first, int end) {
    first = std::max(first, 0);
    end = std::min(end, height_);
    const uint32_t white = WhiteValue();
    if (first >= end || width_ == 0) {
        return;
    }
    uint8_t* pattern = ScanLine(first);
    FillRawSpan(pattern, BitCount(), 0, width_, white);
    // The row's padding too: a bitmap made for overwriting holds whatever its memory held before.
    const int64_t pixelBytes = (int64_t(width_) * BitCount() + 7) / 8;
    std::memset(pattern + pixelBytes, 0, size_t(rowBytes_ - pixelBytes));
    for (int y = first + 1; y < end; ++y) {
        std::memcpy(ScanLine(y), pattern, size_t(rowBytes_));
    }
}

// Whitens every step-th pixel of row y from first up to end; a row outside the picture or a step
// below 1 does nothing, and step 1 uses the span fill.
void TBitmap::WhitenPixels(int y, int first, int end, int step) {
    if (y < 0 || y >= height_ || step <= 0) {
        return;
    }
    first = std::max(first, 0);
    end = std::min(end, width_);
    uint8_t* row = ScanLine(y);
    const uint32_t white = WhiteValue();
    if (step == 1) {
        FillRawSpan(row, BitCount(), first, end - first, white);
        return;
    }
    for (int x = first; x < end; x += step) {
        SetRawPixel(row, BitCount(), x, white);
    }
}

// For palette formats the nearest entry is used, so a palette without white whitens to its closest
// color.
uint32_t TBitmap::WhiteValue() const {
    return IsPaletteFormat(format_) ? uint32_t(NearestPaletteIndex(palette_, clWhite))
                                    : ColorToDirectRaw(format_, clWhite);
}

void TBitmap::SetWidth(int width) { SetSize(width, height_); }

void TBitmap::SetHeight(int height) { SetSize(width_, height); }

// An unchanged size returns without calling Changed.
void TBitmap::SetSize(int width, int height) {
    CheckSize(width, height);
    if (width == width_ && height == height_) {
        return;
    }
    Resize(width, height);
    Changed();
}

// Builds white rows in a temporary bitmap with the same format and palette, copies the overlapping
// top-left area, then takes its memory. E.g. 4 x 3 resized to 6 x 2: rows 0 and 1 keep their 4
// pixels and gain 2 white ones, row 2 is dropped.
void TBitmap::Resize(int width, int height) {
    TBitmap resized;
    resized.format_ = format_;
    resized.palette_ = palette_;
    resized.Allocate(width, height);
    const int keptWidth = std::min(width, width_);
    const int keptHeight = std::min(height, height_);
    for (int y = 0; y < keptHeight; ++y) {
        CopyRawSpan(resized.ScanLine(y), 0, ScanLine(y), 0, keptWidth, BitCount());
    }
    pixels_ = std::move(resized.pixels_);
    width_ = width;
    height_ = height;
    rowBytes_ = resized.rowBytes_;
}

// The writable overload reuses the checked const one, so an out-of-range row throws rather than
// giving a pointer.
uint8_t* TBitmap::ScanLine(int y) { return const_cast<uint8_t*>(std::as_const(*this).ScanLine(y)); }

const uint8_t* TBitmap::ScanLine(int y) const {
    if (y < 0 || y >= height_) {
        throw EInvalidGraphic("Scan line index " + std::to_string(y) + " out of range (height " +
                              std::to_string(height_) + ")");
    }
    return pixels_.Data() + size_t(y) * size_t(rowBytes_);
}

// Ignored for direct formats; an empty list restores the shared default palette, and entries past
// PaletteCapacity are dropped. Pixels keep their indices, so their colors follow the new entries.
void TBitmap::SetPalette(const TPaletteEntries& palette) {
    if (!IsPaletteFormat(format_)) {
        return;
    }
    if (palette.empty()) {
        palette_ = SharedDefaultPalette(format_);
    } else {
        const size_t kept = std::min(palette.size(), size_t(PaletteCapacity(format_)));
        palette_ = TPaletteEntries(palette.begin(), palette.begin() + std::ptrdiff_t(kept));
    }
    Changed();
}

// Only between palette bitmaps of the same format; otherwise nothing changes and Changed is not
// called.
void TBitmap::SharePalette(const TBitmap& source) {
    if (IsPaletteFormat(format_) && source.format_ == format_) {
        palette_ = source.palette_;
        Changed();
    }
}

void TBitmap::SetTransparentColor(TColor color) {
    transparentColor_ = color;
    Changed();
}

// Coordinates outside the picture give clNone instead of throwing.
TColor TBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return clNone;
    }
    const uint32_t raw = GetRawPixel(ScanLine(y), BitCount(), x);
    return IsPaletteFormat(format_) ? PaletteRawToColor(palette_, raw) : DirectRawToColor(format_, raw);
}

// Palette formats store the nearest entry's index, so the color read back may differ from the one
// set; coordinates outside are ignored.
void TBitmap::SetPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    const uint32_t raw = IsPaletteFormat(format_) ? uint32_t(NearestPaletteIndex(palette_, color))
                                                  : ColorToDirectRaw(format_, color);
    SetRawPixel(ScanLine(y), BitCount(), x, raw);
    Changed();
}

// Frees the pixels but keeps format, palette and transparency settings, so a later SetSize
// allocates in the same format.
void TBitmap::Clear() {
    pixels_.Clear();
    width_ = 0;
    height_ = 0;
    rowBytes_ = 0;
    Changed();
}

void TBitmap::Draw(TBitmap& target, const TRect& rect) const { target.StretchDraw(rect, *this); }

// A bitmap source is copied with its format and palette; any other graphic is drawn into a new
// white 24-bit bitmap of its size, which takes its transparency flag and then replaces this one.
void TBitmap::Assign(const TGraphic& source) {
    if (this == &source) {
        return;
    }
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        *this = *bitmap;
        return;
    }
    TBitmap drawn(source.Width(), source.Height(), pf24bit);
    source.Draw(drawn, Rect(0, 0, source.Width(), source.Height()));
    drawn.transparent_ = source.Transparent();
    *this = std::move(drawn);
}

// Both directions use the BMP layout through ReadBmp and WriteBmp.
void TBitmap::LoadFromStream(TStream& stream) { ReadBmp(stream, *this); }

void TBitmap::SaveToStream(TStream& stream) const { WriteBmp(*this, stream); }
