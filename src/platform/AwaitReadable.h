#pragma once

#include <chrono>

// Waits until descriptor has something to read or has ended (a pipe or socket whose other end is
// closed, a process descriptor whose process ended), at most for the time given; false when the
// time passed first. Zero only looks.
bool AwaitReadable(int descriptor, std::chrono::milliseconds longest);
