/*
 * Turns a cell-size edit's text into a pixel size, passing every result through one range check.
 */
#include "CellSizeText.h"

#include <cstdint>

#include "DecimalText.h"
#include "ViewGeometry.h"

namespace {

constexpr char kDivisionMark = '/';

std::optional<int> UsableCellSize(int64_t size) {
    if (size <= 0 || size > kMaxGridCoordinate) {
        return std::nullopt;
    }
    return int(size);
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
        // The division truncates: "/3" over a 100-pixel extent gives 33. "/200" gives 0, which
        // UsableCellSize refuses.
        return UsableCellSize(pictureExtent / *cells);
    }
    const std::optional<int64_t> size = DecimalNumber(text);
    if (!size) {
        return std::nullopt;
    }
    return UsableCellSize(*size);
}
