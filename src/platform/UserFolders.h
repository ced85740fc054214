#pragma once

#include <string>

// The folders a desktop session names for per-user files, without a trailing '/'.

// $XDG_CONFIG_HOME, or ~/.config when it is not set.
std::string UserConfigHome();

// $XDG_STATE_HOME, or ~/.local/state when it is not set.
std::string UserStateHome();

// $TMPDIR, or /tmp when it is not set.
std::string SystemTempFolder();
