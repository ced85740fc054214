#include "EditedPicture.h"

#include <algorithm>
#include <utility>

namespace {

int64_t PlaneBytes(int64_t width, int64_t height, int bits) { return (width * bits + 31) / 32 * 4 * height; }

// Memory of a width x height part of a picture in the given pixel format, with or without alpha.
int64_t PartBytes(int width, int height, TPixelFormat format, bool alpha) {
    return PlaneBytes(width, height, PixelFormatBits(format)) + (alpha ? PlaneBytes(width, height, 8) : 0);
}

int64_t PictureBytes(const TPicture& picture) {
    return PartBytes(picture.Width(), picture.Height(), picture.PixelFormat(), picture.HasAlpha());
}

TRect Clipped(const TRect& rect, int width, int height) {
    return Rect(std::clamp(rect.Left, 0, width), std::clamp(rect.Top, 0, height),
                std::clamp(rect.Right, 0, width), std::clamp(rect.Bottom, 0, height));
}

}  // namespace

TEditedPicture::TEditedPicture(int64_t maxHistoryBytes) : maxBytes_(maxHistoryBytes) {}

void TEditedPicture::Open(TPicture picture) {
    Clear();
    picture_ = std::move(picture);
    clean_ = 0;
}

template <typename Change>
void TEditedPicture::ChangeRect(const TRect& rect, Change change) {
    const TRect clipped = Clipped(rect, Width(), Height());
    if (clipped.Width() <= 0 || clipped.Height() <= 0) {
        return;
    }
    TStep step{false, clipped, picture_.CopyRect(clipped), 0};
    change();
    step.Bytes = std::max(PictureBytes(step.Other), PartBytes(clipped.Width(), clipped.Height(),
                                                              picture_.PixelFormat(), picture_.HasAlpha()));
    Record(std::move(step));
}

void TEditedPicture::FillRect(const TRect& rect) {
    ChangeRect(rect, [&] { picture_.FillRect(rect); });
}

void TEditedPicture::StretchDraw(const TRect& dest, const TPicture& source) {
    if (source.Empty()) {
        return;
    }
    ChangeRect(dest, [&] { picture_.StretchDraw(dest, source); });
}

void TEditedPicture::ResizeCanvas(int width, int height, bool stretch) {
    Replace(picture_.Resized(width, height, stretch));
}

void TEditedPicture::Replace(TPicture picture) {
    TStep step{true, Rect(0, 0, 0, 0), std::move(picture_), 0};
    picture_ = std::move(picture);
    step.Bytes = std::max(PictureBytes(step.Other), PictureBytes(picture_));
    Record(std::move(step));
}

void TEditedPicture::Record(TStep step) {
    DropRedoSteps();
    if (step.Bytes > maxBytes_) {
        // The change is made without a step, and the older steps no longer lead back from it.
        Clear();
        clean_.reset();
        return;
    }
    while (!steps_.empty() && bytes_ + step.Bytes > maxBytes_) {
        DropOldestStep();
    }
    bytes_ += step.Bytes;
    steps_.push_back(std::move(step));
    ++done_;
}

void TEditedPicture::Swap(TStep& step) {
    if (step.Whole) {
        std::swap(picture_, step.Other);
        return;
    }
    TPicture now = picture_.CopyRect(step.Rect);
    picture_.PutBack(step.Other, step.Rect.Left, step.Rect.Top);
    step.Other = std::move(now);
}

void TEditedPicture::Undo() {
    if (CanUndo()) {
        Swap(steps_[done_ - 1]);
        --done_;
    }
}

void TEditedPicture::Redo() {
    if (CanRedo()) {
        Swap(steps_[done_]);
        ++done_;
    }
}

void TEditedPicture::DropRedoSteps() {
    if (clean_ && *clean_ > done_) {
        clean_.reset();
    }
    while (steps_.size() > done_) {
        bytes_ -= steps_.back().Bytes;
        steps_.pop_back();
    }
}

void TEditedPicture::DropOldestStep() {
    bytes_ -= steps_.front().Bytes;
    steps_.pop_front();
    --done_;
    if (clean_) {
        clean_ = *clean_ > 0 ? std::optional<size_t>(*clean_ - 1) : std::nullopt;
    }
}

void TEditedPicture::Clear() {
    steps_.clear();
    done_ = 0;
    bytes_ = 0;
}
