#pragma once

#include "Bitmap.h"
#include "Types.h"

#include <array>
#include <cstdint>
#include <vector>

// Distance between two colours: |dR| + |dG| + |dB|.
int ColorDistance(TColor a, TColor b);

// Index of the palette entry nearest to color, the lowest index among equally near ones;
// 0 for an empty palette.
int NearestPaletteIndex(const TPaletteEntries& palette, TColor color);

// Answers the same question as NearestPaletteIndex for many colours against one palette:
// entries are searched outward from the colour's red value and recent answers are cached.
class TPaletteMatcher {
public:
    explicit TPaletteMatcher(const TPaletteEntries& palette);
    uint32_t Index(TColor color);

private:
    struct Candidate {
        TColor Color;
        int Red;
        int Index;
    };
    struct CacheSlot {
        uint32_t Key = 0; // colour | kValidKey, 0 when empty
        uint32_t Index = 0;
    };
    static constexpr int kCacheBits = 12;

    uint32_t Search(TColor color) const;

    std::vector<Candidate> byRed_;
    std::array<CacheSlot, size_t(1) << kCacheBits> cache_{};
};
