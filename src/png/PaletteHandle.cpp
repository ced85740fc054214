/*
 * Converts between bitmap colour tables (blue, green, red) and palette entries (red, green, blue,
 * flags), with palettes capped at kMaxEntries.
 */
#include "PaletteHandle.h"

#include <algorithm>
#include <utility>

TPaletteHandle::TPaletteHandle(std::vector<tagPALETTEENTRY> entries) : entries_(std::move(entries)) {
    // Longer vectors are cut here, so Count never exceeds kMaxEntries.
    if (entries_.size() > size_t(kMaxEntries)) {
        entries_.resize(kMaxEntries);
    }
}

TPaletteHandle TPaletteHandle::FromEntries(const TPaletteEntries& entries) {
    std::vector<tagPALETTEENTRY> converted;
    // Only the reservation is capped; any extra entries are cut by the constructor.
    converted.reserve(std::min(entries.size(), size_t(kMaxEntries)));
    for (const TRGBQuad& entry : entries) {
        converted.push_back(tagPALETTEENTRY{entry.Red, entry.Green, entry.Blue, 0});
    }
    return TPaletteHandle(std::move(converted));
}

int TPaletteHandle::GetPaletteEntries(int start, int count, tagPALETTEENTRY* dest) const {
    // A start outside the palette or a non-positive count copies nothing and leaves dest
    // untouched.
    if (start < 0 || count <= 0 || start >= Count()) {
        return 0;
    }
    // With Count 10, start 8 and count 5, two entries are copied.
    const int copied = std::min(count, Count() - start);
    std::copy_n(entries_.begin() + start, copied, dest);
    return copied;
}

TPaletteEntries TPaletteHandle::ToEntries() const {
    TPaletteEntries result;
    result.reserve(entries_.size());
    for (const tagPALETTEENTRY& entry : entries_) {
        // The flags are dropped and the fourth byte is 0.
        result.push_back(TRGBQuad{entry.peBlue, entry.peGreen, entry.peRed, 0});
    }
    return result;
}
