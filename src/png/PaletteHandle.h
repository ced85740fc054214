#pragma once

#include <cstdint>
#include <vector>

#include "Bitmap.h"

// A palette entry in operating-system order: red, green, blue, flags.
struct tagPALETTEENTRY {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
    friend bool operator==(const tagPALETTEENTRY&, const tagPALETTEENTRY&) = default;
};

// Our stand-in for an operating-system palette: a version number and up to 256 entries.
class TPaletteHandle {
public:
    static constexpr uint16_t kPaletteVersion = 0x300;
    static constexpr int kMaxEntries = 256;

    TPaletteHandle() = default;
    explicit TPaletteHandle(std::vector<tagPALETTEENTRY> entries);
    // The palette of a bitmap (its colour table); flags 0.
    static TPaletteHandle FromEntries(const TPaletteEntries& entries);

    uint16_t Version() const { return kPaletteVersion; }
    int Count() const { return int(entries_.size()); }
    const std::vector<tagPALETTEENTRY>& Entries() const { return entries_; }

    // Copies up to count entries from index start into dest; returns how many were copied.
    int GetPaletteEntries(int start, int count, tagPALETTEENTRY* dest) const;
    // The entries as a bitmap colour table (blue, green, red, 0).
    TPaletteEntries ToEntries() const;

private:
    std::vector<tagPALETTEENTRY> entries_;
};
