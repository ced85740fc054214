#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Corpus.h"

// The name of our codec's harnesses; the peers carry their library's name.
constexpr const char* kOursName = "ours";
// zlib's and ISA-L's inflate alone on the image data: the limits of any decoder that must inflate.
constexpr const char* kZlibInflateName = "inflate";
constexpr const char* kIsalInflateName = "isal-inflate";

// One decoder under measurement. Prepare and Release are not measured, Decode is: it takes the file
// prepared before and produces its full output, which stays alive until Release.
class DecodeHarness {
public:
    virtual ~DecodeHarness() = default;
    virtual std::string Name() const = 0;
    virtual void Prepare(const std::vector<uint8_t>& file) = 0;
    // False when the decoder failed.
    virtual bool Decode() = 0;
    // Bytes of the output of the last Decode.
    virtual size_t OutputBytes() const = 0;
    virtual void Release() = 0;
    // Whether the last decode equals libpng's decode of the file; absent when not checked.
    virtual std::optional<bool> MatchesLibpng(const std::vector<uint8_t>&) const { return std::nullopt; }
};

enum class EncodeFilter { None, Adaptive };
constexpr EncodeFilter kEncodeFilters[] = {EncodeFilter::None, EncodeFilter::Adaptive};

// One encoder under measurement, at its default compression level; Encode is measured.
class EncodeHarness {
public:
    virtual ~EncodeHarness() = default;
    virtual std::string Name() const = 0;
    // Builds the encoder's own input for the picture (the pixels our reader would have produced).
    virtual void Prepare(const RawImage& image) = 0;
    // Returns the size of the PNG file written.
    virtual size_t Encode(EncodeFilter filter) = 0;
    virtual void Release() = 0;
    // Whether libpng decodes the last file written to the picture; absent when not checked.
    virtual std::optional<bool> OutputMatches(const RawImage&) { return std::nullopt; }
};
