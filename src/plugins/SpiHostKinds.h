#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "PluginFilters.h"

// The kinds of file the plug-ins of folder name (PluginFilters), asked through the plug-in host
// program hostProgram in a process of its own, so that no plug-in is loaded into this one. A host
// that fails, gives no answer within answerTime or cannot be started gives the kinds it listed
// before (none, mostly): the open dialog then lists fewer.
std::vector<TPluginFilter> PluginFiltersThroughHost(const std::string& hostProgram, const std::string& folder,
                                                    std::chrono::milliseconds answerTime);
