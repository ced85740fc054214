#pragma once

#include <string>

// Where the settings file lives: beside the program when its folder is writable (a build folder, a
// program unpacked into a folder of its own), else, and always for an installed program, in the
// user's configuration folder. In the second case the exchange files go to the system's temporary
// folder by default.
struct TSettingsPlace {
    std::string File;
    // Ends with '/'.
    std::string DefaultTempDir;
};

constexpr const char* kSettingsFileName = "Tessard.ini";

// exeDir: the program's folder, ending with '/'. besideProgram: whether the settings may live there.
TSettingsPlace SettingsPlaceFor(const std::string& exeDir, bool besideProgram);
// The place for the running program, testing its folder now: settings beside the program only when
// it is not installed (ProgramPlaceFor) and its folder is writable.
TSettingsPlace SettingsPlaceFor(const std::string& exeDir);
