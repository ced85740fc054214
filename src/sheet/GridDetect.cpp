#include "GridDetect.h"

#include "AxisGrid.h"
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

}  // namespace

std::optional<TSheetGrid> DetectSheetGrid(const TPicture& picture) {
    if (picture.Empty()) {
        return std::nullopt;
    }
    const TPictureProfile profile = ProfilePicture(picture);
    std::optional<TAxisGrid> across = DetectAxisGrid(profile.Across);
    std::optional<TAxisGrid> down = DetectAxisGrid(profile.Down);
    if (!across && !down) {
        return std::nullopt;
    }
    if (!across) {
        across = SingleCellAxis(picture.Width(), *down);
    }
    if (!down) {
        down = SingleCellAxis(picture.Height(), *across);
    }
    return TSheetGrid{across->Cell, down->Cell, across->Offset, down->Offset, across->Spacing, down->Spacing};
}
