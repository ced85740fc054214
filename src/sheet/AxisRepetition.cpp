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
// A smaller pitch is preferred to the strongest one when its edges reach this share of the strongest.
constexpr double kSmallerPitchShare = 0.7;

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
                best = {pitch, offset, ratio};
            }
        }
        if (best.Ratio > 0) {
            accepted.push_back(best);
        }
    }
    if (accepted.empty()) {
        return std::nullopt;
    }
    // The smallest pitch whose edges stand nearly as strong as those of its multiples: a multiple
    // keeps only some of the real boundaries (no stronger but for chance), a fraction adds lines
    // inside the tiles.
    for (const TPitchScore& score : accepted) {
        double strongestMultiple = 0;
        for (const TPitchScore& other : accepted) {
            if (other.Pitch % score.Pitch == 0 && other.Offset % score.Pitch == score.Offset) {
                strongestMultiple = std::max(strongestMultiple, other.Ratio);
            }
        }
        if (score.Ratio >= kSmallerPitchShare * strongestMultiple) {
            return TAxisGrid{score.Pitch, score.Offset, 0, TAxisEvidence::Repetition};
        }
    }
    return std::nullopt;
}
