#include "AxisRepetition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The fewest lines of a cell found from edges alone: narrower repetition is texture, not tiles.
constexpr int kMinRepetitionCell = 4;
// How far above chance the edges at the cell boundaries must stand (in standard errors), given the
// many pitches and offsets tried.
constexpr double kMinRepetitionSignificance = 6.0;
// Cells that fill the lines exactly from the first are how sheets are drawn, so less is asked of them
// where asked for (edges less sure than kMinRepetitionSignificance are faint).
constexpr double kMinFillingSignificance = 5.0;
// Boundary edges at least this many times the mean edge.
constexpr double kMinRepetitionRatio = 1.3;
// A divisor of the surest pitch is the tile when it is this sure as that pitch.
constexpr double kDivisorSureness = 0.75;
// Gutters of a pitch that fills the lines exactly win over surer ones this close (the sureness of
// gutters changes little from one pitch to the next).
constexpr double kFillingSureness = 0.9;
// Share of the picture (numerator, denominator) in the corner's colour for it to be a background.
constexpr std::pair<int, int> kMinBackgroundShare{1, 4};
// Background shares change smoothly from line to line (across a diamond tile they fall and rise
// linearly), so their peaks stand out less far than edges do. The lines at the cell edges must be
// mostly background, with at most this share of the content the lines hold on average.
constexpr double kMinClearSignificance = 2.5;
constexpr double kMinClearBoundary = 0.8;
constexpr double kMaxClearContent = 0.5;
// Where the boundaries stand out less surely than this, they are faint, must be nearly all background
// and the cells start at the first line (lines that are only mostly clear at a weak pitch, or after
// a margin, are the gaps in an icon's drawing).
constexpr double kSureClearSignificance = 4.5;
constexpr double kMinNearlyClearBoundary = 0.91;
// Pieces drawn against one edge of their cells make the clearest boundary a line or two off the
// cells' start; sheets start their cells at the first line.
constexpr int kMaxClearShift = 2;
// Whole cells needed to find cells from the background alone or from weaker edges.
constexpr int kMinWeakCells = 3;
// The fewest lines of a cell found so: icons drawn on a pixel grid repeat their strokes at a few lines.
constexpr int kMinWeakCell = 12;

// What the boundaries between cells show: strong edges, or the share of background in the two lines
// either side (then boundary[0] and boundary[n] hold the picture's own ends, which count as cell
// edges where whole cells reach them).
enum class TBoundaryKind { Edge, Clear };

struct TOffsetScore {
    int Offset = 0;
    double Mean = 0;  // over the boundaries
    double Significance = 0;
};

class TPeakSearch {
public:
    // filling: only cells that fill the lines exactly from the first.
    TPeakSearch(const std::vector<double>& boundary, TBoundaryKind kind, bool filling = false)
        : boundary_(boundary),
          kind_(kind),
          filling_(filling),
          n_(int(boundary.size()) - (kind == TBoundaryKind::Clear ? 1 : 0)) {
        double sum = 0;
        double squares = 0;
        for (int i = 1; i < n_; ++i) {
            sum += boundary[size_t(i)];
            squares += boundary[size_t(i)] * boundary[size_t(i)];
        }
        mean_ = n_ > 1 ? sum / (n_ - 1) : 0;
        deviation_ = n_ > 1 ? std::sqrt(std::max(0.0, squares / (n_ - 1) - mean_ * mean_)) : 0;
    }

    // The pitch and offset at which the boundaries stand out above the other lines.
    std::optional<TAxisGrid> Find(int dividing, TAxisEvidence evidence) const {
        if (n_ < 2 * kMinRepetitionCell || mean_ <= 0 || deviation_ <= 0) {
            return std::nullopt;
        }
        std::vector<std::pair<int, TOffsetScore>> accepted;
        for (int pitch = kMinRepetitionCell; pitch <= n_ / 2; ++pitch) {
            if ((dividing != 0 && dividing % pitch != 0) || (filling_ && n_ % pitch != 0)) {
                continue;
            }
            if (const std::optional<TOffsetScore> best = BestOffset(pitch)) {
                accepted.emplace_back(pitch, *best);
            }
        }
        if (accepted.empty()) {
            return std::nullopt;
        }
        // The pitch whose boundaries stand out most surely: a multiple keeps only some of the real
        // boundaries (fewer, so less sure, and no stronger but for chance), a fraction adds lines
        // inside the tiles (weaker on average, about 0.7 times as sure for a half). Tiles drawn in
        // groups hide some of their edges, so the smallest divisor of that pitch that is nearly as
        // sure is the tile.
        auto bySignificance = [](const auto& a, const auto& b) {
            return a.second.Significance < b.second.Significance;
        };
        auto surestOf = std::max_element(accepted.begin(), accepted.end(), bySignificance);
        // Of pitches about as sure, one whose cells fill the lines exactly from the first is how
        // sheets are drawn.
        std::vector<std::pair<int, TOffsetScore>> filling;
        std::copy_if(accepted.begin(), accepted.end(), std::back_inserter(filling),
                     [this](const auto& a) { return a.second.Offset == 0 && n_ % a.first == 0; });
        if (kind_ == TBoundaryKind::Clear && !filling.empty()) {
            const auto surestFilling = std::max_element(filling.begin(), filling.end(), bySignificance);
            if (surestFilling->second.Significance >= kFillingSureness * surestOf->second.Significance) {
                surestOf = std::find_if(accepted.begin(), accepted.end(),
                                        [&](const auto& a) { return a.first == surestFilling->first; });
            }
        }
        const auto& [surestPitch, surest] = *surestOf;
        for (const auto& [pitch, score] : accepted) {
            if (surestPitch % pitch == 0 && surest.Offset % pitch == score.Offset &&
                score.Significance >= kDivisorSureness * surest.Significance) {
                return TAxisGrid{pitch, score.Offset, 0, EvidenceOf(score, evidence)};
            }
        }
        return TAxisGrid{surestPitch, surest.Offset, 0, EvidenceOf(surest, evidence)};
    }

private:
    TAxisEvidence EvidenceOf(const TOffsetScore& score, TAxisEvidence evidence) const {
        const bool faint = kind_ == TBoundaryKind::Clear ? score.Significance < kSureClearSignificance
                                                         : score.Significance < kMinRepetitionSignificance;
        return faint ? TAxisEvidence::Faint : evidence;
    }

