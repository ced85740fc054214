#pragma once

#include <ostream>
#include <vector>

#include "BenchResults.h"

// The tables (corpus, decoding, decoding memory, encoding, targets) and the machine-readable
// "ratio IMAGE OPERATION PEER VALUE" lines.
void PrintReport(std::ostream& out, const std::vector<ImageResult>& images, const RunSettings& settings);
