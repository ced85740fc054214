#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Peak resident memory of this process over a window, from the kernel's high-water mark (Linux).
class PeakMemoryWindow {
public:
    // Resets the high-water mark to the present resident size and records that size.
    void Start();
    // Highest resident size since Start, less the size at Start, in bytes.
    int64_t PeakAboveStart() const;

private:
    int64_t startBytes_ = 0;
};

// Peak resident memory that step takes above the memory before it, in bytes; the free pages of the
// heap are given back first, so that step cannot reuse them unseen.
int64_t PeakBytesOf(const std::function<void()>& step);

// Highest resident size of this process so far, in bytes.
int64_t PeakResidentBytes();

// Makes every large block come from the system and go back to it when freed, so that a measured step
// cannot reuse, unseen, memory an earlier step left resident.
void ReturnLargeBlocksToSystem();
// Gives the free pages of the heap back to the system, for the same reason for small blocks.
void ReleaseFreeHeapPages();

// Runs this program again with the given arguments and returns the number on its standard output.
std::optional<int64_t> RunSelfForNumber(const std::vector<std::string>& args);
