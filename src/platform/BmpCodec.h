#pragma once

#include <cstdint>

class TBitmap;
class TStream;

// What the fourth byte of a 32-bit file without an alpha mask holds. Many programs write alpha there
// without saying so, others leave it unused (0 or anything): only the reader's caller can tell, from
// whether the picture it expects back has transparency.
enum class TBmpUnmaskedAlpha {
    Unused,
    Alpha,  // alpha, unless it is 0 in every pixel (a writer that left the byte unused)
};

// Reads a BMP file (file header and any known info header) into bitmap in its own pixel format.
// Damaged or unsupported data raises EInvalidGraphic with a message naming the cause; bitmap (and
// alpha) are left unchanged then. When alpha is given it receives the file's alpha as an alpha plane
// (see AlphaPlane.h) if the file has an alpha mask (bit fields in a V3, V4 or V5 header, or alpha bit
// fields), or is 32-bit without one and unmasked says its fourth byte is alpha, and some pixel's
// alpha is not 0; otherwise it is emptied.
void ReadBmp(TStream& stream, TBitmap& bitmap, TBitmap* alpha = nullptr,
             TBmpUnmaskedAlpha unmasked = TBmpUnmaskedAlpha::Unused);

// Writes bitmap uncompressed with a 40-byte info header in its own pixel format
// (5-6-5 with BI_BITFIELDS masks, palette for 8 bits or fewer). With an alpha plane of the bitmap's
// size, writes 32-bit pixels with a V5 header whose bit fields include an alpha mask, so that other
// programs read the transparency.
void WriteBmp(const TBitmap& bitmap, TStream& stream, const TBitmap* alpha = nullptr);
