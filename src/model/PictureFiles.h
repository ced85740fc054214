#pragma once

#include <string>

#include "Picture.h"
#include "Stream.h"

// Picture files with their transparency. Each reader raises on any failure (EStreamError,
// EInvalidGraphic, EVAROVE); each writer writes through a temporary file beside the target, so a
// failure leaves any previous file intact.

// A BMP file; its alpha when it has an alpha mask.
TPicture ReadBmpPicture(const std::string& path);
// A PNG file; its alpha channel or palette alpha, or its single transparent colour.
TPicture ReadPngPicture(const std::string& path);

// Opaque pictures in their own pixel format; pictures with transparency as 32-bit pixels with an
// alpha mask (a transparent colour becomes alpha there).
void WriteBmpPicture(const TPicture& picture, const std::string& path);
// PNG in the pixel format's own form (see the PNG writer) with the picture's alpha or transparent
// colour, every other setting at its default.
void WritePngPicture(const TPicture& picture, const std::string& path);

// The same into a stream, for writers that put their files in place themselves.
void WriteBmpPicture(const TPicture& picture, TStream& stream);
void WritePngPicture(const TPicture& picture, TStream& stream);
