#include "AxisGrid.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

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
// Cell edges that are mostly the gutter's colour mean the gutter is background, not a line.
constexpr double kBackgroundEdgeShare = 0.5;
// A cell at least this many times as wide as the lines between cells.
constexpr int kMinCellPerLine = 3;
// Share of a line (numerator, denominator) in the corner's colour that makes it a drawn line.
constexpr std::pair<int, int> kDrawnLineShare{3, 4};
// Share of the gaps between cells that may lack their line.
constexpr std::pair<int, int> kMaxMissingLines{1, 4};
// Widest line looked for under tiles, and the share of such a line still in the corner's colour.
constexpr int kMaxHiddenLine = 2;
constexpr std::pair<int, int> kHiddenLineShare{1, 2};
// Share of the cells between the first and the last full one that may be empty.
constexpr std::pair<int, int> kMaxEmptyBetween{1, 4};
// An axis with at least one line in this many of the background is a sheet of pieces, not of tiles.
constexpr int kMostlyBackground = 10;

struct TRun {
    int Start = 0;
    int Length = 0;
    uint32_t Key = 0;
};

bool IsLineOf(const TAxisProfile& axis, int i, uint32_t key) {
    return axis.Uniform[size_t(i)] && axis.UniformKey[size_t(i)] == key;
}

// A line drawn between tiles: one colour all along, or mostly the colour of the picture's corner
// (where lines are drawn) with a piece of a tile reaching over it here and there.
std::optional<uint32_t> DrawnLineKey(const TAxisProfile& axis, int i) {
    if (axis.Uniform[size_t(i)]) {
        return axis.UniformKey[size_t(i)];
    }
    if (int64_t(axis.CornerCount[size_t(i)]) * kDrawnLineShare.second >=
        int64_t(axis.LineLength) * kDrawnLineShare.first) {
        return axis.CornerKey;
    }
    return std::nullopt;
}

bool IsDrawnLineOf(const TAxisProfile& axis, int i, uint32_t key) {
    if (axis.Uniform[size_t(i)]) {
        return axis.UniformKey[size_t(i)] == key;
    }
    const int count = key == axis.CornerKey    ? axis.CornerCount[size_t(i)]
                      : key == kTransparentKey ? axis.TransparentCount[size_t(i)]
                      : axis.CountKey          ? axis.CountKey(i, key)
                                               : 0;
    return int64_t(count) * kDrawnLineShare.second >= int64_t(axis.LineLength) * kDrawnLineShare.first;
}

// Runs of lines of one key: uniform lines, or drawn lines.
std::vector<TRun> LineRuns(const TAxisProfile& axis, bool drawn) {
    std::vector<TRun> runs;
    for (int i = 0; i < axis.Extent; ++i) {
        const std::optional<uint32_t> line = drawn ? DrawnLineKey(axis, i)
                                             : axis.Uniform[size_t(i)]
                                                 ? std::optional<uint32_t>(axis.UniformKey[size_t(i)])
                                                 : std::nullopt;
        if (!line) {
            continue;
        }
        const uint32_t key = *line;
        if (!runs.empty() && runs.back().Start + runs.back().Length == i && runs.back().Key == key) {
            ++runs.back().Length;
        } else {
            runs.push_back({i, 1, key});
        }
    }
    return runs;
}

// Share of the pixels on the cells' outer lines that have key, when the profile counts that key.
double EdgeShareOf(const TAxisProfile& axis, const TAxisGrid& grid, uint32_t key) {
    const std::vector<int>* counts = key == kTransparentKey  ? &axis.TransparentCount
                                     : key == axis.CornerKey ? &axis.CornerCount
                                                             : nullptr;
    if (counts == nullptr) {
        return 0.0;
    }
    int64_t matching = 0;
    int64_t total = 0;
    const int pitch = grid.Cell + grid.Spacing;
    for (int start = grid.Offset; start + grid.Cell <= axis.Extent; start += pitch) {
        matching += (*counts)[size_t(start)] + (*counts)[size_t(start + grid.Cell - 1)];
        total += 2 * int64_t(axis.LineLength);
    }
    return total == 0 ? 0.0 : double(matching) / double(total);
}

