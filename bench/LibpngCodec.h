#pragma once

#include <cstdint>
#include <vector>

#include "PngPicture.h"

// libpng's row filtering: its own default choice, none at all, or its adaptive choice among all five.
enum class LibpngFilter { Default, None, Adaptive };

// Encodes at libpng's default compression level. Raises std::runtime_error on a libpng error.
std::vector<uint8_t> EncodeWithLibpng(const PngRows& picture, LibpngFilter filter);

// Decodes into the output nearest to ours: 16-bit samples cut to their high byte, colour samples
// blue first, palette pictures as indices. Returns false on a libpng error.
bool DecodeWithLibpng(const std::vector<uint8_t>& file, DecodedPixels& out);
