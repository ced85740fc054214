/*
 * Decides where the plug-ins, translations and plug-in host program are, from the program's
 * folder. A plugins folder beside the program takes precedence. Otherwise an existing installed
 * plug-in folder marks the program as installed, and the other paths are derived from that folder.
 */
#include "ProgramPlace.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kPluginsBesideProgram = "plugins";
constexpr const char* kTranslationsBesideProgram = "translations";
constexpr const char* kSpiHostName = "tessard-spi-host";

bool IsFolder(const std::string& path) {
    std::error_code ignored;
    // A path that cannot be examined counts as no folder and raises no error.
    return std::filesystem::is_directory(path, ignored);
}

// A path without "." and ".." steps and without a trailing '/', as users expect to see it.
std::string Tidied(const std::filesystem::path& path) {
    std::string text = path.lexically_normal().string();
    // The size check keeps a lone "/" as the root.
    while (text.size() > 1 && text.ends_with('/')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

// Both values come from build-time macros.
const char* const kInstalledPluginFolder = TESSARD_INSTALLED_PLUGIN_FOLDER;
const char* const kInstalledTranslationFolder = TESSARD_INSTALLED_TRANSLATION_FOLDER;

TProgramPlace ProgramPlaceFor(const std::string& exeDir, const std::string& installedPluginFolder,
                              const std::string& installedTranslationFolder) {
    // exeDir ends with '/', so plain concatenation gives paths such as "<exeDir>plugins".
    const TProgramPlace beside{false, exeDir + kPluginsBesideProgram, exeDir + kTranslationsBesideProgram,
                               exeDir + kSpiHostName};
    // Only the plug-in folder is checked; the translations beside the program are assumed to sit
    // next to it.
    if (IsFolder(beside.PluginFolder)) {
        return beside;
    }
    // An absolute second operand replaces the first.
    const std::string installedPlugins = Tidied(std::filesystem::path(exeDir) / installedPluginFolder);
    if (IsFolder(installedPlugins)) {
        // The translation folder is not checked for existence. The host program is placed in the
        // parent of the plug-in folder: for the usual layout that is the folder "../lib/tessard"
        // relative to the program.
        return {true, installedPlugins, Tidied(std::filesystem::path(exeDir) / installedTranslationFolder),
                Tidied(std::filesystem::path(installedPlugins).parent_path() / kSpiHostName)};
    }
    return beside;
}

TProgramPlace ProgramPlaceFor(const std::string& exeDir) {
    return ProgramPlaceFor(exeDir, kInstalledPluginFolder, kInstalledTranslationFolder);
}
