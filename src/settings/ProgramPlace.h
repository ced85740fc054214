#pragma once

#include <string>

// What the program's own folder says about how it was put on the machine: a build folder or a folder
// of its own holds the plug-ins that come with the program in plugins/ beside it, and its translations
// in translations/; an installed program finds them in the library and data folders of its
// installation, at fixed places relative to its own folder, so an installation under any prefix works.
struct TProgramPlace {
    // Installed programs keep their settings in the user's configuration folder, never beside the
    // program, even where that folder happens to be writable (~/.local/bin).
    bool Installed = false;
    // The folder of the plug-ins that come with the program, without a trailing '/'.
    std::string PluginFolder;
    // The folder of the program's translations, without a trailing '/'.
    std::string TranslationFolder;
    // The program that runs the plug-ins (tessard-spi-host): beside the program, or in the library
    // folder that holds the plug-ins' folder.
    std::string SpiHost;
};

// Where this build installs its plug-ins, relative to the installed program's folder
// ("../lib/tessard/plugins" for the usual layout).
extern const char* const kInstalledPluginFolder;
// Where this build installs its translations, relative to the installed program's folder
// ("../share/tessard/translations" for the usual layout).
extern const char* const kInstalledTranslationFolder;

// exeDir: the program's folder, ending with '/'. installedPluginFolder, installedTranslationFolder:
// where an installation puts the plug-ins and the translations, relative to exeDir or absolute.
// plugins/ beside the program wins when it exists; otherwise the installed plug-in folder, when it
// exists, marks an installed program; with neither the program counts as not installed. A program not
// installed has its plug-ins and translations beside it.
TProgramPlace ProgramPlaceFor(const std::string& exeDir, const std::string& installedPluginFolder,
                              const std::string& installedTranslationFolder);
// The same with this build's installed folders.
TProgramPlace ProgramPlaceFor(const std::string& exeDir);
