#pragma once

#include <optional>
#include <string>
#include <string_view>

// Free text (paths above all) kept as an INI value that reads back byte for byte: '%' followed by two
// upper-case hex digits stands for every byte the INI text would change or split on - '%' itself,
// control characters (line breaks among them), quotes, ',' (which separates the fields of some of our
// values) and blanks at either end. Every other byte, non-ASCII included, stays as it is.
std::string EscapedIniValue(std::string_view text);
// The text back; nothing when an escape is cut off or not hexadecimal.
std::optional<std::string> UnescapedIniValue(std::string_view value);
