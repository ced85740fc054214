#pragma once

#include <optional>
#include <string>
#include <vector>

#include "IniFile.h"

// The grid a picture was last cut with, as the tool bar shows it: the cell-size texts as typed (a
// number of pixels, or "/N" for N cells across or down), the offset and the spacing.
struct TRememberedGrid {
    std::string CellWd = "32";
    std::string CellHt = "32";
    int OffsetX = 0;
    int OffsetY = 0;
    int SpacingX = 0;
    int SpacingY = 0;
    friend bool operator==(const TRememberedGrid&, const TRememberedGrid&) = default;
};

// The grids of the pictures worked on last, most recent first, one per path, so that a sheet opened
// again is cut as before.
class TPictureGrids {
public:
    static constexpr size_t kCapacity = 100;

    struct TEntry {
        std::string Path;
        TRememberedGrid Grid;
    };

    const std::vector<TEntry>& Entries() const { return entries_; }
    std::optional<TRememberedGrid> Find(const std::string& path) const;
    // The grid of path, which becomes the most recent; the oldest beyond kCapacity drops off.
    void Remember(const std::string& path, const TRememberedGrid& grid);

    // Section "PictureGrids", keys "PictureN" (the path) and "GridN" ("width,height,offset x,offset
    // y,spacing x,spacing y") for N = 1 (the most recent) ... 100. An entry missing either key or
    // holding an unreadable grid is passed over.
    void Read(const TIniFile& ini);
    // Writes the entries and removes the keys of places they no longer fill; a path too long for a
    // value to be read back is left out.
    void Write(TIniFile& ini) const;

private:
    std::vector<TEntry> entries_;
};

// Whether a cell-size text can be kept: a decimal number of pixels, "/" followed by a count of cells, or
// empty (the other size).
bool IsCellSizeText(const std::string& text);

// "32,/4,0,0,1,1" and back; nothing for a text of other fields, a cell-size text that is neither a
// decimal number nor "/" with one, or a number out of the 32-bit range.
std::string GridText(const TRememberedGrid& grid);
std::optional<TRememberedGrid> GridFromText(const std::string& text);
