/*
 * Measures colours by city-block distance over the RGB channels. NearestPaletteIndex searches the
 * whole palette in a line. TPaletteMatcher copies the colours of up to 256 entries and splits the
 * cube into 16 x 16 x 16 cells of 16 levels per channel. On a cell's first use, Build lists the
 * entries that could be nearest to some colour in it, and the cell keeps that list for later
 * calls, which is why Index is not const. Index scans the list in ascending index order with a
 * strict comparison, so ties go to the lowest index, as in the linear search.
 */
#include "NearestColor.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "PixelAccess.h"

namespace {

// Smallest and largest city-block distance from a colour channel value to the levels [low, high].
int NearestLevelDistance(int value, int low, int high) {
    // For a cell spanning 32 to 47, value 40 gives 0 and value 10 gives 22; FarthestLevelDistance
    // for value 10 gives 37.
    return value < low ? low - value : value > high ? value - high : 0;
}
int FarthestLevelDistance(int value, int low, int high) {
    return std::max(std::abs(value - low), std::abs(value - high));
}

}  // namespace

int ColorDistance(TColor a, TColor b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

int NearestPaletteIndex(const TPaletteEntries& palette, TColor color) {
    return NearestEntryIndex(palette.data(), int(palette.size()), color, PaletteEntryColor);
}

TPaletteMatcher::TPaletteMatcher(const TPaletteEntries& palette) : cells_(kCellCount) {
    // Entries past the 256th are ignored, so every index fits the uint8_t candidate lists.
    const size_t count = std::min(palette.size(), size_t(kMaxPaletteEntries));
    for (size_t i = 0; i < count; ++i) {
        colors_.push_back(PaletteEntryColor(palette[i]));
    }
}

uint32_t TPaletteMatcher::Index(TColor color) {
    // An empty palette gives 0, as NearestPaletteIndex does.
    if (colors_.empty()) {
        return 0;
    }
    // Shifting by 4 picks the cell per channel: red 200 falls in cell 12, levels 192 to 207.
    const int red = GetRValue(color) >> kCellShift;
    const int green = GetGValue(color) >> kCellShift;
    const int blue = GetBValue(color) >> kCellShift;
    Cell& cell = cells_[size_t((red * kCellsPerChannel + green) * kCellsPerChannel + blue)];
    if (!cell.Built) {
        Build(cell, red, green, blue);
    }
    // The list is never empty: the entry that set the bound has a nearest distance no greater than
    // its farthest one. Every entry tied at the minimum passes the bound too, so the lowest of
    // them is found.
    uint32_t best = cell.Candidates.front();
    int bestDistance = std::numeric_limits<int>::max();
    for (uint8_t index : cell.Candidates) {
        const int distance = ColorDistance(colors_[index], color);
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

// The entry nearest to any colour of the cell is no farther from it than the entry whose farthest
// point of the cell is closest; entries whose nearest point lies beyond that bound can never win.
void TPaletteMatcher::Build(Cell& cell, int red, int green, int blue) const {
    // span is 15, so a cell covers levels low to low + 15 on each channel.
    const int span = (1 << kCellShift) - 1;
    const int low[3] = {red << kCellShift, green << kCellShift, blue << kCellShift};
    auto channels = [](TColor c) { return std::array<int, 3>{GetRValue(c), GetGValue(c), GetBValue(c)}; };
    int bound = std::numeric_limits<int>::max();
    for (TColor c : colors_) {
        const auto v = channels(c);
        int farthest = 0;
        for (int i = 0; i < 3; ++i) {
            farthest += FarthestLevelDistance(v[size_t(i)], low[i], low[i] + span);
        }
        // bound ends as the smallest worst-case distance over the cell, met by at least one entry
        // for any colour in it.
        bound = std::min(bound, farthest);
    }
    for (size_t index = 0; index < colors_.size(); ++index) {
        const auto v = channels(colors_[index]);
        int nearest = 0;
        for (int i = 0; i < 3; ++i) {
            nearest += NearestLevelDistance(v[size_t(i)], low[i], low[i] + span);
        }
        // Entries exactly at the bound are kept, so no entry that could tie for nearest is
        // dropped.
        if (nearest <= bound) {
            cell.Candidates.push_back(uint8_t(index));
        }
    }
    cell.Built = true;
}
