/*
 * Polls one descriptor against a fixed deadline; an interrupted wait resumes with only the time
 * left.
 */
#include "AwaitReadable.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

bool AwaitReadable(int descriptor, std::chrono::milliseconds longest) {
    const auto until = std::chrono::steady_clock::now() + longest;
    for (;;) {
        // Rounded up so the wait never ends early; a passed deadline polls with zero.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd watched{descriptor, POLLIN, 0};
        const int ready = poll(&watched, 1, int(std::max<int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready != 0;
    }
}
