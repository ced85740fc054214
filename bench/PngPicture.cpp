#include "PngPicture.h"

PngRows RowsOf(const RawImage& image) {
    PngRows rows;
    rows.Width = image.Width;
    rows.Height = image.Height;
    rows.ColorType = image.ColorType;
    rows.BitDepth = image.BitDepth;
    rows.Interlaced = image.Interlaced;
    rows.Palette = image.Palette;
    rows.Rows.reserve(size_t(image.Height));
    for (int y = 0; y < image.Height; ++y) rows.Rows.push_back(image.Row(y));
    return rows;
}
