#include "RunningProcess.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A killed process is gone within a few milliseconds unless it sleeps in the system; the caller
// (often the window's thread) waits no longer than this.
constexpr std::chrono::milliseconds kKillWait{250};
// Looks at it again after this, then after twice as long each time up to the longest: a quick end is
// seen at once, a slow one costs few looks.
constexpr std::chrono::microseconds kFirstKillLook{20};
constexpr std::chrono::microseconds kLongestKillLook{5000};

}  // namespace

bool TRunningProcess::Kill() {
    if (HasEnded()) {
        return true;
    }
    // One that did not go at the first call is still asleep: waiting again would hold the caller
    // once more for nothing.
    if (killed_) {
        return false;
    }
    killed_ = true;
    SendKill();
    const auto until = std::chrono::steady_clock::now() + kKillWait;
    auto look = kFirstKillLook;
    while (!HasEnded()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(look);
        look = std::min(look * 2, kLongestKillLook);
    }
    return true;
}
