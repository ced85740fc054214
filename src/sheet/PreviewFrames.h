#pragma once

#include <cstdint>
#include <optional>

#include "Picture.h"
#include "SheetGrid.h"
#include "Types.h"

// The frames the animation preview plays, in reading order (rows top to bottom, each left to right):
// the cells of the grid wholly inside the selection and the picture, or every whole cell of the
// picture when nothing is selected. A selection that holds no whole cell plays as one frame, the
// selection itself (blank where it reaches past the picture); a picture without a whole cell, as the
// whole picture. A frame is worked out from its index when asked for, so a grid of millions of cells
// costs nothing to hold.
class TPreviewFrames {
public:
    TPreviewFrames() = default;
    // grid must satisfy IsValidSheetGrid; width and height are the picture's.
    TPreviewFrames(const TSheetGrid& grid, int width, int height, const std::optional<TRect>& selection);

    int64_t Count() const { return columns_ * rows_; }
    // index lies in 0 ... Count() - 1.
    TRect Rect(int64_t index) const;

private:
    TSheetLayout layout_;
    // The cells played: columns_ x rows_ of them from (firstColumn_, firstRow_); or, with no cell,
    // the one frame whole_.
    int64_t firstColumn_ = 0;
    int64_t firstRow_ = 0;
    int64_t columns_ = 0;
    int64_t rows_ = 0;
    std::optional<TRect> whole_;
};

// The picture of one frame: only the frame's pixels are copied, whatever the picture's size.
TPicture PreviewFramePicture(const TPicture& picture, const TRect& frame);
