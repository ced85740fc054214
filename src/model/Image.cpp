/*
 * Holds a piece of picture for one command, copied at its set size from a point or wholly
 * assigned.
 */
#include "Image.h"

#include <algorithm>
#include <utility>

void TImage::SetSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

void TImage::Assign(const TPicture& source) { picture_ = source; }

void TImage::CopyFrom(const TPicture& source, int x, int y) {
    picture_ = source.CopyRect(Rect(x, y, x + width_, y + height_));
}

TPicture TImage::ReleasePicture() { return std::exchange(picture_, TPicture()); }
