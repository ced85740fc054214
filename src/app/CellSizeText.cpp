/*
 * Parses the text typed for a cell size. Empty text or a lone division mark keeps the other size.
 * "/n" divides the picture extent into n cells. Anything else is a plain number. All results must
 * lie in 1 to kMaxGridCoordinate.
 */
#include "CellSizeText.h"

#include "ViewGeometry.h"

namespace {

const QChar kDivisionMark = u'/';

std::optional<int> UsableCellSize(long long size) {
    if (size <= 0 || size > kMaxGridCoordinate) {
        return std::nullopt;
    }
    return int(size);
}

}  // namespace

std::optional<int> ParseCellSize(const QString& text, int otherCellSize, int pictureExtent) {
    if (text.isEmpty() || text == kDivisionMark) {
        return UsableCellSize(otherCellSize);
    }
    bool converted = false;
    if (text.startsWith(kDivisionMark)) {
        const int cells = text.mid(1).toInt(&converted, 10);
        if (!converted || cells == 0) {
            return std::nullopt;
        }
        // This is integer division: extent 640 with "/3" gives 213. A negative count gives a
        // negative size, which UsableCellSize rejects.
        return UsableCellSize(pictureExtent / cells);
    }
    const int size = text.toInt(&converted, 10);
    if (!converted) {
        return std::nullopt;
    }
    return UsableCellSize(size);
}
