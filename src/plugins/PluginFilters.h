#pragma once

#include <string>
#include <vector>

// A kind of file that an image plug-in reads, as it names it.
struct TPluginFilter {
    std::string Patterns;     // such as "*.jpg;*.jpeg"
    std::string Description;  // such as "JPEG"
};

// The kinds of file the plug-ins of folder name through "GetPluginInfo", in the order the plug-ins
// are found and then as each lists them; a plug-in without that entry point names none. Patterns
// named twice are listed once, entries holding a '|' or a line break not at all (they could not be
// told apart in a dialog's filter). Every plug-in is unloaded again before it returns.
std::vector<TPluginFilter> PluginFilters(const std::string& folder);
