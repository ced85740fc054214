#include "AxisGrid.h"

#include <vector>

#include "AxisBackground.h"
#include "AxisLines.h"
#include "AxisRepetition.h"

namespace {

// An axis with at least one line in this many of the background is a sheet of pieces, not of tiles.
constexpr int kMostlyBackground = 10;

// Cells from the first line, the lines after the last whole one (if any) all background.
bool FromFirstLine(const TAxisProfile& axis, const TAxisGrid& pieces, uint32_t background) {
    if (pieces.Offset != 0) {
        return false;
    }
    for (int i = axis.Extent / pieces.Cell * pieces.Cell; i < axis.Extent; ++i) {
        if (!IsLineOf(axis, i, background)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<TAxisGrid> DetectAxisGrid(const TAxisProfile& axis) {
    if (std::optional<TAxisGrid> lines = DetectLines(axis, LineRuns(axis, true))) {
        return lines;
    }
    const std::vector<TLineRun> runs = LineRuns(axis, false);
    if (std::optional<TAxisGrid> lines = DetectLines(axis, runs)) {
        return lines;
    }
    // Pieces on a background: some lines wholly background. A few such lines among tiles are chance.
    const std::optional<uint32_t> background = BackgroundKey(runs);
    if (background && BackgroundLines(runs, *background) * kMostlyBackground >= axis.Extent) {
        // Pieces that fit no grid (one sprite) have outlines, not tile edges.
        const std::optional<TAxisGrid> pieces = DetectBackgroundGrid(axis, *background);
        if (!pieces) {
            return DetectClearRepetition(axis);
        }
        // Tiles with clear parts touch within the larger blocks that the background sets apart.
        const std::optional<TAxisGrid> tiles = DetectRepetition(axis, pieces->Cell);
        if (tiles && tiles->Cell < pieces->Cell && pieces->Cell % tiles->Cell == 0 &&
            (pieces->Offset - tiles->Offset) % tiles->Cell == 0) {
            return tiles;
        }
        // Pieces set apart only after a margin or up to a cut last cell may be tiles and sprites
        // that touch here and there, whose edges or gutters fill the picture with whole cells.
        if (!FromFirstLine(axis, *pieces, *background)) {
            for (const std::optional<TAxisGrid>& filling :
                 {DetectFillingRepetition(axis), DetectClearRepetition(axis)}) {
                if (filling && filling->Offset == 0 && axis.Extent % filling->Cell == 0) {
                    return filling;
                }
            }
        }
        return pieces;
    }
    const std::optional<TAxisGrid> tiles = DetectRepetition(axis);
    if (!tiles) {
        return DetectClearRepetition(axis);
    }
    const TAxisGrid lined = HiddenLines(axis, *tiles);
    // Tiles that touch start at the first line; strong edges repeating after a margin are the
    // blocks of a page or a screenshot, or the outlines of pieces on a background.
    return lined.Evidence == TAxisEvidence::Lines || lined.Offset == 0 ? std::optional<TAxisGrid>(lined)
                                                                       : DetectClearRepetition(axis);
}
