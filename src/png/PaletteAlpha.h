#pragma once

#include <array>
#include <cstdint>
#include <optional>

class TBitmap;

// PNG alpha (255 opaque) of each palette index.
using TPaletteAlphaTable = std::array<uint8_t, 256>;

// The alpha of every index of a 1-, 4- or 8-bit picture when all its pixels of one index share one
// alpha in the alpha plane (255 - alpha per pixel, the picture's size), so that a palette and a tRNS
// table hold the picture exactly; nothing when some index is used with two alphas. Unused indices
// are opaque.
std::optional<TPaletteAlphaTable> UniformPaletteAlpha(const TBitmap& pixels, const TBitmap& alphaPlane);

// Entries of a tRNS table for table: up to the last entry that is not opaque, at most entryCount.
int PaletteAlphaEntries(const TPaletteAlphaTable& table, int entryCount);
