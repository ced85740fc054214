#include "AxisBackground.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// The fewest lines of a row of pieces found from its share of background alone.
constexpr int kMinRepeatingCell = 4;
// How closely the background share of the lines must repeat from one row of pieces to the next,
// against how much it varies along the axis: frames facing left above the same frames facing right
// repeat it exactly, and the frames of one motion nearly.
constexpr double kMaxShareChange = 0.1;

// Per line: the pixels that have key.
std::vector<int> KeyCounts(const TAxisProfile& axis, uint32_t key) {
    if (key == kTransparentKey) {
        return axis.TransparentCount;
    }
    if (key == axis.CornerKey) {
        return axis.CornerCount;
    }
    std::vector<int> counts(size_t(axis.Extent));
    for (int i = 0; i < axis.Extent; ++i) {
        counts[size_t(i)] = axis.CountKey(i, key);
    }
    return counts;
}

// Share of the cells between the first and the last full one that may be empty.
constexpr std::pair<int, int> kMaxEmptyBetween{1, 4};

struct TBackgroundFit {
    TAxisGrid Grid;
    // 0: offset 0 and whole cells; 1: from the first line, with nothing but background after the
    // whole cells; 2: whole cells after a margin; 3: a cut last cell
    int Tier = 0;
};

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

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
        bool emptyTail = true;     // the cut last cell, if any, holds nothing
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
            emptyTail = end - start == pitch;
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
        const bool whole = (axis_.Extent - offset) % pitch == 0;
        const int tier = whole && offset == 0 ? 0 : offset == 0 && emptyTail ? 1 : whole ? 2 : 3;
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
    // size, whole cells from the first line, then ones padded with background, then after a
    // margin, as sheets are drawn.
    static bool Better(const TBackgroundFit& a, const TBackgroundFit& b) {
        const int smaller = std::min(a.Grid.Cell, b.Grid.Cell);
        const int larger = std::max(a.Grid.Cell, b.Grid.Cell);
        if (a.Tier != b.Tier && smaller * 5 >= larger * 4) {
            // Sheets of power-of-two tiles pad the picture with background as often as they fill
            // it: between such cells and whole ones a line wider, the power of two.
            if (std::max(a.Tier, b.Tier) <= 1 && IsPowerOfTwo(a.Grid.Cell) != IsPowerOfTwo(b.Grid.Cell)) {
                return IsPowerOfTwo(a.Grid.Cell);
            }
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

}  // namespace

// The key of most uniform lines: the background of a sheet of pieces.
std::optional<uint32_t> BackgroundKey(const std::vector<TLineRun>& runs) {
    std::map<uint32_t, int> lines;
    for (const TLineRun& run : runs) {
        lines[run.Key] += run.Length;
    }
    if (lines.empty()) {
        return std::nullopt;
    }
    return std::max_element(lines.begin(), lines.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

int BackgroundLines(const std::vector<TLineRun>& runs, uint32_t key) {
    int lines = 0;
    for (const TLineRun& run : runs) {
        lines += run.Key == key ? run.Length : 0;
    }
    return lines;
}

std::optional<TAxisGrid> DetectBackgroundGrid(const TAxisProfile& axis, uint32_t key) {
    return TBackgroundSearch(axis, key).Find();
}

std::optional<TAxisGrid> DetectRepeatingBackgroundShare(const TAxisProfile& axis, uint32_t key) {
    const std::vector<int> counts = KeyCounts(axis, key);
    const int n = axis.Extent;
    double mean = 0;
    for (const int count : counts) {
        mean += count;
    }
    mean /= n;
    double variation = 0;
    for (const int count : counts) {
        variation += std::abs(count - mean);
    }
    variation /= n;
    if (variation <= 0) {
        return std::nullopt;
    }
    for (int cell = kMinRepeatingCell; cell <= n / 2; ++cell) {
        if (n % cell != 0) {
            continue;
        }
        double change = 0;
        for (int i = 0; i + cell < n; ++i) {
            change += std::abs(counts[size_t(i)] - counts[size_t(i + cell)]);
        }
        if (change / (n - cell) <= kMaxShareChange * variation) {
            return TAxisGrid{cell, 0, 0, TAxisEvidence::Background};
        }
    }
    return std::nullopt;
}
