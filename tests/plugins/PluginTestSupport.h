#pragma once

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Bitmap.h"

// A picture of tests/data/plugins, and how far its decode may stray from the expected pixels beside
// it (FILE.bmp): lossy pictures are compared with PIL's own decode.
struct TPluginPicture {
    const char* file;
    int tolerance;
};

// Largest difference of any channel of any pixel of two pictures; -1 when their sizes differ.
inline int LargestDifference(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return -1;
    }
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const TColor p = a.Pixel(x, y);
            const TColor q = b.Pixel(x, y);
            largest =
                std::max({largest, std::abs(GetRValue(p) - GetRValue(q)),
                          std::abs(GetGValue(p) - GetGValue(q)), std::abs(GetBValue(p) - GetBValue(q))});
        }
    }
    return largest;
}

// Whether any plug-in library is mapped into this process.
inline bool AnyPluginMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.ends_with(".spi")) {
            return true;
        }
    }
    return false;
}
