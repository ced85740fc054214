/*
 * Encodes text for an ini value as %XX escapes and decodes it back. Escaped are control bytes,
 * DEL, '%', quotes, commas, and spaces at either end. For example " a," becomes "%20a%2C".
 */
#include "IniEscape.h"

namespace {

constexpr char kEscape = '%';
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

bool NeedsEscape(std::string_view text, size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < kFirstPrintable || byte == kDelete) {
        return true;
    }
    switch (text[at]) {
        case kEscape:
        case '"':
        case '\'':
        case ',':
            return true;
        case ' ':
            // Only edge spaces are escaped, so spaces inside the text stay readable.
            return at == 0 || at + 1 == text.size();
        default:
            return false;
    }
}

std::optional<int> HexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return std::nullopt;
}

}  // namespace

std::string EscapedIniValue(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (NeedsEscape(text, i)) {
            const auto byte = static_cast<unsigned char>(text[i]);
            value += kEscape;
            // The high nibble goes first, in uppercase hex: byte 0x2C gives "2C".
            value += kHexDigits[byte >> 4];
            value += kHexDigits[byte & 0xF];
        } else {
            value += text[i];
        }
    }
    return value;
}

std::optional<std::string> UnescapedIniValue(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != kEscape) {
            text += value[i];
            continue;
        }
        // A '%' needs two more characters: "%4" at the end fails, since 0 + 2 >= 2.
        if (i + 2 >= value.size()) {
            return std::nullopt;
        }
        const std::optional<int> high = HexValue(value[i + 1]);
        const std::optional<int> low = HexValue(value[i + 2]);
        // Hex digits of either case are accepted, but any other character after '%' makes the
        // whole value invalid.
        if (!high || !low) {
            return std::nullopt;
        }
        text += static_cast<char>(*high << 4 | *low);
        i += 2;
    }
    return text;
}
