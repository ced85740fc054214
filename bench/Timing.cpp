#include "Timing.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

std::vector<TimingMedians> MeasureInterleaved(int rounds, const std::vector<TimedStep>& steps) {
    std::vector<std::vector<double>> cpu(steps.size());
    std::vector<std::vector<double>> wall(steps.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < steps.size(); ++i) {
            const double cpuStart = ThreadCpuMilliseconds();
            const auto wallStart = std::chrono::steady_clock::now();
            steps[i].Action();
            const auto wallStop = std::chrono::steady_clock::now();
            cpu[i].push_back(ThreadCpuMilliseconds() - cpuStart);
            wall[i].push_back(std::chrono::duration<double, std::milli>(wallStop - wallStart).count());
            steps[i].Between();
        }
    }
    std::vector<TimingMedians> medians;
    for (size_t i = 0; i < steps.size(); ++i) medians.push_back({Median(cpu[i]), Median(wall[i])});
    return medians;
}
