/*
 * Parses a blank-trimmed decimal integer with std::from_chars.
 */
#include "DecimalText.h"

#include <charconv>

namespace {

constexpr const char* kBlanks = " \t";

}  // namespace

std::optional<int64_t> DecimalNumber(const std::string& text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const size_t last = text.find_last_not_of(kBlanks);
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars accepts '-' but not '+', so one '+' is dropped unless it stands alone or precedes
    // '-'.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-') {
        ++begin;
    }
    int64_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, 10);
    // Overflow and leftovers such as "1 2" or "12a" both give nothing.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}
