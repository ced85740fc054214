/*
 * Runs a job on a std::async thread that reports a percent into an atomic. A wait note reads that
 * percent as a fraction from 0 to 1, and the note shows only if the job outlasts kProgressDelayMs.
 */
#include "ProgressWork.h"

#include <atomic>
#include <chrono>
#include <future>

#include "WaitNote.h"

void RunWithProgress(QWidget* parent, const QString& note,
                     const std::function<void(const TPercentProgress&)>& work) {
    std::atomic<int> percent = 0;
    std::future<void> done = std::async(
        std::launch::async, [&] { work([&](int told) { percent.store(told, std::memory_order_relaxed); }); });
    if (done.wait_for(std::chrono::milliseconds(kProgressDelayMs)) != std::future_status::ready) {
        TWaitNote box(
            parent, note, false,
            [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            [&] { return percent.load(std::memory_order_relaxed) / 100.0; });
        box.Run();
    }
    // get rethrows anything work threw, and it does so only after the note has closed.
    done.get();
}
