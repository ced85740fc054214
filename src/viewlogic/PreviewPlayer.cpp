/*
 * Keeps TPreviewPlayer's looping frame index and frame rate. With a frame count of zero the frame
 * stays 0 and stepping does nothing.
 */
#include "PreviewPlayer.h"

#include <algorithm>

namespace {

constexpr int kMillisecondsPerSecond = 1000;

}  // namespace

void TPreviewPlayer::SetFps(int fps) { fps_ = std::clamp(fps, kMinFps, kMaxFps); }

// Adding half of fps_ before dividing rounds to nearest: 60 fps gives 1030 / 60 = 17 ms. SetFps
// and the default keep fps_ at 1 or more.
int TPreviewPlayer::IntervalMs() const { return (kMillisecondsPerSecond + fps_ / 2) / fps_; }

void TPreviewPlayer::SetFrameCount(int64_t count) {
    frameCount_ = std::max<int64_t>(count, 0);
    if (frame_ >= frameCount_) {
        frame_ = 0;
    }
}

void TPreviewPlayer::Next() {
    if (frameCount_ > 0) {
        frame_ = (frame_ + 1) % frameCount_;
    }
}

void TPreviewPlayer::Previous() {
    if (frameCount_ > 0) {
        // Adding frameCount_ - 1 instead of subtracting 1 keeps the operand non-negative: frame 0
        // of 5 gives 4.
        frame_ = (frame_ + frameCount_ - 1) % frameCount_;
    }
}

void TPreviewPlayer::Tick() {
    if (playing_) {
        Next();
    }
}