// Lines of one key and width at a fixed pitch; returns how many gaps bear it out, or 0 when too many
// do not (a tile may cover a line, so a few may not).
int CountGaps(const TAxisProfile& axis, const TAxisGrid& grid, uint32_t key) {
    const int pitch = grid.Cell + grid.Spacing;
    int gaps = 0;
    int misses = 0;
    int cells = 0;
    for (int start = grid.Offset - pitch; start < axis.Extent; start += pitch) {
        const int gapStart = start + grid.Cell;
        const int gapEnd = gapStart + grid.Spacing;
        if (start >= 0) {
            ++cells;
        }
        if (gapStart < 0 || gapEnd > axis.Extent) {
            continue;
        }
        bool drawn = true;
        for (int i = gapStart; i < gapEnd && drawn; ++i) {
            drawn = IsDrawnLineOf(axis, i, key);
        }
        ++(drawn ? gaps : misses);
    }
    // One row framed by lines counts too: the other axis may hold more.
    return (cells >= 2 || gaps >= 2) &&
                   misses * kMaxMissingLines.second <= (gaps + misses) * kMaxMissingLines.first
               ? gaps
               : 0;
}

// Tiles separated (and perhaps framed) by lines of a colour of their own.
std::optional<TAxisGrid> DetectLines(const TAxisProfile& axis, const std::vector<TRun>& runs) {
    std::map<std::pair<uint32_t, int>, std::vector<int>> startsByKind;
    for (const TRun& run : runs) {
        startsByKind[{run.Key, run.Length}].push_back(run.Start);
    }
    std::optional<TAxisGrid> best;
    int bestGaps = 0;
    for (const auto& [kind, starts] : startsByKind) {
        if (starts.size() < 2) {
            continue;
        }
        // The commonest distance between lines, or their common divisor where tiles hide some lines.
        std::map<int, int> differences;
        int divisor = 0;
        for (size_t i = 1; i < starts.size(); ++i) {
            ++differences[starts[i] - starts[i - 1]];
            divisor = std::gcd(divisor, starts[i] - starts[i - 1]);
        }
        const int commonest =
            std::max_element(differences.begin(), differences.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;
        const int spacing = kind.second;
        for (const int pitch : {divisor, commonest}) {
            // Wider gaps than that are the background between pieces, not lines.
            if (pitch <= spacing * kMinCellPerLine) {
                continue;
            }
            const TAxisGrid grid{pitch - spacing, (starts[0] + spacing) % pitch, spacing,
                                 TAxisEvidence::Lines};
            const int gaps = CountGaps(axis, grid, kind.first);
            if (gaps == 0 || EdgeShareOf(axis, grid, kind.first) > kBackgroundEdgeShare) {
                continue;
            }
            if (gaps > bestGaps) {
                best = grid;
                bestGaps = gaps;
            }
        }
    }
    return best;
}

// The key of most uniform lines: the background of a sheet of pieces.
std::optional<uint32_t> BackgroundKey(const std::vector<TRun>& runs) {
    std::map<uint32_t, int> lines;
    for (const TRun& run : runs) {
        lines[run.Key] += run.Length;
    }
    if (lines.empty()) {
        return std::nullopt;
    }
    return std::max_element(lines.begin(), lines.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

int BackgroundLines(const std::vector<TRun>& runs, uint32_t key) {
    int lines = 0;
    for (const TRun& run : runs) {
        lines += run.Key == key ? run.Length : 0;
    }
    return lines;
}

struct TBackgroundFit {
    TAxisGrid Grid;
    int Tier = 0;  // 0: offset 0 and whole cells; 1: whole cells after a margin; 2: a cut last cell
};

class TBackgroundSearch {
public:
    TBackgroundSearch(const TAxisProfile& axis, uint32_t key)
        : axis_(axis), background_(size_t(axis.Extent)), free_(size_t(axis.Extent) + 1) {
        for (int i = 0; i < axis.Extent; ++i) {
            background_[size_t(i)] = IsLineOf(axis, i, key) ? 1 : 0;
        }
        for (int i = 0; i <= axis.Extent; ++i) {
            free_[size_t(i)] =
                i == 0 || i == axis.Extent || background_[size_t(i - 1)] || background_[size_t(i)];
            if (free_[size_t(i)]) {
                freeLines_.push_back(i);
            }
        }
        nextContent_.assign(size_t(axis.Extent) + 1, axis.Extent);
        for (int i = axis.Extent - 1; i >= 0; --i) {
            nextContent_[size_t(i)] = background_[size_t(i)] ? nextContent_[size_t(i) + 1] : i;
        }
        lastContentBefore_.assign(size_t(axis.Extent) + 1, -1);
        for (int i = 1; i <= axis.Extent; ++i) {
            lastContentBefore_[size_t(i)] =
                background_[size_t(i - 1)] ? lastContentBefore_[size_t(i - 1)] : i - 1;
        }
    }

    std::optional<TAxisGrid> Find() const {
        std::optional<TBackgroundFit> best;
        for (int pitch = 2; pitch < axis_.Extent; ++pitch) {
            const std::optional<int> offset = PreferredOffset(pitch);
            if (!offset) {
                continue;
            }
            std::optional<TBackgroundFit> fit = Fit(pitch, *offset);
            if (fit && (!best || Better(*fit, *best))) {
                best = fit;
            }
        }
        if (!best) {
            return std::nullopt;
        }
        return best->Grid;
    }

private:
    bool FitsBoundaries(int pitch, int offset) const {
        for (int i = offset; i < axis_.Extent; i += pitch) {
            if (!free_[size_t(i)]) {
                return false;
            }
        }
        return true;
    }

    std::optional<int> PreferredOffset(int pitch) const {
        if (FitsBoundaries(pitch, 0)) {
            return 0;
        }
        const int whole = axis_.Extent % pitch;
        if (whole != 0 && FitsBoundaries(pitch, whole)) {
            return whole;
        }
        for (const int offset : freeLines_) {
            if (offset >= pitch) {
                break;
            }
            if (offset > 0 && FitsBoundaries(pitch, offset)) {
                return offset;
            }
        }
        return std::nullopt;
    }

    std::optional<TBackgroundFit> Fit(int pitch, int offset) const {
        int filled = 0;
        int emptyBetween = 0;      // empty cells between full ones
        int emptySince = 0;        // empty cells since the last full one
        std::vector<int> centres;  // twice each whole cell's content centre, from the cell's start
        for (int start = offset; start < axis_.Extent; start += pitch) {
            const int end = std::min(start + pitch, axis_.Extent);
            const int first = nextContent_[size_t(start)];
            if (first >= end) {
                emptySince += filled > 0 ? 1 : 0;
                continue;
            }
            emptyBetween += emptySince;
            emptySince = 0;
            ++filled;
            if (end - start == pitch) {
                centres.push_back(first + lastContentBefore_[size_t(end)] - 2 * start);
            }
        }
        // Sheets leave a slot empty here and there; a pitch that halves the real cells leaves every
        // other one empty.
        if (emptyBetween * kMaxEmptyBetween.second > (filled + emptyBetween) * kMaxEmptyBetween.first) {
            return std::nullopt;
        }
        const int tier = (axis_.Extent - offset) % pitch != 0 ? 2 : offset != 0 ? 1 : 0;
        // Whole cells from the first line are how sheets are drawn, even of frames that grow.
        if (filled < 2 || (tier != 0 && Wanders(centres))) {
            return std::nullopt;
        }
        TBackgroundFit fit;
        fit.Grid = {pitch, offset, 0, TAxisEvidence::Background};
        fit.Tier = tier;
        return fit;
    }

    // A pitch a few lines off the real one moves the pieces steadily across their cells.
    static bool Wanders(const std::vector<int>& centres) {
        const int count = int(centres.size());
        // Fewer cells tell a steady drift from frames of different sizes too poorly.
        if (count < 4) {
            return false;
        }
        double meanIndex = (count - 1) / 2.0;
        double meanCentre = 0;
        for (int centre : centres) {
            meanCentre += centre;
        }
        meanCentre /= count;
        double covariance = 0;
        double variance = 0;
        for (int i = 0; i < count; ++i) {
            covariance += (i - meanIndex) * (centres[size_t(i)] - meanCentre);
            variance += (i - meanIndex) * (i - meanIndex);
        }
        // Half lines per cell: a pitch one line off moves the centres by two.
        constexpr double kMaxSlope = 1.5;
        return std::abs(covariance / variance) > kMaxSlope;
    }

    // The smallest cell, as every multiple of the real cell fits too; but of cells of about one
    // size, whole cells from the first line, then after a margin, as sheets are drawn.
    static bool Better(const TBackgroundFit& a, const TBackgroundFit& b) {
        const int smaller = std::min(a.Grid.Cell, b.Grid.Cell);
        const int larger = std::max(a.Grid.Cell, b.Grid.Cell);
        if (a.Tier != b.Tier && smaller * 5 >= larger * 4) {
            return a.Tier < b.Tier;
        }
        return a.Grid.Cell < b.Grid.Cell || (a.Grid.Cell == b.Grid.Cell && a.Tier < b.Tier);
    }

    const TAxisProfile& axis_;
    std::vector<uint8_t> background_;  // per line: all background
    std::vector<uint8_t> free_;        // per boundary before line i: nothing crosses it
    std::vector<int> freeLines_;
    std::vector<int> nextContent_;        // per line: the first line from it on that is not background
    std::vector<int> lastContentBefore_;  // per line: the last line before it that is not background
};

// Tiles that touch: their edges differ more than neighbouring lines inside a tile.
// dividing: when not 0, only pitches that divide it are tried.
std::optional<TAxisGrid> DetectRepetition(const TAxisProfile& axis, int dividing = 0) {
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

// Mean share of the corner's colour on the lines [first + k * pitch, first + k * pitch + width).
double CornerShare(const TAxisProfile& axis, int first, int pitch, int width) {
    int64_t matching = 0;
    int64_t total = 0;
    for (int start = first; start + width <= axis.Extent; start += pitch) {
        if (start < 0) {
            continue;
        }
        for (int i = start; i < start + width; ++i) {
            matching += axis.CornerCount[size_t(i)];
            total += axis.LineLength;
        }
    }
    return total == 0 ? 0.0 : double(matching) / double(total);
}

// Lines between tiles that the tiles cover in many places leave their mark as edges on both sides;
// where the lines before the cells still mostly have the corner's colour (and the corner is no
// background), they are the spacing.
TAxisGrid HiddenLines(const TAxisProfile& axis, const TAxisGrid& tiles) {
    if (axis.CornerKey == kTransparentKey) {
        return tiles;
    }
    const int pitch = tiles.Cell;
    const double everywhere = CornerShare(axis, 0, 1, 1);
    for (int width = 1; width <= kMaxHiddenLine && width * kMinCellPerLine < pitch; ++width) {
        // The edge found may lie before or after the line.
        for (const int lineStart : {tiles.Offset - width, tiles.Offset}) {
            const int first = ((lineStart % pitch) + pitch) % pitch;
            const double share = CornerShare(axis, first, pitch, width);
            if (share * kHiddenLineShare.second >= kHiddenLineShare.first && share >= 2 * everywhere) {
                return {pitch - width, (first + width) % pitch, width, TAxisEvidence::Lines};
            }
        }
    }
    return tiles;
}

}  // namespace

std::optional<TAxisGrid> DetectAxisGrid(const TAxisProfile& axis) {
    if (std::optional<TAxisGrid> lines = DetectLines(axis, LineRuns(axis, true))) {
        return lines;
    }
    const std::vector<TRun> runs = LineRuns(axis, false);
    if (std::optional<TAxisGrid> lines = DetectLines(axis, runs)) {
        return lines;
    }
    // Pieces on a background: some lines wholly background. A few such lines among tiles are chance.
    const std::optional<uint32_t> background = BackgroundKey(runs);
    if (background && BackgroundLines(runs, *background) * kMostlyBackground >= axis.Extent) {
        // Pieces that fit no grid (one sprite) have outlines, not tile edges.
        const std::optional<TAxisGrid> pieces = TBackgroundSearch(axis, *background).Find();
        if (!pieces) {
            return std::nullopt;
        }
        // Tiles with clear parts touch within the larger blocks that the background sets apart.
        const std::optional<TAxisGrid> tiles = DetectRepetition(axis, pieces->Cell);
        if (tiles && tiles->Cell < pieces->Cell && pieces->Cell % tiles->Cell == 0 &&
            (pieces->Offset - tiles->Offset) % tiles->Cell == 0) {
            return tiles;
        }
        return pieces;
    }
    const std::optional<TAxisGrid> tiles = DetectRepetition(axis);
    return tiles ? HiddenLines(axis, *tiles) : tiles;
}
