/*
 * Matches file names against '*' and '?' wildcards without regard to letter case, and lists the
 * names in a folder that match.
 */
#include "FileSearch.h"

#include <dirent.h>

#include <cctype>
#include <cstring>
#include <memory>

namespace {

bool SameLetter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

struct TCloseDirectory {
    void operator()(DIR* directory) const { closedir(directory); }
};

}  // namespace

// Trace of "a*c" against "abxc": 'a' matches; '*' records the star at name position 1; 'c' fails
// on 'b' and on 'x', and each time the star takes one more character; then 'c' matches the last
// character. The trailing '*' skip lets "ab*" match "ab".
bool MatchesWildcard(const std::string& pattern, const std::string& name) {
    // Greedy matching with one back-track point: the last '*' seen and where its run ended.
    size_t p = 0;
    size_t n = 0;
    size_t star = std::string::npos;
    size_t starRunEnd = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starRunEnd = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            // On a mismatch the last star swallows one more character and matching restarts just
            // after it.
            p = star + 1;
            n = ++starRunEnd;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    // The deleter closes the directory on every return path.
    const std::unique_ptr<DIR, TCloseDirectory> directory(opendir(folder.c_str()));
    if (!directory) {
        return names;
    }
    while (const dirent* entry = readdir(directory.get())) {
        const char* name = entry->d_name;
        // "." and ".." are skipped, so even "*" never returns the folder itself or its parent.
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && MatchesWildcard(pattern, name)) {
            names.emplace_back(name);
        }
    }
    return names;
}
