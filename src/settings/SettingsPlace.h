#pragma once

#include <string>

// Where the settings file lives: beside the program when its folder is writable (a build folder, a
// program unpacked into a folder of its own), else in the user's configuration folder. In the
// second case the exchange files go to the system's temporary folder by default.
struct TSettingsPlace {
    std::string File;
    // Ends with '/'.
    std::string DefaultTempDir;
};

constexpr const char* kSettingsFileName = "Tessard.ini";

// exeDir: the program's folder, ending with '/'.
TSettingsPlace SettingsPlaceFor(const std::string& exeDir, bool exeDirWritable);
// The place for the running program, testing its folder now.
TSettingsPlace SettingsPlaceFor(const std::string& exeDir);
