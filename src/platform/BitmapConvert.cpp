/*
 * Converts a bitmap's pixels to another format by building the result in a temporary bitmap and
 * then taking over its format, palette, pixels and row size. Size and transparent colour stay as
 * they are. The target palette is chosen before any pixel is translated, because the translator
 * maps colours into it.
 */
#include "Bitmap.h"
#include "DefaultPalette.h"
#include "PixelAccess.h"
#include "PixelTranslator.h"

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_) {
        return;
    }
    TBitmap converted;
    converted.format_ = format;
    if (IsPaletteFormat(format)) {
        const bool paletteFits =
            IsPaletteFormat(format_) && palette_.size() <= size_t(PaletteCapacity(format));
        converted.palette_ = paletteFits ? palette_ : SharedDefaultPalette(format);
    }
    // Every pixel is written below.
    converted.AllocateZeroed(width_, height_);
    // When both formats have the same storage, the raw bytes are taken over unchanged.
    if (StorageKind(format) == StorageKind(format_)) {
        converted.pixels_ = pixels_;
    } else {
        TPixelTranslator translate(format_, palette_, format, converted.palette_);
        for (int y = 0; y < height_; ++y) {
            translate.Translate(ScanLine(y), BitCount(), 0, converted.ScanLine(y), converted.BitCount(), 0,
                                width_);
        }
    }
    format_ = format;
    palette_ = std::move(converted.palette_);
    pixels_ = std::move(converted.pixels_);
    rowBytes_ = converted.rowBytes_;
    Changed();
}
