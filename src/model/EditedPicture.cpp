#include "EditedPicture.h"

#include <algorithm>
#include <utility>

namespace {

// What the allocator takes for a block of size bytes: its header, rounded up to its alignment, and
// never less than its smallest block.
constexpr int64_t kAllocationHeader = 8;
constexpr int64_t kAllocationAlignment = 16;
constexpr int64_t kSmallestAllocation = 32;
int64_t AllocationBytes(int64_t size) {
    if (size <= 0) {
        return 0;
    }
    return std::max(kSmallestAllocation, (size + kAllocationHeader + kAllocationAlignment - 1) /
                                             kAllocationAlignment * kAllocationAlignment);
}

// The list of steps keeps each in a block of its own (a step is larger than the list's blocks hold
// two of) and a pointer to it in its index, which doubles as it grows.
template <typename T>
int64_t ListEntryBytes() {
    return AllocationBytes(int64_t(sizeof(T))) + 2 * int64_t(sizeof(T*));
}

int64_t PlaneBytes(int64_t width, int64_t height, int bits) { return (width * bits + 31) / 32 * 4 * height; }

TRect Clipped(const TRect& rect, int width, int height) {
    return Rect(std::clamp(rect.Left, 0, width), std::clamp(rect.Top, 0, height),
                std::clamp(rect.Right, 0, width), std::clamp(rect.Bottom, 0, height));
}

}  // namespace

// What one step of the history takes: its record in the list of steps, the pixels and alpha it
// holds and its palette unless that is the picture's own.
int64_t TEditedPicture::StepBytes(int width, int height, bool alpha, int64_t paletteBytes) const {
    return ListEntryBytes<TStep>() +
           AllocationBytes(PlaneBytes(width, height, PixelFormatBits(picture_.PixelFormat()))) +
           (alpha ? AllocationBytes(PlaneBytes(width, height, 8)) : 0) + AllocationBytes(paletteBytes);
}

int64_t TEditedPicture::StepBytes(const TPicture& held) const {
    const TBitmap& pixels = held.Pixels();
    const int64_t palette = pixels.SharesPaletteWith(picture_.Pixels()) ? 0 : pixels.PaletteBytes();
    return ListEntryBytes<TStep>() + AllocationBytes(pixels.PixelBytes()) +
           (held.HasAlpha() ? AllocationBytes(held.Alpha().PixelBytes()) : 0) + AllocationBytes(palette);
}

TEditedPicture::TEditedPicture(int64_t maxHistoryBytes) : maxBytes_(maxHistoryBytes) {}

void TEditedPicture::Open(TPicture picture) {
    Clear();
    picture_ = std::move(picture);
    clean_ = 0;
    lastChangeTop_ = 0;
}

template <typename Change>
void TEditedPicture::ChangeRect(const TRect& rect, Change change) {
    const TRect clipped = Clipped(rect, Width(), Height());
    if (clipped.Width() <= 0 || clipped.Height() <= 0) {
        lastChangeTop_ = Height();
        return;
    }
    TStep step{false, clipped, picture_.CopyRect(clipped), 0};
    change();
    lastChangeTop_ = clipped.Top;
    // Undone, the step holds the changed part, which shares the picture's palette.
    step.Bytes =
        std::max(StepBytes(step.Other), StepBytes(clipped.Width(), clipped.Height(), picture_.HasAlpha(), 0));
    Record(std::move(step));
}

void TEditedPicture::FillRect(const TRect& rect) {
    ChangeRect(rect, [&] { picture_.FillRect(rect); });
}

void TEditedPicture::StretchDraw(const TRect& dest, const TPicture& source) {
    if (source.Empty()) {
        lastChangeTop_ = Height();
        return;
    }
    ChangeRect(dest, [&] { picture_.StretchDraw(dest, source); });
}

void TEditedPicture::ResizeCanvas(int width, int height, bool stretch) {
    Replace(picture_.Resized(width, height, stretch));
}

bool TEditedPicture::CanUndoResize(int width, int height) const {
    const int64_t palette = picture_.Pixels().PaletteBytes();
    return std::max(StepBytes(Width(), Height(), picture_.HasAlpha(), palette),
                    StepBytes(width, height, picture_.HasAlpha(), palette)) <= maxBytes_;
}

void TEditedPicture::Replace(TPicture picture) {
    TStep step{true, Rect(0, 0, 0, 0), std::move(picture_), 0};
    picture_ = std::move(picture);
    lastChangeTop_ = 0;
    // Undone, the step holds the new picture, whose palette the old one may not share.
    step.Bytes = std::max(StepBytes(step.Other), ListEntryBytes<TStep>() +
                                                     AllocationBytes(picture_.Pixels().PixelBytes()) +
                                                     AllocationBytes(picture_.Alpha().PixelBytes()) +
                                                     AllocationBytes(picture_.Pixels().PaletteBytes()));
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
        lastChangeTop_ = 0;
        return;
    }
    TPicture now = picture_.CopyRect(step.Rect);
    picture_.PutBack(step.Other, step.Rect.Left, step.Rect.Top);
    step.Other = std::move(now);
    lastChangeTop_ = step.Rect.Top;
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
