#include "AxisLines.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

namespace {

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

}  // namespace

bool IsLineOf(const TAxisProfile& axis, int i, uint32_t key) {
    return axis.Uniform[size_t(i)] && axis.UniformKey[size_t(i)] == key;
}

// Runs of lines of one key: uniform lines, or drawn lines.
std::vector<TLineRun> LineRuns(const TAxisProfile& axis, bool drawn) {
    std::vector<TLineRun> runs;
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

// Tiles separated (and perhaps framed) by lines of a colour of their own.
std::optional<TAxisGrid> DetectLines(const TAxisProfile& axis, const std::vector<TLineRun>& runs) {
    std::map<std::pair<uint32_t, int>, std::vector<int>> startsByKind;
    for (const TLineRun& run : runs) {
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
