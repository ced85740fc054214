#pragma once

#include "BenchResults.h"

#include <ostream>
#include <vector>

// The tables (corpus, decoding, decoding memory, encoding, targets) and the machine-readable
// "ratio IMAGE OPERATION PEER VALUE" lines.
void PrintReport(std::ostream& out, const std::vector<ImageResult>& images, const RunSettings& settings);
