#include "GridDetect.h"

#include <cstdint>

#include "AxisBackground.h"
#include "AxisFrames.h"
#include "AxisGrid.h"
#include "AxisLines.h"
#include "AxisRepetition.h"
#include "GridProfile.h"

namespace {

// An axis along which nothing repeats is one cell: the whole extent, or the other axis's cell when
// tiles that touch fill it evenly (square tiles whose rows happen to show no edges).
TAxisGrid SingleCellAxis(int extent, const TAxisGrid& other) {
    if (other.Evidence == TAxisEvidence::Repetition && other.Cell < extent && extent % other.Cell == 0) {
        return {other.Cell, 0, 0, TAxisEvidence::Repetition};
    }
    return {extent, 0, 0, other.Evidence};
}

// Sheets draw the same lines both ways: where tiles cover the lines of one axis, the edges found
// along it lie on the far side of the hidden lines; a single row or column takes the other axis's
// spacing as it is.
void ShareLines(const TAxisGrid& lined, TAxisGrid& other) {
    if (lined.Evidence != TAxisEvidence::Lines || other.Evidence == TAxisEvidence::Lines ||
        other.Spacing != 0) {
        return;
    }
    if (other.Evidence == TAxisEvidence::Repetition && other.Cell > lined.Spacing) {
        other = {other.Cell - lined.Spacing, other.Offset, lined.Spacing, TAxisEvidence::Lines};
    }
}

// Tiles with clear parts may leave whole rows or columns clear in one direction only, which then
// looks like pieces on a background; tiles are mostly square, so the edges of that direction are
// asked whether they repeat at the same cell.
void SquareTiles(const TAxisGrid& tiles, const TAxisProfile& otherProfile, TAxisGrid& other) {
    if (tiles.Evidence != TAxisEvidence::Repetition || other.Evidence != TAxisEvidence::Background ||
        other.Cell % tiles.Cell == 0) {
        return;
    }
    const std::optional<TAxisGrid> square = DetectRepetition(otherProfile);
    if (square && square->Cell == tiles.Cell) {
        other = *square;
    }
}

// A transparent background behind at least this share of a picture of two frames.
constexpr int kMinClearShare = 4;

// Two frames side by side or one above the other with nothing between them (a sprite facing left
// above the same facing right): their outlines repeat the share of clear pixels along the lines.
// Three or more alike shapes in a row are as often one drawing (a row of dots or stars).
std::optional<TSheetGrid> TwoFrames(const TPictureProfile& profile) {
    const TAxisProfile& across = profile.Across;
    const TAxisProfile& down = profile.Down;
    int64_t clear = 0;
    for (const int count : across.TransparentCount) {
        clear += count;
    }
    if (clear * kMinClearShare < int64_t(across.Extent) * down.Extent) {
        return std::nullopt;
    }
    for (const TAxisProfile* axis : {&across, &down}) {
        const std::optional<TAxisGrid> frames = DetectRepeatingBackgroundShare(*axis, kTransparentKey);
        if (frames && frames->Cell * 2 == axis->Extent) {
            return axis == &across ? TSheetGrid{frames->Cell, down.Extent, 0, 0, 0, 0}
                                   : TSheetGrid{across.Extent, frames->Cell, 0, 0, 0, 0};
        }
    }
    return std::nullopt;
}

// Where the other axis holds pieces set apart by the background, a few lines of that background
// across the whole picture are no chance: they part rows of pieces (frames facing left above frames
// facing right) that need not repeat one another's pixels. They must cut the axis into whole cells
// from the first line, as sheets are drawn. Rows of pieces that reach into one another show
// themselves by the outlines of their frames: the share of background along the lines repeats.
std::optional<TAxisGrid> RowsOfPieces(const TAxisProfile& axis, const TAxisGrid& pieces,
                                      const TAxisProfile& piecesAxis) {
    if (pieces.Evidence != TAxisEvidence::Background) {
        return std::nullopt;
    }
    const std::optional<uint32_t> background = BackgroundKey(LineRuns(piecesAxis, false));
    if (!background) {
        return std::nullopt;
    }
    const std::optional<TAxisGrid> rows = DetectBackgroundGrid(axis, *background);
    if (rows && rows->Offset == 0 && axis.Extent % rows->Cell == 0) {
        return rows;
    }
    return DetectRepeatingBackgroundShare(axis, *background);
}

bool CutsRowsOfPieces(const std::optional<TAxisGrid>& rows, const std::optional<TAxisGrid>& pieces,
                      int extent) {
    return rows && pieces && pieces->Evidence == TAxisEvidence::Background &&
           rows->Evidence == TAxisEvidence::Repetition && rows->Spacing == 0 &&
           (extent - rows->Offset) % rows->Cell != 0;
}

// A faint grid along one axis that the other axis does not bear out.
bool IsUnconfirmed(const std::optional<TAxisGrid>& faint, const std::optional<TAxisGrid>& other) {
    return faint && faint->Evidence == TAxisEvidence::Faint && !other;
}

}  // namespace

std::optional<TSheetGrid> DetectSheetGrid(const TPicture& picture) {
    if (picture.Empty() || picture.Width() > kMaxGridDetectSide || picture.Height() > kMaxGridDetectSide) {
        return std::nullopt;
    }
    const TPictureProfile profile = ProfilePicture(picture);
    std::optional<TAxisGrid> across = DetectAxisGrid(profile.Across);
    std::optional<TAxisGrid> down = DetectAxisGrid(profile.Down);
    if (!across) {
        across = DetectAnimationFrames(profile.Across);
    }
    if (!down) {
        down = DetectAnimationFrames(profile.Down);
    }
    // Edges repeating inside one row of pieces set apart by the background (steps in the outline
    // of a tall frame) cut a last row short; rows of pieces are drawn whole.
    if (CutsRowsOfPieces(across, down, picture.Width())) {
        across.reset();
    }
    if (CutsRowsOfPieces(down, across, picture.Height())) {
        down.reset();
    }
    // Faint edges or gutters along one axis only are as likely the strokes and gaps of one drawing
    // (an icon drawn on a pixel grid).
    const bool faintAcross = IsUnconfirmed(across, down);
    const bool faintDown = IsUnconfirmed(down, across);
    if (faintAcross) {
        across.reset();
    }
    if (faintDown) {
        down.reset();
    }
    if (!across && !down) {
        return TwoFrames(profile);
    }
    if (!across) {
        across = RowsOfPieces(profile.Across, *down, profile.Down);
    }
    if (!down) {
        down = RowsOfPieces(profile.Down, *across, profile.Across);
    }
    if (!across) {
        across = SingleCellAxis(picture.Width(), *down);
        across->Spacing = down->Evidence == TAxisEvidence::Lines ? down->Spacing : 0;
    }
    if (!down) {
        down = SingleCellAxis(picture.Height(), *across);
        down->Spacing = across->Evidence == TAxisEvidence::Lines ? across->Spacing : 0;
    }
    ShareLines(*across, *down);
    ShareLines(*down, *across);
    SquareTiles(*across, profile.Down, *down);
    SquareTiles(*down, profile.Across, *across);
    const TSheetGrid grid{across->Cell, down->Cell,      across->Offset,
                          down->Offset, across->Spacing, down->Spacing};
    // One framed picture is no sheet; nor a page or a screenshot whose few blocks of content sit on a
    // plain ground after a margin wider than half a block.
    if (TSheetLayout(grid, picture.Width(), picture.Height()).WholeCellCount() < 2 ||
        grid.OffsetX * 2 > grid.CellWd || grid.OffsetY * 2 > grid.CellHt) {
        return TwoFrames(profile);
    }
    return grid;
}
