#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of an INI file as the profile functions of other systems read and write it: "[section]"
// lines with "key=value" lines below them. Section and key names are compared without regard to
// ASCII case; blanks around names and values do not count; a value in matching quotes is read
// without them. A write changes only the line of its key: unknown sections and keys, comments,
// blank lines and their order stay as they were.
class TIniText {
public:
    TIniText() = default;
    explicit TIniText(std::string_view text);

    // The whole text, with the line breaks (LF, CR LF or CR) and the byte-order mark it was read with.
    std::string Text() const;

    // The value of the first such key of the first such section; nothing when either is missing.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    // Replaces the key's line, or adds the key after the last entry of its section, or adds the
    // section at the end. Line breaks inside value become blanks, so the file keeps its shape.
    void Write(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key's line; a missing key or section changes nothing.
    void Delete(std::string_view section, std::string_view key);

private:
    struct TSectionLines {
        size_t Header;  // index of the "[section]" line
        size_t End;     // index after the section's last line
    };

    std::optional<TSectionLines> FindSection(std::string_view section) const;
    std::optional<size_t> FindKey(const TSectionLines& lines, std::string_view key) const;

    std::vector<std::string> lines_;
    std::string lineBreak_ = "\n";
    bool byteOrderMark_ = false;
    bool finalLineBreak_ = true;
};
