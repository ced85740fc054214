#pragma once

#include <array>
#include <string>

#include "ExchangeFile.h"
#include "IniFile.h"
#include "SoftSlots.h"

// The settings file's contents on their way between the file and the window that holds them.
struct TSoftSlotSettings {
    bool Enabled = false;
    std::string Name = kUnregisteredName;
    // Full path of the program.
    std::string File = kNoProgramFile;
    // The kind of exchange file the program gets.
    TPictureFileKind Exchange = kDefaultPictureFileKind;
};

struct TSettings {
    std::array<TSoftSlotSettings, kSoftSlotCount> Slots;
    // Folder of the exchange files, normally ending with '/'.
    std::string TempDir;
    // Folder of the image plug-ins; empty when none is known.
    std::string SpiDir;
};

// Reads every key; a missing one keeps the value settings holds (for the slots, their defaults).
void ReadSettings(const TIniFile& ini, TSettings& settings);
// Writes every key in place; names longer than kMaxSlotNameCharacters are cut. An empty SpiDir
// removes the plug-in folder's key, so that the per-user store's folder applies again; a slot
// exchanging BMP has no exchange key, as BMP is what its absence means.
void WriteSettings(TIniFile& ini, const TSettings& settings);
