#pragma once

#include <string>
#include <string_view>

#include "IniText.h"

// An INI file read and written with the semantics of the profile functions of other systems: a
// missing file, section or key reads as the default; a write replaces the key's value in place and
// leaves everything else in the file as it was. Text is UTF-8. Changes stay in memory until
// UpdateFile().
class TIniFile {
public:
    // A value is read through a buffer of this many characters, the last one for the terminator.
    static constexpr size_t kValueBufferCharacters = 2048;
    // True when a value of this text reads back whole, not cut at the buffer's length.
    static bool ReadsBackWhole(std::string_view value) { return value.size() < kValueBufferCharacters; }

    // Reads the file; a missing file reads as an empty one.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    bool ValueExists(std::string_view section, std::string_view key) const;
    // At most kValueBufferCharacters - 1 characters of the value.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal, or hexadecimal after "0x" or "0X", with an optional sign; any other text, and a
    // number beyond the 32-bit range, reads as the default.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // True for a non-zero integer.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // A value equal to what ReadString gives for the key leaves the key's line as it is.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // Written as "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void DeleteKey(std::string_view section, std::string_view key);

    // Writes the text when it changed, replacing the file in one step (through a symbolic link, the
    // file it points to). Raises EStreamError naming the file when it cannot be written, and also
    // when the file exists but could not be read, so that its contents are never lost.
    void UpdateFile();

private:
    std::string fileName_;
    TIniText text_;
    // What the file held when it was read; empty when it did not exist.
    std::string readText_;
    bool existed_ = false;
    // Why an existing file could not be read (an errno value); 0 when it was read.
    int readError_ = 0;
};

// Parses an integer as TIniFile::ReadInteger does; false for any other text.
bool ParseIniInteger(std::string_view text, int& value);
