#pragma once

// What a viewer sees of each pixel of a picture: its colour and its opacity.

#include <ostream>

#include "AlphaPlane.h"
#include "Picture.h"

struct TSeen {
    TColor Colour = clNone;
    int Opacity = 255;  // 255 opaque
    friend bool operator==(const TSeen&, const TSeen&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const TSeen& seen) {
    return out << "colour 0x" << std::hex << seen.Colour << std::dec << " opacity " << seen.Opacity;
}

inline TSeen SeenAt(const TPicture& picture, int x, int y) {
    const TColor colour = picture.Pixels().Pixel(x, y);
    if (picture.HasAlpha()) {
        return {colour, OpacityOf(picture.Alpha().ScanLine(y)[x])};
    }
    return {colour, picture.TransparentColor() != clNone && colour == picture.TransparentColor() ? 0 : 255};
}
