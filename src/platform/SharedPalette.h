#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Types.h"

using TPaletteEntries = std::vector<TRGBQuad>;

// A palette that copies of a bitmap share until one of them sets a palette of its own: a picture's
// undo steps and the pieces cut from it would otherwise each hold a copy (1 KiB at 8 bits).
class TSharedPalette {
public:
    TSharedPalette() = default;
    TSharedPalette(const TPaletteEntries& entries);  // NOLINT: a palette is its entries

    operator const TPaletteEntries&() const { return entries_ ? *entries_ : Empty(); }
    const TPaletteEntries& Entries() const { return *this; }
    size_t size() const { return entries_ ? entries_->size() : 0; }
    void clear() { entries_.reset(); }

    bool SameAs(const TSharedPalette& other) const { return entries_ == other.entries_; }
    // Memory the entries take (whoever shares them).
    int64_t Bytes() const;

private:
    static const TPaletteEntries& Empty();

    std::shared_ptr<const TPaletteEntries> entries_;
};