    std::optional<TOffsetScore> BestOffset(int pitch) const {
        std::optional<TOffsetScore> best;
        std::optional<TOffsetScore> start;
        for (int offset = 0; offset < (filling_ ? 1 : pitch); ++offset) {
            const std::optional<TOffsetScore> score = Score(pitch, offset);
            if (!score) {
                continue;
            }
            if (offset == 0) {
                start = score;
            }
            // Offset 0 wins ties: tile sets start at their first pixel.
            if (!best || score->Mean > best->Mean * 1.02) {
                best = score;
            }
        }
        if (kind_ == TBoundaryKind::Clear && start && best &&
            std::min(best->Offset, pitch - best->Offset) <= kMaxClearShift) {
            return start;
        }
        return best;
    }

    // The boundaries at offset + k * pitch, when they stand out.
    std::optional<TOffsetScore> Score(int pitch, int offset) const {
        // One clear line or edge across the middle is often just the space between the parts of
        // one piece, or the piece's own middle.
        if ((kind_ == TBoundaryKind::Clear || filling_) &&
            ((n_ - offset) / pitch < kMinWeakCells || pitch < kMinWeakCell)) {
            return std::nullopt;
        }
        double sum = 0;
        int count = 0;
        for (int i = offset == 0 ? pitch : offset; i < n_; i += pitch) {
            sum += boundary_[size_t(i)];
            ++count;
        }
        if (kind_ == TBoundaryKind::Clear) {
            if (offset == 0) {
                sum += boundary_[0];
                ++count;
            }
            if ((n_ - offset) % pitch == 0) {
                sum += boundary_[size_t(n_)];
                ++count;
            }
        }
        if (count == 0) {
            return std::nullopt;
        }
        const double boundaryMean = sum / count;
        const double significance = (boundaryMean - mean_) / deviation_ * std::sqrt(double(count));
        const bool stands =
            kind_ == TBoundaryKind::Edge
                ? significance >= (filling_ ? kMinFillingSignificance : kMinRepetitionSignificance) &&
                      boundaryMean >= kMinRepetitionRatio * mean_
                : significance >= kMinClearSignificance &&
                      (significance >= kSureClearSignificance
                           ? boundaryMean >= kMinClearBoundary
                           : boundaryMean >= kMinNearlyClearBoundary && offset == 0) &&
                      1 - boundaryMean <= kMaxClearContent * (1 - mean_);
        if (!stands) {
            return std::nullopt;
        }
        return TOffsetScore{offset, boundaryMean, significance};
    }

    const std::vector<double>& boundary_;
    TBoundaryKind kind_;
    bool filling_;
    int n_;
    double mean_ = 0;
    double deviation_ = 0;
};

}  // namespace

std::optional<TAxisGrid> DetectRepetition(const TAxisProfile& axis, int dividing) {
    return TPeakSearch(axis.Edge, TBoundaryKind::Edge).Find(dividing, TAxisEvidence::Repetition);
}

std::optional<TAxisGrid> DetectFillingRepetition(const TAxisProfile& axis) {
    return TPeakSearch(axis.Edge, TBoundaryKind::Edge, true).Find(0, TAxisEvidence::Repetition);
}

std::optional<TAxisGrid> DetectClearRepetition(const TAxisProfile& axis) {
    const std::vector<int>& background = axis.CornerCount;
    int64_t total = 0;
    for (const int count : background) {
        total += count;
    }
    if (total * kMinBackgroundShare.second <
        int64_t(axis.Extent) * axis.LineLength * kMinBackgroundShare.first) {
        return std::nullopt;
    }
    const size_t n = size_t(axis.Extent);
    std::vector<double> clear(n + 1, 0.0);
    clear[0] = double(background[0]) / axis.LineLength;
    clear[n] = double(background[n - 1]) / axis.LineLength;
    for (size_t i = 1; i < n; ++i) {
        clear[i] = double(background[i - 1] + background[i]) / (2.0 * axis.LineLength);
    }
    return TPeakSearch(clear, TBoundaryKind::Clear).Find(0, TAxisEvidence::Background);
}
