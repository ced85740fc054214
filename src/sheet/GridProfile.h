#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Picture.h"

// What grid detection needs to know about the lines of one axis of a picture (the columns for the
// across axis, the rows for the down axis), gathered in one pass over the pixels.
//
// Pixels are compared as keys: colour and opacity packed, every fully transparent pixel the same key
// whatever its colour.
struct TAxisProfile {
    int Extent = 0;      // number of lines
    int LineLength = 0;  // pixels in each line
    // Per line: whether every pixel of the line has one key, and that key.
    std::vector<uint8_t> Uniform;
    std::vector<uint32_t> UniformKey;
    // Edge[i]: the mean difference between line i - 1 and line i over their pixels (Edge[0] = 0).
    std::vector<double> Edge;
    // Per line: pixels that are fully transparent, and pixels with the key of the picture's top-left
    // pixel (the usual colour of a plain background or of the lines between tiles).
    std::vector<int> TransparentCount;
    std::vector<int> CornerCount;
    uint32_t CornerKey = 0;
    // Counts the pixels of a line that have a key, reading the picture (which must outlive the
    // profile); for the few lines where a count of another key is needed.
    std::function<int(int line, uint32_t key)> CountKey;
    // Reads the keys of the pixels along the axis (one per line) at one place across it: a row of the
    // picture for the across axis, a column for the down axis. keys must hold Extent keys.
    std::function<void(int place, std::vector<uint32_t>& keys)> KeysAcross;
};

// The key of every fully transparent pixel.
constexpr uint32_t kTransparentKey = 0;

struct TPictureProfile {
    TAxisProfile Across;
    TAxisProfile Down;
};

// picture must not be empty.
TPictureProfile ProfilePicture(const TPicture& picture);
