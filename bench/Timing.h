#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

// Medians in milliseconds. CPU time is this thread's own (user and system), so it stays meaningful
// on a machine busy with other work; wall-clock time also counts the waits for the processor.
struct TimingMedians {
    double CpuMs = 0;
    double WallMs = 0;
};

inline double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Times `runs` calls of `action`. `between` runs after each call, outside the measurement (to free
// what the call produced).
template <typename Action, typename Between>
TimingMedians MeasureMedians(int runs, Action&& action, Between&& between) {
    std::vector<double> cpu;
    std::vector<double> wall;
    for (int run = 0; run < runs; ++run) {
        const double cpuStart = ThreadCpuMilliseconds();
        const auto wallStart = std::chrono::steady_clock::now();
        action();
        const auto wallStop = std::chrono::steady_clock::now();
        cpu.push_back(ThreadCpuMilliseconds() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::milli>(wallStop - wallStart).count());
        between();
    }
    return {Median(cpu), Median(wall)};
}
