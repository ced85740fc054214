#pragma once

#include <string>
#include <vector>

#include "IniFile.h"

// The pictures opened or saved last, most recent first, each path once: the file menu's recent list.
class TRecentFiles {
public:
    static constexpr size_t kCapacity = 10;

    const std::vector<std::string>& Files() const { return files_; }
    // path goes to the front (from wherever it stood); the oldest beyond kCapacity drops off.
    void Add(const std::string& path);
    void Clear() { files_.clear(); }

    // Section "RecentFiles", keys "File1" (the most recent) ... "File10". A key missing, empty or
    // unreadable ends nothing: the others still count, in their order.
    void Read(const TIniFile& ini);
    // Writes the list and removes the keys of places it no longer fills; a path too long for a value
    // to be read back is left out.
    void Write(TIniFile& ini) const;

private:
    std::vector<std::string> files_;
};
