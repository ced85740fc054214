/*
 * Resolves the per-user config, state and temporary folders from environment variables. Each falls
 * back to a fixed location: under $HOME for config and state, /tmp for temporary files.
 */
#include "UserFolders.h"

#include <cstdlib>

namespace {

constexpr const char* kDefaultConfigUnderHome = "/.config";
constexpr const char* kDefaultStateUnderHome = "/.local/state";
constexpr const char* kDefaultTempFolder = "/tmp";

// The variable's value without trailing '/', or nothing when it is unset or empty.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    std::string text = value != nullptr ? value : "";
    // Stops at one character so that "/" stays "/" rather than becoming empty and triggering the
    // fallback; "//" becomes "/".
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::string UserConfigHome() {
    std::string folder = Variable("XDG_CONFIG_HOME");
    // With HOME unset as well, the result is the bare "/.config", a path under the root.
    return folder.empty() ? Variable("HOME") + kDefaultConfigUnderHome : folder;
}

std::string UserStateHome() {
    std::string folder = Variable("XDG_STATE_HOME");
    return folder.empty() ? Variable("HOME") + kDefaultStateUnderHome : folder;
}

std::string SystemTempFolder() {
    std::string folder = Variable("TMPDIR");
    return folder.empty() ? kDefaultTempFolder : folder;
}
