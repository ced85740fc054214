#pragma once

#include <string>
#include <string_view>

// The kind of file an external program gets and gives back: BMP unless its slot says PNG.
enum class TExchangeFormat { Bmp, Png };

// "BMP" or "PNG", as the settings file and the options dialog name the formats.
const char* ExchangeFormatName(TExchangeFormat format);
// PNG for the name "PNG" in any case, BMP for any other.
TExchangeFormat ExchangeFormatNamed(std::string_view name);

// The exchange file of an external program: tempDir + "Tmp0000" + letter + ".bmp" (".png" for
// PNG), where tempDir is a plain prefix (normally a folder ending with '/') and the letter the first
// of 'a' ... 'y' whose name is free, else 'z'.
std::string ExchangeFileName(const std::string& tempDir, TExchangeFormat format = TExchangeFormat::Bmp);

// Chooses the name and creates the file empty and private to the user (a leftover 'z' file is
// replaced). Raises Exception naming the file when it cannot be created.
std::string CreateExchangeFile(const std::string& tempDir, TExchangeFormat format = TExchangeFormat::Bmp);
