#pragma once

#include <chrono>
#include <string>

#include "FileStamp.h"

// Watches a file that another program is going to save: it counts as saved once it exists, differs
// from the state it had at the start, and has kept its new state for the settle time (programs
// write a file in several steps).
class TFileSettleWatch {
public:
    using TClock = std::chrono::steady_clock;

    TFileSettleWatch(std::string path, const TFileStamp& start, TClock::duration settle);

    // Looks at the file now; true once it has settled.
    bool Settled();

private:
    std::string path_;
    TFileStamp start_;
    TClock::duration settle_;
    TFileStamp last_;
    TClock::time_point lastChange_;
};
