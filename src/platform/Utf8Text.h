#pragma once

#include <string>
#include <string_view>

// Texts held as UTF-8 bytes, counted in characters (code points) where a limit is given in
// characters. Bytes that are not valid UTF-8 count as one character each.

// Byte length of the first count characters of text (all of it when it is shorter).
size_t Utf8PrefixBytes(std::string_view text, size_t count);

// The characters of text from the first-th one on (0-based), at most count of them.
std::string Utf8Mid(std::string_view text, size_t first, size_t count);
