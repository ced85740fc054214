#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Harness.h"

// Names of the decoders in table order; ours comes first, the peers after it.
const std::vector<std::string>& DecoderNames();

// A new harness for a decoder of DecoderNames().
std::unique_ptr<DecodeHarness> MakeDecodeHarness(const std::string& name);

// Our encoder, then the peers.
std::vector<std::unique_ptr<EncodeHarness>> MakeEncodeHarnesses();
