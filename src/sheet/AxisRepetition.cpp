#include "AxisRepetition.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The fewest lines of a cell found from edges alone: narrower repetition is texture, not tiles.
constexpr int kMinRepetitionCell = 4;
// How far above chance the edges at the cell boundaries must stand (in standard errors), given the
// many pitches and offsets tried.
constexpr double kMinRepetitionSignificance = 6.0;
// Boundary edges at least this many times the mean edge.
constexpr double kMinRepetitionRatio = 1.3;
// A divisor of the surest pitch is the tile when it is this sure as that pitch.
constexpr double kDivisorSureness = 0.75;

}  // namespace

std::optional<TAxisGrid> DetectRepetition(const TAxisProfile& axis, int dividing) {
    const int n = axis.Extent;
    if (n < 2 * kMinRepetitionCell) {
        return std::nullopt;
    }
    double sum = 0;
    double squares = 0;
    for (int i = 1; i < n; ++i) {
        sum += axis.Edge[size_t(i)];
        squares += axis.Edge[size_t(i)] * axis.Edge[size_t(i)];
    }
    const double mean = sum / (n - 1);
    const double deviation = std::sqrt(std::max(0.0, squares / (n - 1) - mean * mean));
    if (mean <= 0 || deviation <= 0) {
        return std::nullopt;
    }
    struct TPitchScore {
        int Pitch = 0;
        int Offset = 0;
        double Ratio = 0;
        double Significance = 0;
    };
    std::vector<TPitchScore> accepted;
    for (int pitch = kMinRepetitionCell; pitch <= n / 2; ++pitch) {
        if (dividing != 0 && dividing % pitch != 0) {
            continue;
        }
        TPitchScore best{pitch, 0, 0};
        for (int offset = 0; offset < pitch; ++offset) {
            double boundarySum = 0;
            int count = 0;
            for (int i = offset == 0 ? pitch : offset; i < n; i += pitch) {
                boundarySum += axis.Edge[size_t(i)];
                ++count;
            }
            if (count == 0) {
                continue;
            }
            const double boundaryMean = boundarySum / count;
            const double significance = (boundaryMean - mean) / deviation * std::sqrt(double(count));
            const double ratio = boundaryMean / mean;
            // Offset 0 wins ties: tile sets start at their first pixel.
            if (significance >= kMinRepetitionSignificance && ratio >= kMinRepetitionRatio &&
                ratio > best.Ratio * 1.02) {
                best = {pitch, offset, ratio, significance};
            }
        }
        if (best.Ratio > 0) {
            accepted.push_back(best);
        }
    }
    if (accepted.empty()) {
        return std::nullopt;
    }
    // The pitch whose boundaries stand out most surely: a multiple keeps only some of the real
    // boundaries (fewer, so less sure, and no stronger but for chance), a fraction adds lines inside
    // the tiles (weaker on average, about 0.7 times as sure for a half). Tiles drawn in groups hide
    // some of their edges, so the smallest divisor of that pitch that is nearly as sure is the tile.
    const TPitchScore& surest = *std::max_element(
        accepted.begin(), accepted.end(),
        [](const TPitchScore& a, const TPitchScore& b) { return a.Significance < b.Significance; });
    for (const TPitchScore& score : accepted) {
        if (surest.Pitch % score.Pitch == 0 && surest.Offset % score.Pitch == score.Offset &&
            score.Significance >= kDivisorSureness * surest.Significance) {
            return TAxisGrid{score.Pitch, score.Offset, 0, TAxisEvidence::Repetition};
        }
    }
    return TAxisGrid{surest.Pitch, surest.Offset, 0, TAxisEvidence::Repetition};
}
