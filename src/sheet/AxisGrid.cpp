#include "AxisGrid.h"

#include <utility>
#include <vector>

#include "AxisBackground.h"
#include "AxisLines.h"
#include "AxisRepetition.h"

namespace {

// An axis with at least one line in this many of the background is a sheet of pieces, not of tiles.
constexpr int kMostlyBackground = 10;

// Pieces the background sets apart that bear out faint edges or gutters: two may be the parts of
// one drawing.
constexpr int kMinPiecesSetApart = 3;

// Runs of lines that are not all background.
int PieceCount(const TAxisProfile& axis, uint32_t background) {
    int pieces = 0;
    bool inPiece = false;
    for (int i = 0; i < axis.Extent; ++i) {
        const bool content = !IsLineOf(axis, i, background);
        pieces += content && !inPiece ? 1 : 0;
        inPiece = content;
    }
    return pieces;
}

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

// Whole cells of grid along the axis.
int WholeCells(const TAxisProfile& axis, const TAxisGrid& grid) {
    return (axis.Extent - grid.Offset + grid.Spacing) / (grid.Cell + grid.Spacing);
}

}  // namespace

std::optional<TAxisGrid> DetectAxisGrid(const TAxisProfile& axis) {
    const std::vector<TLineRun> runs = LineRuns(axis, false);
    // Pieces on a background: some lines wholly background. A few such lines among tiles are chance.
    const std::optional<uint32_t> background = BackgroundKey(runs);
    const bool mostlyBackground =
        background && BackgroundLines(runs, *background) * kMostlyBackground >= axis.Extent;
    for (const bool drawn : {true, false}) {
        const std::optional<TAxisGrid> lines = DetectLines(axis, drawn ? LineRuns(axis, true) : runs);
        // Gutters of one width before the first and after the last of a row of pieces only look
        // like the frame of one tile (two blocks in a frame are as often one drawing).
        if (lines && WholeCells(axis, *lines) < 2 && mostlyBackground) {
            const std::optional<TAxisGrid> pieces = DetectBackgroundGrid(axis, *background);
            if (pieces && WholeCells(axis, *pieces) >= kMinPiecesSetApart) {
                continue;
            }
        }
        if (lines) {
            return lines;
        }
    }
    if (mostlyBackground) {
        // Pieces that fit no grid (one sprite) have outlines, not tile edges; sprites that touch here
        // and there still leave gutters.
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
        // there, whose edges or gutters fill the picture with whole cells; the pieces the background
        // sets apart bear out such edges or gutters even where they are faint.
        if (CutsAPiece(axis, *pieces, *background) && PieceCount(axis, *background) >= kMinPiecesSetApart) {
            for (const auto& [filling, evidence] :
                 {std::pair(DetectFillingRepetition(axis), TAxisEvidence::Repetition),
                  std::pair(DetectClearRepetition(axis), TAxisEvidence::Background)}) {
                if (filling && filling->Offset == 0 && axis.Extent % filling->Cell == 0) {
                    return TAxisGrid{filling->Cell, 0, 0, evidence};
                }
            }
        }
        return pieces;
    }
    const std::optional<TAxisGrid> tiles = DetectRepetition(axis);
    // Frames that fill their cells but for a gutter of background: few background lines, but all of
    // them on the cell edges, cutting the axis into whole cells from the first line. Edges that
    // repeat only faintly or after a margin are the frames' insides.
    if (background && (!tiles || tiles->Evidence == TAxisEvidence::Faint || tiles->Offset != 0)) {
        const std::optional<TAxisGrid> pieces = DetectBackgroundGrid(axis, *background);
        if (pieces && pieces->Offset == 0 && axis.Extent % pieces->Cell == 0 &&
            axis.Extent / pieces->Cell >= kMinPiecesSetApart) {
            return pieces;
        }
    }
    if (!tiles) {
        // Pieces that touch here and there, or tiles whose edges stand out only faintly.
        const std::optional<TAxisGrid> pieces = DetectClearRepetition(axis);
        return pieces ? pieces : DetectFillingRepetition(axis);
    }
    // Diamond tiles meeting at their tips show steps in their outlines that repeat at a fraction
    // of the tile; the gutters between the diamonds give the tile.
    if (const std::optional<TAxisGrid> gutters = DetectClearRepetition(axis);
        gutters && gutters->Evidence == TAxisEvidence::Background && gutters->Cell > tiles->Cell &&
        gutters->Cell % tiles->Cell == 0) {
        return gutters;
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
