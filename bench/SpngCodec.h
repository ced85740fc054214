#pragma once

#include <cstdint>
#include <vector>

#include "PngPicture.h"

// Decodes with libspng into the output nearest to ours: 8-bit RGB or RGBA for colour pictures,
// the file's own samples for palette pictures (indices) and for grey pictures where libspng has no
// 8-bit grey output (16-bit grey). Returns false on a libspng error.
bool DecodeWithSpng(const std::vector<uint8_t>& file, DecodedPixels& out);
