/*
 * Picks the settings file and default exchange folder, either beside the program or in the user's
 * configuration folder.
 */
#include "SettingsPlace.h"

#include <unistd.h>

#include "ProgramPlace.h"
#include "UserFolders.h"

namespace {

constexpr const char* kConfigSubfolder = "/tessard/";

std::string WithTrailingSeparator(const std::string& folder) {
    return folder.ends_with('/') ? folder : folder + '/';
}

}  // namespace

TSettingsPlace SettingsPlaceFor(const std::string& exeDir, bool besideProgram) {
    if (besideProgram) {
        // exeDir ends with '/', so the temp folder is the program's own folder.
        return {exeDir + kSettingsFileName, exeDir};
    }
    // The separator is added only when the system temp folder lacks it; "/tmp" becomes "/tmp/".
    return {UserConfigHome() + kConfigSubfolder + kSettingsFileName,
            WithTrailingSeparator(SystemTempFolder())};
}

TSettingsPlace SettingsPlaceFor(const std::string& exeDir) {
    // The installed check comes first. W_OK | X_OK requires write and search permission on the
    // folder itself.
    return SettingsPlaceFor(exeDir,
                            !ProgramPlaceFor(exeDir).Installed && access(exeDir.c_str(), W_OK | X_OK) == 0);
}
