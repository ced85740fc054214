// Recording and undoing a 32 x 32 cut on a small and a very large picture: a step keeps only the
// cell, so its cost must not grow with the picture. Prints the times and the ratio line.
#include <cstdio>
#include <memory>
#include <vector>

#include "AlphaPlane.h"
#include "EditedPicture.h"
#include "Timing.h"

namespace {

constexpr int kCell = 32;
constexpr int kCutsPerRound = 200;
constexpr int kRounds = 31;
constexpr int kSmallSide = 512;
constexpr int kLargeSide = 8192;

// A picture with alpha, so that a step keeps both planes of the cell.
std::unique_ptr<TEditedPicture> OpenPicture(int side) {
    auto edited = std::make_unique<TEditedPicture>();
    TBitmap pixels(side, side, pf24bit);
    edited->Open(TPicture(std::move(pixels), NewAlphaPlane(side, side, 1)));
    return edited;
}

// Cuts spread over the whole picture, each recorded and then undone.
void CutAndUndo(TEditedPicture& edited, int side) {
    for (int i = 0; i < kCutsPerRound; ++i) {
        const int x = int((int64_t(i) * 7919) % (side - kCell));
        const int y = int((int64_t(i) * 104729) % (side - kCell));
        edited.FillRect(Rect(x, y, x + kCell, y + kCell));
        edited.Undo();
    }
}

}  // namespace

int main() {
    const std::unique_ptr<TEditedPicture> small = OpenPicture(kSmallSide);
    const std::unique_ptr<TEditedPicture> large = OpenPicture(kLargeSide);
    const std::vector<TimingMedians> medians = MeasureInterleaved(
        kRounds,
        {{[&] { CutAndUndo(*small, kSmallSide); }, [] {}}, {[&] { CutAndUndo(*large, kLargeSide); }, [] {}}});
    const double smallUs = medians[0].CpuMs * 1000.0 / kCutsPerRound;
    const double largeUs = medians[1].CpuMs * 1000.0 / kCutsPerRound;
    std::printf(
        "%5d x %-5d picture with alpha | 32 x 32 cut recorded and undone %7.2f us | history %lld bytes\n",
        kSmallSide, kSmallSide, smallUs, static_cast<long long>(small->HistoryBytes()));
    std::printf(
        "%5d x %-5d picture with alpha | 32 x 32 cut recorded and undone %7.2f us | history %lld bytes\n",
        kLargeSide, kLargeSide, largeUs, static_cast<long long>(large->HistoryBytes()));
    std::printf("ratio undo 32x32 8192-vs-512 %.3f\n", largeUs / smallUs);
    return 0;
}
