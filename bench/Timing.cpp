/*
 * Times steps in interleaved rounds, taking CPU and wall-clock readings around each action, and
 * reduces each step's samples to medians.
 */
#include "Timing.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

double Milliseconds(const timeval& time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; }

// The measuring thread's CPU time and that of the child processes ended and waited for so far, so
// that work handed to a helper process is counted.
double CpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    rusage children{};
    // Only children already waited for appear in these figures, so a helper process must have
    // ended before the step's closing reading.
    getrusage(RUSAGE_CHILDREN, &children);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6 + Milliseconds(children.ru_utime) +
           Milliseconds(children.ru_stime);
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // Example: 3, 1, 4, 2 sorts to 1, 2, 3, 4, and the median is (2 + 3) / 2 = 2.5; no samples
    // give 0.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

std::vector<TimingMedians> MeasureInterleaved(int rounds, const std::vector<TimedStep>& steps) {
    std::vector<std::vector<double>> cpu(steps.size());
    std::vector<std::vector<double>> wall(steps.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < steps.size(); ++i) {
            const double cpuStart = CpuMilliseconds();
            const auto wallStart = std::chrono::steady_clock::now();
            // Example: two steps over three rounds run as A, B, A, B, A, B.
            steps[i].Action();
            const auto wallStop = std::chrono::steady_clock::now();
            cpu[i].push_back(CpuMilliseconds() - cpuStart);
            wall[i].push_back(std::chrono::duration<double, std::milli>(wallStop - wallStart).count());
            // Between runs after both readings, so its freeing work is never counted.
            steps[i].Between();
        }
    }
    std::vector<TimingMedians> medians;
    for (size_t i = 0; i < steps.size(); ++i) medians.push_back({Median(cpu[i]), Median(wall[i])});
    return medians;
}
