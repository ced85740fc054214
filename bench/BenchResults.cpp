/*
 * Lookups into one picture's results, by decoder or by encoder and filter, plus the filter's
 * printable label.
 */
#include "BenchResults.h"

const DecodeResult* ImageResult::FindDecode(const std::string& decoder) const {
    // Linear scan where the first match wins; null means no result under that name, so callers
    // must check.
    for (const DecodeResult& result : Decodes)
        if (result.Decoder == decoder) return &result;
    return nullptr;
}

const EncodeResult* ImageResult::FindEncode(const std::string& encoder, EncodeFilter filter) const {
    for (const EncodeResult& result : Encodes)
        if (result.Encoder == encoder && result.Filter == filter) return &result;
    return nullptr;
}

const char* FilterName(EncodeFilter filter) { return filter == EncodeFilter::None ? "none" : "adaptive"; }
