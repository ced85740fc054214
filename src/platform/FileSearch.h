#pragma once

#include <string>
#include <vector>

// Stand-in for the system's file search by wildcard. '*' matches any run of characters and '?' one
// character; letters match without regard to case, as the system's search does.
bool MatchesWildcard(const std::string& pattern, const std::string& name);

// Names (without folder) of the entries of folder that match pattern, in the order the directory
// lists them; nothing is sorted. A folder that is missing or cannot be read gives none.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern);
