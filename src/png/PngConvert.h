#pragma once

#include <array>
#include <cstdint>

#include "PngPlace.h"

class TBitmap;

// Converts one unfiltered PNG row (the bytes behind its filter-type byte) of `pixels` pixels into the
// target bitmap's layout at `converted`, and for images with an alpha channel writes 255 - alpha per pixel
// at `alpha`. Returns the row to place: `converted`, or `source` itself when the layouts already agree.
using TRowConverter = const uint8_t* (*)(const uint8_t* source, uint8_t* converted, uint8_t* alpha,
                                         int pixels);

const uint8_t* ConvertNone(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels);
const uint8_t* Change2to4(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels);
const uint8_t* ChangeGray16(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels);
const uint8_t* ChangeGray8A(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels);
const uint8_t* ChangeGray16A(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels);
const uint8_t* RGBtoBGR16(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels);
const uint8_t* RGBtoBGR24(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels);
const uint8_t* RGBtoBGR48(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels);
const uint8_t* RGBAtoBGRA16(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels);
const uint8_t* RGBAtoBGRA32(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels);
const uint8_t* RGBAtoBGRA64(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels);

// IHDR colour type without its alpha bit.
enum TPNGColorKind : int32_t { pckNone = -1, pckGray = 0, pckRGB = 2, pckPalette = 3 };

// What the pixel side needs to know of a PNG image.
struct TPNGImageHeader {
    int BitDepth = 0;
    TPNGColorKind ColorKind = pckNone;
    bool HasAlphaChannel = false;
    bool Interlaced = false;
    // sBIT bytes packed: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
    uint32_t SignificantBits = 0;
    bool KeepHighColor = false;
};

// How one image is decoded: bitmap format, PNG pixel size, converter and placers.
struct TPNGImageFormat {
    int TargetBitCount = 0;
    int PngBitsPerPixel = 0;
    // Reported to the caller: the IHDR bit depth; for RGB 3 x bit depth, or 15 / 16 on the 16-bit path.
    int SourceBitDepth = 0;
    TRowConverter Converter = ConvertNone;
    TRowPlacer PixelPlacer = SetPixels_Normal;
    TRowPlacer AlphaPlacer = SetPixels_Normal_A;
};

// Chooses the decoding of an image from its header; raises EVAROVE for bit depths the colour type
// does not allow. An image without a header (no IHDR before the image data) keeps target bit count 0.
TPNGImageFormat CheckImageFormat(const TPNGImageHeader& header);

// Fills the alpha bitmap (same size, 8 bits) with 255 - alphaTable[index] for every palette index of the
// 1-, 4- or 8-bit bitmap.
void ConvertPAlpha(const TBitmap& bitmap, const std::array<uint8_t, 256>& alphaTable, TBitmap& alpha);
