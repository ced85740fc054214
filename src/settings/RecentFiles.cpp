/*
 * Keeps the recent-file list in memory and copies it to and from numbered INI keys, most recent
 * first.
 */
#include "RecentFiles.h"

#include <algorithm>

#include "IniEscape.h"

namespace {

constexpr const char* kSection = "RecentFiles";
constexpr const char* kKeyPrefix = "File";

// Place 0 is key "File1".
std::string KeyAt(size_t place) { return kKeyPrefix + std::to_string(place + 1); }

}  // namespace

void TRecentFiles::Add(const std::string& path) {
    if (path.empty()) {
        return;
    }
    // Removing the path first means adding an existing path moves it to the front and never
    // duplicates it.
    std::erase(files_, path);
    files_.insert(files_.begin(), path);
    if (files_.size() > kCapacity) {
        files_.resize(kCapacity);
    }
}

void TRecentFiles::Read(const TIniFile& ini) {
    files_.clear();
    for (size_t place = 0; place < kCapacity; ++place) {
        const std::optional<std::string> path = UnescapedIniValue(ini.ReadString(kSection, KeyAt(place), ""));
        // A path that appears twice keeps its first, more recent place.
        if (path && !path->empty() && std::find(files_.begin(), files_.end(), *path) == files_.end()) {
            files_.push_back(*path);
        }
    }
}

void TRecentFiles::Write(TIniFile& ini) const {
    size_t place = 0;
    for (const std::string& path : files_) {
        const std::string value = EscapedIniValue(path);
        if (TIniFile::ReadsBackWhole(value)) {
            // The place advances only for written paths, so the keys stay numbered without gaps.
            ini.WriteString(kSection, KeyAt(place++), value);
        }
    }
    // Deleting the leftover places stops old, longer lists from coming back on the next Read.
    for (; place < kCapacity; ++place) {
        ini.DeleteKey(kSection, KeyAt(place));
    }
}
