#pragma once

#include <functional>
#include <vector>

// Medians in milliseconds. CPU time is the measuring thread's own (user and system) and that of the
// child processes it ran to their end, so it stays meaningful on a machine busy with other work;
// wall-clock time also counts the waits for the processor.
struct TimingMedians {
    double CpuMs = 0;
    double WallMs = 0;
};

// One thing to time: Action is measured; Between runs after it, unmeasured (to free what it produced).
struct TimedStep {
    std::function<void()> Action;
    std::function<void()> Between;
};

// Runs every step once per round, for `rounds` rounds, so that a change in the machine's load falls
// on all steps alike; returns the medians per step, in the order of the steps.
std::vector<TimingMedians> MeasureInterleaved(int rounds, const std::vector<TimedStep>& steps);
