#pragma once

#include <cstdint>
#include <functional>

// Threads for work spread over the machine: one per core, at least one.
int WorkerCount();

// Runs work(i) for every i in [0, count) on WorkerCount() threads, each taking the next i as it is
// free. The first exception stops the others from taking more and is raised once all have stopped.
void ParallelFor(int64_t count, const std::function<void(int64_t)>& work);
