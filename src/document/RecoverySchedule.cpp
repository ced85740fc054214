/*
 * Tracks the first and the last change not yet copied; Copied resets the wait, so Due is empty
 * until the next change.
 */
#include "RecoverySchedule.h"

#include <algorithm>

void TRecoverySchedule::Changed(TTime now) {
    if (!first_) {
        first_ = now;
    }
    last_ = now;
}

void TRecoverySchedule::Copied() { first_.reset(); }

std::optional<TRecoverySchedule::TTime> TRecoverySchedule::Due() const {
    if (!first_) {
        return std::nullopt;
    }
    // First change at 0 s and last at 29 s gives min(31 s, 30 s) = 30 s.
    return std::min(last_ + kQuietDelay, *first_ + kLongestDelay);
}

bool TRecoverySchedule::IsDue(TTime now) const {
    const auto due = Due();
    return due && *due <= now;
}

bool TRecoverySchedule::IsLate(TTime now) const {
    return first_ && now >= *first_ + kLongestDelay + kQuietDelay;
}
