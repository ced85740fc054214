#pragma once

#include <cstdint>
#include <vector>

#include "Bitmap.h"
#include "Types.h"

// Distance between two colours: |dR| + |dG| + |dB|.
int ColorDistance(TColor a, TColor b);

// Index of the entry nearest to color among count entries, whose colours colorOf gives; the lowest
// index among equally near ones; 0 when count <= 0. Every palette search of the program uses this.
template <typename Entry, typename ColorOf>
int NearestEntryIndex(const Entry* entries, int count, TColor color, ColorOf colorOf) {
    int best = 0;
    int bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const int distance = ColorDistance(colorOf(entries[i]), color);
        if (distance == 0) {
            return i;
        }
        if (i == 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Index of the palette entry nearest to color, the lowest index among equally near ones;
// 0 for an empty palette.
int NearestPaletteIndex(const TPaletteEntries& palette, TColor color);

// Answers the same question as NearestPaletteIndex for many colours against one palette
// (its first kMaxPaletteEntries entries).
// The colour cube is split into cells; each cell lists, on first use, only the entries that can
// be nearest to some colour inside it, so a lookup scans a handful of entries in index order.
class TPaletteMatcher {
public:
    explicit TPaletteMatcher(const TPaletteEntries& palette);
    uint32_t Index(TColor color);

private:
    static constexpr int kMaxPaletteEntries = 256;
    static constexpr int kCellShift = 4;  // cells of 16 levels per channel
    static constexpr int kCellsPerChannel = 256 >> kCellShift;
    static constexpr int kCellCount = kCellsPerChannel * kCellsPerChannel * kCellsPerChannel;

    struct Cell {
        bool Built = false;
        std::vector<uint8_t> Candidates;  // palette indices, ascending
    };

    void Build(Cell& cell, int red, int green, int blue) const;

    std::vector<TColor> colors_;
    std::vector<Cell> cells_;
};
