#pragma once

#include <string>

// What a PNG file's header says of its pixels, before any conversion: the reader delivers every file
// as a bitmap of its own choosing, and that alone does not tell an RGBA file from an RGB one.
struct TPngFileHeader {
    int ColorType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int BitDepth = 0;   // bits per sample (per index for a palette)
};

// Reads the header of a PNG file that the reader has already accepted.
TPngFileHeader ReadPngFileHeader(const std::string& path);

// "grey", "rgb", "palette", "grey_alpha" or "rgba".
std::string ColorTypeName(int colorType);
