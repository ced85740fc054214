#pragma once

#include <string>

// What the program's own folder says about how it was put on the machine: a build folder or a folder
// of its own holds the plug-ins that come with the program in plugins/ beside it; an installed
// program finds them in the library folder of its installation, at a fixed place relative to its own
// folder, so an installation under any prefix works.
struct TProgramPlace {
    // Installed programs keep their settings in the user's configuration folder, never beside the
    // program, even where that folder happens to be writable (~/.local/bin).
    bool Installed = false;
    // The folder of the plug-ins that come with the program, without a trailing '/'.
    std::string PluginFolder;
};

// Where this build installs its plug-ins, relative to the installed program's folder
// ("../lib/tessard/plugins" for the usual layout).
extern const char* const kInstalledPluginFolder;

// exeDir: the program's folder, ending with '/'. installedPluginFolder: where an installation puts
// the plug-ins, relative to exeDir or absolute. plugins/ beside the program wins when it exists;
// otherwise the installed folder, when it exists, marks an installed program; with neither the
// program counts as not installed and its plug-in folder is plugins/ beside it.
TProgramPlace ProgramPlaceFor(const std::string& exeDir, const std::string& installedPluginFolder);
// The same with this build's kInstalledPluginFolder.
TProgramPlace ProgramPlaceFor(const std::string& exeDir);
