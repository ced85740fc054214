#include "NearestColor.h"

#include "PixelAccess.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr uint32_t kColorMask = 0x00FFFFFF;
constexpr uint32_t kValidKey = 0x80000000u;
constexpr uint32_t kHashMultiplier = 2654435761u; // Knuth's multiplicative hash
} // namespace

int ColorDistance(TColor a, TColor b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

int NearestPaletteIndex(const TPaletteEntries& palette, TColor color)
{
    int best = 0;
    int bestDistance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int distance = ColorDistance(PaletteEntryColor(palette[i]), color);
        if (distance == 0) {
            return int(i);
        }
        if (bestDistance < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

TPaletteMatcher::TPaletteMatcher(const TPaletteEntries& palette)
{
    for (size_t i = 0; i < palette.size(); ++i) {
        byRed_.push_back(Candidate{PaletteEntryColor(palette[i]), palette[i].Red, int(i)});
    }
    std::stable_sort(byRed_.begin(), byRed_.end(),
                     [](const Candidate& a, const Candidate& b) { return a.Red < b.Red; });
}

uint32_t TPaletteMatcher::Index(TColor color)
{
    const uint32_t key = (uint32_t(color) & kColorMask) | kValidKey;
    CacheSlot& slot = cache_[(key * kHashMultiplier) >> (32 - kCacheBits)];
    if (slot.Key != key) {
        slot.Key = key;
        slot.Index = Search(color);
    }
    return slot.Index;
}

// |dR| alone bounds the distance from below, so the scan in each direction stops once it
// exceeds the best distance found; on equal distance the lower index wins as in the plain scan.
uint32_t TPaletteMatcher::Search(TColor color) const
{
    if (byRed_.empty()) {
        return 0;
    }
    const int red = GetRValue(color);
    const auto start = std::lower_bound(byRed_.begin(), byRed_.end(), red,
                                        [](const Candidate& c, int r) { return c.Red < r; });
    int bestDistance = 1 << 30;
    int bestIndex = 0;
    auto consider = [&](const Candidate& c) {
        const int distance = ColorDistance(c.Color, color);
        if (distance < bestDistance || (distance == bestDistance && c.Index < bestIndex)) {
            bestDistance = distance;
            bestIndex = c.Index;
        }
    };
    for (auto it = start; it != byRed_.end() && it->Red - red <= bestDistance; ++it) {
        consider(*it);
    }
    for (auto it = start; it != byRed_.begin() && red - std::prev(it)->Red <= bestDistance; --it) {
        consider(*std::prev(it));
    }
    return uint32_t(bestIndex);
}
