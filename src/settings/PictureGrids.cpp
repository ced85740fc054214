/*
 * Keeps a most-recent-first list of picture paths and their grids, and stores it as numbered pairs
 * of INI keys. GridText and GridFromText turn a grid into a six-field comma list and back. Read
 * rebuilds the list from the file, and Write puts it back. Remember and Find work on the list in
 * memory between those two calls.
 */
#include "PictureGrids.h"

#include <algorithm>

#include "IniEscape.h"

namespace {

constexpr const char* kSection = "PictureGrids";
constexpr const char* kPathKeyPrefix = "Picture";
constexpr const char* kGridKeyPrefix = "Grid";
constexpr char kFieldSeparator = ',';
// Two cell-size texts followed by four integers.
constexpr size_t kGridFields = 6;
constexpr char kDivisionMark = '/';

// Places are counted from zero and keys from one: place 0 with prefix "Grid" gives "Grid1".
std::string KeyAt(const char* prefix, size_t place) { return prefix + std::to_string(place + 1); }

// Splits at every comma and keeps empty pieces. "" gives one empty field, and "a,,b" gives three,
// the middle one empty.
std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(kFieldSeparator, start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return fields;
        }
        start = end + 1;
    }
}

// An empty text is not all digits, so a lone "/" fails the division form in IsCellSizeText.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool IsCellSizeText(const std::string& text) {
    // "32" and "/4" pass, "" passes as the blank size, and "/", "-3" or "3px" fail.
    return text.empty() || AllDigits(text) || (text[0] == kDivisionMark && AllDigits(text.substr(1)));
}

std::string GridText(const TRememberedGrid& grid) {
    const std::string separator(1, kFieldSeparator);
    // The cell sizes go out exactly as typed, so "/4" keeps its slash. An example: a grid of 32,
    // "/4", offset 0,0, spacing 1,1 gives "32,/4,0,0,1,1".
    return grid.CellWd + separator + grid.CellHt + separator + std::to_string(grid.OffsetX) + separator +
           std::to_string(grid.OffsetY) + separator + std::to_string(grid.SpacingX) + separator +
           std::to_string(grid.SpacingY);
}

std::optional<TRememberedGrid> GridFromText(const std::string& text) {
    const std::vector<std::string> fields = Fields(text);
    // Any field count other than six rejects the whole text, so a grid never comes back half read.
    if (fields.size() != kGridFields || !IsCellSizeText(fields[0]) || !IsCellSizeText(fields[1])) {
        return std::nullopt;
    }
    TRememberedGrid grid;
    grid.CellWd = fields[0];
    grid.CellHt = fields[1];
    // Fields 2 to 5 land in OffsetX, OffsetY, SpacingX and SpacingY in that order, through
    // targets[i - 2]. One unparsable number rejects the whole grid.
    for (size_t i = 2; i < kGridFields; ++i) {
        int value = 0;
        if (!ParseIniInteger(fields[i], value)) {
            return std::nullopt;
        }
        int* const targets[] = {&grid.OffsetX, &grid.OffsetY, &grid.SpacingX, &grid.SpacingY};
        *targets[i - 2] = value;
    }
    return grid;
}

std::optional<TRememberedGrid> TPictureGrids::Find(const std::string& path) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const TEntry& entry) { return entry.Path == path; });
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return found->Grid;
}

void TPictureGrids::Remember(const std::string& path, const TRememberedGrid& grid) {
    if (path.empty()) {
        return;
    }
    // Dropping any earlier entry of the same path first keeps each path at most once, now at the
    // front.
    std::erase_if(entries_, [&](const TEntry& entry) { return entry.Path == path; });
    entries_.insert(entries_.begin(), TEntry{path, grid});
    // Only the oldest entries, at the back, are cut.
    if (entries_.size() > kCapacity) {
        entries_.resize(kCapacity);
    }
}

void TPictureGrids::Read(const TIniFile& ini) {
    entries_.clear();
    // Every place up to kCapacity is tried, so a gap in the numbering does not end the reading.
    for (size_t place = 0; place < kCapacity; ++place) {
        const std::optional<std::string> path =
            UnescapedIniValue(ini.ReadString(kSection, KeyAt(kPathKeyPrefix, place), ""));
        const std::optional<TRememberedGrid> grid =
            GridFromText(ini.ReadString(kSection, KeyAt(kGridKeyPrefix, place), ""));
        // A path that appears twice keeps its first, most recent place, and its later copies are
        // skipped.
        if (path && !path->empty() && grid && !Find(*path)) {
            entries_.push_back({*path, *grid});
        }
    }
}

void TPictureGrids::Write(TIniFile& ini) const {
    size_t place = 0;
    for (const TEntry& entry : entries_) {
        const std::string value = EscapedIniValue(entry.Path);
        // Skipped entries do not use a place, so the written keys stay numbered without gaps.
        if (TIniFile::ReadsBackWhole(value)) {
            ini.WriteString(kSection, KeyAt(kPathKeyPrefix, place), value);
            ini.WriteString(kSection, KeyAt(kGridKeyPrefix, place), GridText(entry.Grid));
            ++place;
        }
    }
    // Clearing the rest of the places keeps keys from an earlier, longer list from coming back on
    // the next Read.
    for (; place < kCapacity; ++place) {
        ini.DeleteKey(kSection, KeyAt(kPathKeyPrefix, place));
        ini.DeleteKey(kSection, KeyAt(kGridKeyPrefix, place));
    }
}
