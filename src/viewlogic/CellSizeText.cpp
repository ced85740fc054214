#include "CellSizeText.h"

#include <charconv>
#include <cstdint>

#include "ViewGeometry.h"

namespace {

constexpr char kDivisionMark = '/';
constexpr const char* kBlanks = " \t";

std::optional<int> UsableCellSize(int64_t size) {
    if (size <= 0 || size > kMaxGridCoordinate) {
        return std::nullopt;
    }
    return int(size);
}

// A decimal integer with an optional sign and surrounding blanks; nothing for anything else,
// including numbers beyond 64 bits.
std::optional<int64_t> DecimalNumber(const std::string& text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const size_t last = text.find_last_not_of(kBlanks);
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+' && end - begin > 1 && begin[1] != '-') {
        ++begin;
    }
    int64_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, 10);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<int> ParseCellSize(const std::string& text, int otherCellSize, int pictureExtent) {
    if (text.empty() || (text.size() == 1 && text[0] == kDivisionMark)) {
        return UsableCellSize(otherCellSize);
    }
    if (text[0] == kDivisionMark) {
        const std::optional<int64_t> cells = DecimalNumber(text.substr(1));
        if (!cells || *cells == 0) {
            return std::nullopt;
        }
        return UsableCellSize(pictureExtent / *cells);
    }
    const std::optional<int64_t> size = DecimalNumber(text);
    if (!size) {
        return std::nullopt;
    }
    return UsableCellSize(*size);
}
