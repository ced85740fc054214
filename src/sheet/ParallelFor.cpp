/*
 * Runs indexed work on several threads that each pull the next index from one shared atomic
 * counter, with the calling thread as one of the workers. A shared failure flag makes every worker
 * stop taking indices after the first exception, which is kept and rethrown once all threads have
 * joined.
 */
#include "ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int WorkerCount() { return int(std::max(1u, std::thread::hardware_concurrency())); }

void ParallelFor(int64_t count, const std::function<void(int64_t)>& work) {
    std::atomic<int64_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto run = [&] {
        for (int64_t i = next++; i < count && !failed; i = next++) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure) {
                    failure = std::current_exception();
                }
                failed = true;
            }
        }
    };
    std::vector<std::thread> threads;
    // One thread fewer than the workers is started because the caller runs too; with count 1 none
    // starts, and with count 0 the caller's run returns at once.
    for (int t = 1; t < std::min<int64_t>(WorkerCount(), count); ++t) {
        threads.emplace_back(run);
    }
    run();
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
