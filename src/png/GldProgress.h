#pragma once

#include <cstdint>
#include <optional>

// Splits the progress 0..100 into phases. Each phase gets a share of the points left; a value is
// handed out only when it is higher than every value before, so progress never repeats or goes back.
class TGLDProgressPhases {
public:
    // Points left after a start; the last point is kept for the end report (100).
    static constexpr int kPointsAfterStart = 99;

    void Start();
    // Closes the current phase and opens the next: percent of the points left (all of them for
    // percent 0 or >= 100), divided into divisor units (0 counts as 1).
    void OpenPhase(int64_t divisor, int percent);
    // The overall value for phaseValue points into the current phase, when it is new.
    std::optional<int> Advance(int64_t phaseValue);

    int Base() const { return base_; }
    int Span() const { return span_; }
    int Left() const { return left_; }
    int64_t Divisor() const { return divisor_; }

private:
    int base_ = 0;
    int last_ = 0;
    int span_ = 0;
    int left_ = 0;
    int64_t divisor_ = 1;
};
