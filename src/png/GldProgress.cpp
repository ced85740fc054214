/*
 * Keeps the current phase's start, its span in points and the highest value handed out. Start
 * comes first, then OpenPhase before each phase, then Advance within it.
 */
#include "GldProgress.h"

namespace {
constexpr int kWholePhase = 100;
}

void TGLDProgressPhases::Start() {
    base_ = 0;
    last_ = 0;
    span_ = 0;
    left_ = kPointsAfterStart;
}

void TGLDProgressPhases::OpenPhase(int64_t divisor, int percent) {
    base_ += span_;
    last_ = base_;
    left_ -= span_;
    divisor_ = divisor == 0 ? 1 : divisor;
    // Example: with 99 points left, a 40 percent phase spans 40 * 99 / 100 = 39 points, and the
    // next phase opens with 60 left.
    span_ = (percent > 0 && percent < kWholePhase) ? percent * left_ / kWholePhase : left_;
}

std::optional<int> TGLDProgressPhases::Advance(int64_t phaseValue) {
    const int64_t value = base_ + phaseValue;
    if (value <= last_) {
        return std::nullopt;
    }
    last_ = int(value);
    return last_;
}
