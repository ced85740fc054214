/*
 * Works out the preview's frames from a grid and an optional selection. CellsWithin finds the one
 * run of whole cells inside the bounds along each axis, the constructor keeps both runs (or the
 * bounds alone when a run is empty), and Rect maps a frame index back to a cell rectangle through
 * the layout.
 */
#include "PreviewFrames.h"

namespace {

// The whole cells of axis lying within [low, high): their first index and how many.
struct TCellRun {
    int64_t First = 0;
    int64_t Count = 0;
};

// Cells follow each other, so those inside the bounds are one run.
TCellRun CellsWithin(const TSheetAxis& axis, int64_t low, int64_t high) {
    TCellRun run;
    for (int64_t k = 0; k < axis.Count; ++k) {
        // A cell cut by the picture's edge is never counted, even when it lies inside the
        // selection.
        if (axis.IsWhole(k) && axis.CellStart(k) >= low && axis.CellEnd(k) <= high) {
            if (run.Count == 0) {
                run.First = k;
            }
            ++run.Count;
        }
    }
    return run;
}

}  // namespace

TPreviewFrames::TPreviewFrames(const TSheetGrid& grid, int width, int height,
                               const std::optional<TRect>& selection)
    : layout_(grid, width, height) {
    const TRect bounds = selection.value_or(::Rect(0, 0, width, height));
    const TCellRun across = CellsWithin(layout_.Across(), bounds.Left, bounds.Right);
    const TCellRun down = CellsWithin(layout_.Down(), bounds.Top, bounds.Bottom);
    if (across.Count > 0 && down.Count > 0) {
        firstColumn_ = across.First;
        firstRow_ = down.First;
        columns_ = across.Count;
        rows_ = down.Count;
    } else if (bounds.Width() > 0 && bounds.Height() > 0) {
        whole_ = bounds;
        columns_ = rows_ = 1;
    }
}

TRect TPreviewFrames::Rect(int64_t index) const {
    if (whole_) {
        return *whole_;
    }
    // Reading order: with 3 columns, index 4 is row firstRow_ + 1, column firstColumn_ + 1.
    return layout_.CellRect(firstRow_ + index / columns_, firstColumn_ + index % columns_);
}

TPicture PreviewFramePicture(const TPicture& picture, const TRect& frame) { return picture.CopyRect(frame); }
