#pragma once

#include <optional>
#include <string>

// Per-user values that other systems keep in a registry, read from the INI file UserStorePath():
// the section is the key's path (e.g. "Software\Quillimo\Susie\Plug-in"), the entry the value's name.

// $XDG_CONFIG_HOME/Tessard/UserStore.ini, or ~/.config/... when XDG_CONFIG_HOME is not set.
std::string UserStorePath();

// The value, or nothing when the file, the section or the entry is missing.
std::optional<std::string> ReadUserValue(const std::string& keyPath, const std::string& valueName);
