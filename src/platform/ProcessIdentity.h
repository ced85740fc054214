#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A process told apart from any later one that gets the same id: the id, when it started (in clock
// ticks since the system booted) and the boot it ran in.
struct TProcessIdentity {
    int Pid = 0;
    uint64_t StartTicks = 0;
    std::string BootId;
    friend bool operator==(const TProcessIdentity&, const TProcessIdentity&) = default;
};

// This process.
TProcessIdentity CurrentProcess();

// The process of that id as it runs now, or nothing when no process has the id (or the one that has
// it has ended and waits only to be reaped).
std::optional<TProcessIdentity> RunningProcess(int pid);

// Whether that very process still runs: a process that took over its id since does not count. An
// identity without its boot (known from a file name only) stands for that process in any boot.
bool IsRunning(const TProcessIdentity& process);
