#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Harness.h"
#include "Timing.h"

struct DecodeResult {
    std::string Decoder;
    bool Ok = false;
    TimingMedians Time;
    size_t OutputBytes = 0;
    // Peak resident memory of one decode in a fresh process, above the memory before it.
    std::optional<int64_t> PeakBytes;
    // Ours only: whether the pixels equal libpng's.
    std::optional<bool> SameAsLibpng;
};

struct EncodeResult {
    std::string Encoder;
    EncodeFilter Filter = EncodeFilter::None;
    TimingMedians Time;
    size_t FileBytes = 0;
    // Ours only: whether libpng decodes the file written to the picture.
    std::optional<bool> DecodesToPicture;
};

struct ImageResult {
    std::string Name;
    std::string Description;
    int Width = 0;
    int Height = 0;
    size_t PixelBytes = 0;
    size_t FileBytes = 0;
    std::vector<DecodeResult> Decodes;
    std::vector<EncodeResult> Encodes;

    const DecodeResult* FindDecode(const std::string& decoder) const;
    const EncodeResult* FindEncode(const std::string& encoder, EncodeFilter filter) const;
};

struct RunSettings {
    int DecodeRuns = 9;
    int EncodeRuns = 5;
};

const char* FilterName(EncodeFilter filter);
