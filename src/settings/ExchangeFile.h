#pragma once

#include <string>

// The exchange file of an external program: tempDir + "Tmp0000" + letter + ".bmp", where tempDir
// is a plain prefix (normally a folder ending with '/') and the letter the first of 'a' ... 'y'
// whose name is free, else 'z'.
std::string ExchangeFileName(const std::string& tempDir);

// Chooses the name and creates the file empty and private to the user (a leftover 'z' file is
// replaced). Raises Exception naming the file when it cannot be created.
std::string CreateExchangeFile(const std::string& tempDir);
