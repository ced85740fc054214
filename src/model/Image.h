#pragma once

#include "Picture.h"

// The hidden image object that carries a piece out of the picture being edited (to the clipboard, a
// file, an external program): made by the command that takes the piece, never shown, gone when the
// command ends. Its size is set before it holds a picture and decides the size of a copied piece.
class TImage {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Negative sizes count as 0.
    void SetSize(int width, int height);

    const TPicture& Picture() const { return picture_; }
    // Hands the picture over, so that a large piece is not copied once more; the image is empty then.
    TPicture ReleasePicture();
    // The picture becomes a copy of source, its size and pixel format included; the image's own size
    // plays no part.
    void Assign(const TPicture& source);
    // The picture becomes the image's size of source from (x, y) on, pixel for pixel in source's pixel
    // format and transparency; blank where that reaches past source.
    void CopyFrom(const TPicture& source, int x, int y);

private:
    int width_ = 0;
    int height_ = 0;
    TPicture picture_;
};
