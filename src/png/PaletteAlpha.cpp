/*
 * Builds one PNG alpha per palette index from a palette picture and its alpha plane, and finds how
 * many entries a tRNS table needs. UniformPaletteAlpha fills a full 256-entry table, and
 * PaletteAlphaEntries then trims the opaque tail from it.
 */
#include "PaletteAlpha.h"

#include <algorithm>

#include "Bitmap.h"
#include "PixelAccess.h"

namespace {
constexpr uint8_t kOpaque = 255;
}  // namespace

std::optional<TPaletteAlphaTable> UniformPaletteAlpha(const TBitmap& pixels, const TBitmap& alphaPlane) {
    TPaletteAlphaTable table;
    table.fill(kOpaque);
    // The first pixel of an index fixes its alpha; every later pixel of that index must match it.
    std::array<bool, std::tuple_size_v<TPaletteAlphaTable>> used{};
    const int bits = pixels.BitCount();
    for (int y = 0; y < pixels.Height(); ++y) {
        const uint8_t* row = pixels.ScanLine(y);
        const uint8_t* plane = alphaPlane.ScanLine(y);
        for (int x = 0; x < pixels.Width(); ++x) {
            const uint32_t index = GetRawPixel(row, bits, x);
            // The plane holds 255 - alpha, so 0 gives 255 (opaque) and 200 gives 55.
            const uint8_t alpha = uint8_t(kOpaque - plane[x]);
            if (!used[index]) {
                used[index] = true;
                table[index] = alpha;
            } else if (table[index] != alpha) {
                return std::nullopt;
            }
        }
    }
    return table;
}

int PaletteAlphaEntries(const TPaletteAlphaTable& table, int entryCount) {
    int entries = std::clamp(entryCount, 0, int(table.size()));
    // For the table {0, 128, 255, 255, ...} and entryCount 4, the two trailing 255s are dropped,
    // giving 2.
    while (entries > 0 && table[size_t(entries - 1)] == kOpaque) {
        --entries;
    }
    return entries;
}
