#include "AxisGrid.h"

#include <vector>

#include "AxisBackground.h"
#include "AxisLines.h"
#include "AxisRepetition.h"

namespace {

// An axis with at least one line in this many of the background is a sheet of pieces, not of tiles.
constexpr int kMostlyBackground = 10;

// Lines after the last whole cell that are not all background: a cut piece.
bool CutsAPiece(const TAxisProfile& axis, const TAxisGrid& pieces, uint32_t background) {
    const int pitch = pieces.Cell + pieces.Spacing;
    for (int i = pieces.Offset + (axis.Extent - pieces.Offset) / pitch * pitch; i < axis.Extent; ++i) {
        if (!IsLineOf(axis, i, background)) {
            return true;
        }
    }
    return false;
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
        // Pieces set apart only up to a cut last piece may be tiles and sprites that touch here and
        // there, whose edges or gutters fill the picture with whole cells.
        if (CutsAPiece(axis, *pieces, *background)) {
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
    if (lined.Evidence == TAxisEvidence::Lines || lined.Offset == 0) {
        return lined;
    }
    const std::optional<TAxisGrid> pieces = DetectClearRepetition(axis);
    return pieces && pieces->Offset == 0 ? pieces : std::nullopt;
}
