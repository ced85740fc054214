#include "GridDetect.h"

#include "AxisGrid.h"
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
        return std::nullopt;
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
        return std::nullopt;
    }
    return grid;
}
