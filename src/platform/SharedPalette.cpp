/*
 * Builds palettes shared by pointer. An empty palette keeps no pointer, so empty ones are SameAs
 * each other and take 0 bytes.
 */
#include "SharedPalette.h"

TSharedPalette::TSharedPalette(const TPaletteEntries& entries)
    : entries_(entries.empty() ? nullptr : std::make_shared<const TPaletteEntries>(entries)) {}

int64_t TSharedPalette::Bytes() const {
    return entries_ ? int64_t(sizeof(TPaletteEntries) + entries_->capacity() * sizeof(TRGBQuad)) : 0;
}

const TPaletteEntries& TSharedPalette::Empty() {
    static const TPaletteEntries empty;
    return empty;
}
