#pragma once

#include <string>
#include <string_view>

#include "PictureFileKind.h"

// An external program gets and gives back a file of a writable kind: the default kind (BMP) unless
// its slot names another.

// The extension in upper case without its dot ("BMP", "PNG"), as the settings file and the options
// dialog name the kinds.
std::string ExchangeFormatName(TPictureFileKind format);
// The writable kind of that name in any case, the default kind for any other name.
TPictureFileKind ExchangeFormatNamed(std::string_view name);

// The exchange file of an external program: tempDir + "Tmp0000" + letter + ".bmp" (".png" for
// PNG), where tempDir names a folder (with or without its trailing '/'; empty for the current
// folder) and the letter is the first of 'a' ... 'y' whose name is free, else 'z'.
std::string ExchangeFileName(const std::string& tempDir, TPictureFileKind format = kDefaultPictureFileKind);

struct TExchangeFile {
    std::string Path;
    // A private folder made for the file when every name in tempDir was taken; empty otherwise.
    std::string PrivateFolder;
};

// Chooses the name and creates the file empty and private to the user (a leftover 'z' file is
// replaced). When every name is taken by files the user cannot replace (as another user can leave
// them in a shared folder), the file goes into a private folder made for it in tempDir. Raises
// Exception naming the file when it cannot be created.
TExchangeFile CreateExchangeFile(const std::string& tempDir,
                                 TPictureFileKind format = kDefaultPictureFileKind);
