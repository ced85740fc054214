#pragma once

#include <chrono>
#include <optional>

// When the recovery copy of unsaved work is due: once the changes have stopped for a short while,
// and while they go on, at least every so often.
class TRecoverySchedule {
public:
    using TClock = std::chrono::steady_clock;
    using TTime = TClock::time_point;

    static constexpr std::chrono::seconds kQuietDelay{2};
    static constexpr std::chrono::seconds kLongestDelay{30};

    // A change that the copy does not hold yet.
    void Changed(TTime now);
    // The copy holds every change so far (or there is no unsaved work left to copy).
    void Copied();

    // When the copy is due; nothing while it holds every change.
    std::optional<TTime> Due() const;
    bool IsDue(TTime now) const;
    // The copy is overdue by more than the quiet delay: changes keep coming faster than a copy is
    // made, so the next one should not wait for a pause.
    bool IsLate(TTime now) const;

private:
    // The first and the last change the copy does not hold.
    std::optional<TTime> first_;
    TTime last_{};
};
