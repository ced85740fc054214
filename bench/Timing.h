#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// Median wall-clock time of `runs` calls of `action`, in milliseconds. `between` runs after each call,
// outside the measurement (to free what the call produced).
template <typename Action, typename Between>
double MedianMilliseconds(int runs, Action&& action, Between&& between) {
    std::vector<double> times;
    times.reserve(size_t(runs));
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        action();
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        between();
    }
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}
