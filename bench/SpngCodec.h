#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PngPicture.h"

// Decodes with libspng into the output nearest to ours: 8-bit RGB or RGBA for colour pictures,
// the file's own samples (indices) for palette pictures, 8-bit grey where libspng offers it.
// Returns false on a libspng error; the output format used goes to outputFormat.
bool DecodeWithSpng(const std::vector<uint8_t>& file, DecodedPixels& out,
                    std::string* outputFormat = nullptr);
