#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "Picture.h"

// The most memory the undo history of a picture keeps; the oldest steps are dropped first.
constexpr int64_t kMaxHistoryBytes = int64_t(512) << 20;

// The picture being edited with its undo history. Every edit below changes the picture as the
// TPicture operation of the same name does and is one step of the history, recorded before anything
// changes: a command that changes pixels calls one of them and is undone as a whole. A step keeps
// only what it overwrote: the old pixels and alpha of the rectangle it changed, the whole old
// picture only when the size changes or the picture is replaced.
class TEditedPicture {
public:
    explicit TEditedPicture(int64_t maxHistoryBytes = kMaxHistoryBytes);
    TEditedPicture(const TEditedPicture&) = delete;
    TEditedPicture& operator=(const TEditedPicture&) = delete;

    // The picture as it is now; the object stays the same for the picture's whole life.
    const TPicture& Current() const { return picture_; }
    const TBitmap& Pixels() const { return picture_.Pixels(); }
    int Width() const { return picture_.Width(); }
    int Height() const { return picture_.Height(); }
    bool Empty() const { return picture_.Empty(); }
    TPicture CopyRect(const TRect& rect) const { return picture_.CopyRect(rect); }

    // A picture opened from a file (or a new one): it replaces the current one with a new, empty
    // history, in the clean state.
    void Open(TPicture picture);

    // The edits. One that changes nothing (a rectangle wholly outside the picture, an empty source)
    // records nothing.
    void FillRect(const TRect& rect);
    void StretchDraw(const TRect& dest, const TPicture& source);
    void ResizeCanvas(int width, int height, bool stretch);
    void Replace(TPicture picture);

    // Whether a resize of the canvas to width x height can be undone: a step larger than the
    // history's bound is made without one.
    bool CanUndoResize(int width, int height) const;

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // Each does nothing when there is nothing to undo or redo.
    void Undo();
    void Redo();

    // The clean state is the picture as last opened or saved; undoing or redoing back to it makes the
    // picture clean again. It is lost when the steps that lead back to it are.
    bool IsClean() const { return clean_ == done_; }
    void MarkClean() { clean_ = done_; }
    // No state of the history is clean: the picture differs from its file until it is saved.
    void MarkUnsaved() { clean_.reset(); }

    // The first row that the last change of the picture (an edit, undo, redo or opening) may have
    // touched: the rows above it are as they were. 0 after a change of the whole picture.
    int LastChangeTop() const { return lastChangeTop_; }

    // Memory the history holds: every step's record, pixels, alpha and palettes of its own (a
    // palette that did not change is shared with the picture).
    int64_t HistoryBytes() const { return bytes_; }

private:
    // A step keeps the other state of what it changed: before the change while it is done, after it
    // while it is undone. Swapping it with the picture undoes or redoes it.
    struct TStep {
        // The whole picture, or the rectangle the change was clipped to.
        bool Whole = false;
        TRect Rect;
        TPicture Other;
        // Memory of the larger of the two states, so that swapping never changes what the history
        // holds.
        int64_t Bytes = 0;
    };

    // Records a change of rect (clipped to the picture) made by change; a change wholly outside the
    // picture is made without a step.
    template <typename Change>
    void ChangeRect(const TRect& rect, Change change);
    // Memory of a step holding a width x height part of the picture, with or without alpha, and a
    // palette of its own of paletteBytes; of a step holding held.
    int64_t StepBytes(int width, int height, bool alpha, int64_t paletteBytes) const;
    int64_t StepBytes(const TPicture& held) const;
    void Record(TStep step);
    void Swap(TStep& step);
    void DropRedoSteps();
    void DropOldestStep();
    void Clear();

    TPicture picture_;
    std::deque<TStep> steps_;
    // Steps done: steps_[0, done_) can be undone, steps_[done_, end) redone.
    size_t done_ = 0;
    // done_ at the clean state, none when no step leads back to it.
    std::optional<size_t> clean_ = 0;
    int64_t bytes_ = 0;
    int64_t maxBytes_;
    int lastChangeTop_ = 0;
};
