/*
 * Locates the per-user INI store under the config folder and reads single entries from it, opening
 * the file anew on each read.
 */
#include "UserStore.h"

#include "IniFile.h"
#include "UserFolders.h"

namespace {

constexpr const char* kStoreFolder = "/Tessard";
constexpr const char* kStoreFile = "/UserStore.ini";

}  // namespace

std::string UserStorePath() { return UserConfigHome() + kStoreFolder + kStoreFile; }

std::optional<std::string> ReadUserValue(const std::string& keyPath, const std::string& valueName) {
    const TIniFile store(UserStorePath());
    // Checked first so that an entry holding an empty string is told apart from a missing one.
    if (!store.ValueExists(keyPath, valueName)) {
        return std::nullopt;
    }
    return store.ReadString(keyPath, valueName, "");
}
