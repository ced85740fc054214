#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// From now on, blocks of memory that the host program or a plug-in allocates with malloc and that are
// large enough to hold pictures come from the memory file open as descriptor, a file shared with the
// window: a picture's block is then already where the window maps it, and is never copied. Smaller
// blocks, and every block in a build with a sanitizer (which keeps malloc to itself), come from the C
// library as before.
void TakeLargeBlocksFrom(int descriptor);

// The offset in that file of size bytes at data, when they lie there at a page boundary.
std::optional<uint64_t> PlaceInMemoryFile(const void* data, size_t size);
