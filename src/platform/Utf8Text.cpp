#include "Utf8Text.h"

namespace {

constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuationBits = 0x80;

bool IsContinuation(unsigned char byte) { return (byte & kContinuationMask) == kContinuationBits; }

// Bytes of the lead byte's sequence as its high bits announce it (1 for ASCII and stray bytes).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead <= 0xEF ? 3 : 1;
    }
    return lead >= 0xC2 ? 2 : 1;
}

// Bytes of the character starting at text[at]; a broken sequence counts its lead byte alone.
size_t CharacterBytes(std::string_view text, size_t at) {
    const size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
    if (at + length > text.size()) {
        return 1;
    }
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) {
            return 1;
        }
    }
    return length;
}

}  // namespace

size_t Utf8PrefixBytes(std::string_view text, size_t count) {
    size_t at = 0;
    for (size_t characters = 0; characters < count && at < text.size(); ++characters) {
        at += CharacterBytes(text, at);
    }
    return at;
}

std::string Utf8Mid(std::string_view text, size_t first, size_t count) {
    const std::string_view rest = text.substr(Utf8PrefixBytes(text, first));
    return std::string(rest.substr(0, Utf8PrefixBytes(rest, count)));
}
