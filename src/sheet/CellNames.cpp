/*
 * Parses a cell name template once into literal runs and fields, then fills the fields for each
 * cell with Format. The helpers below match a writable picture kind to a name's ending, append an
 * extension and cut a sheet path down to its stem. Every fault in a template is thrown as
 * ECellNameTemplate from the constructor, so Format needs no checks of its own.
 */
#include "CellNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Wider padding than an int64 has digits makes no sense.
constexpr int kMaxFieldWidth = 19;

// The casts to unsigned char keep std::tolower defined for bytes above 127; a text shorter than
// end never matches.
bool EndsWithIgnoringCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - std::ptrdiff_t(end.size()), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::string Padded(int64_t value, int width) {
    char text[32];
    // %0*lld reads the width from the argument: width 4 and value 7 give "0007", width 0 pads
    // nothing, and a longer number such as 12345 is never cut. Thirty-two bytes hold any int64
    // with its sign.
    std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
    return text;
}

}  // namespace

TCellNameTemplate::TCellNameTemplate(const std::string& text) : text_(text) {
    if (text.find('/') != std::string::npos) {
        throw ECellNameTemplate(
            USER_TEXT("CellNames", "the name template \"%1\" holds a \"/\"; cells go into one folder")
                .Arg(text));
    }
    if (text.find('\0') != std::string::npos) {
        throw ECellNameTemplate(USER_TEXT("CellNames", "the name template holds a NUL character"));
    }
    std::string literal;
    // Plain characters and escaped braces gather into one Literal part, which is flushed before
    // each field so the parts keep the template's order.
    const auto flushLiteral = [&] {
        if (!literal.empty()) {
            parts_.push_back({TField::Literal, literal, 0});
            literal.clear();
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A doubled brace is one literal brace: "{{row}}" gives the text "{row}".
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            literal += c;
            ++i;
            continue;
        }
        if (c == '}') {
            throw ECellNameTemplate(
                USER_TEXT("CellNames", "unmatched \"}\" in the name template \"%1\" (write \"}}\")")
                    .Arg(text));
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        // A field ends at the first "}" after its "{", so "{a{b}" reads the key "a{b".
        const size_t close = text.find('}', i);
        if (close == std::string::npos) {
            throw ECellNameTemplate(
                USER_TEXT("CellNames", "unclosed \"{\" in the name template \"%1\"").Arg(text));
        }
        const std::string field = text.substr(i + 1, close - i - 1);
        const size_t colon = field.find(':');
        const std::string key = field.substr(0, colon);
        TPart part;
        if (key == "name") {
            part.Field = TField::Name;
        } else if (key == "row") {
            part.Field = TField::Row;
        } else if (key == "col") {
            part.Field = TField::Column;
        } else if (key == "index") {
            part.Field = TField::Index;
        } else {
            throw ECellNameTemplate(
                USER_TEXT("CellNames",
                          "unknown field {%1} in the name template (known: {name}, {row}, {col}, {index})")
                    .Arg(field));
        }
        if (colon != std::string::npos) {
            const std::string width = field.substr(colon + 1);
            // Only "0" followed by one or two digits passes: "04" gives 4 and "019" gives 19,
            // while "4", "00", "020" and "0123" are refused.
            const bool digits =
                width.size() >= 2 && width[0] == '0' &&
                std::all_of(width.begin() + 1, width.end(), [](char d) { return d >= '0' && d <= '9'; });
            if (part.Field == TField::Name || !digits || width.size() > 3 || std::stoi(width) < 1 ||
                std::stoi(width) > kMaxFieldWidth) {
                throw ECellNameTemplate(USER_TEXT("CellNames",
                                                  "invalid field {%1}: only {row}, {col} and {index} "
                                                  "take a width, written as :0N with N from 1 to %2")
                                            .Arg(field)
                                            .Arg(std::to_string(kMaxFieldWidth)));
            }
            part.Width = std::stoi(width);
        }
        flushLiteral();
        parts_.push_back(part);
        i = close;
    }
    flushLiteral();
    // Every character of a non-empty text lands in a part, so only an empty template throws here.
    if (parts_.empty()) {
        throw ECellNameTemplate(USER_TEXT("CellNames", "the name template is empty"));
    }
}

std::string TCellNameTemplate::Format(const TCellNameFields& fields) const {
    std::string name;
    for (const TPart& part : parts_) {
        switch (part.Field) {
            case TField::Literal:
                name += part.Text;
                break;
            case TField::Name:
                name += fields.Name;
                break;
            case TField::Row:
                name += Padded(fields.Row, part.Width);
                break;
            case TField::Column:
                name += Padded(fields.Column, part.Width);
                break;
            case TField::Index:
                name += Padded(fields.Index, part.Width);
                break;
        }
    }
    return name;
}

// Tries the kinds in the order of kWritablePictureFileKinds and returns the first whose extension
// ends the name, ignoring case.
std::optional<TPictureFileKind> CellFormatOfName(const std::string& name) {
    for (const TPictureFileKind format : kWritablePictureFileKinds) {
        if (EndsWithIgnoringCase(name, PictureFileExtension(format))) {
            return format;
        }
    }
    return std::nullopt;
}

std::string CellFileName(const std::string& name, TPictureFileKind format) {
    // A name that ends in another writable kind's extension gets this kind's extension appended
    // after it.
    return CellFormatOfName(name) == format ? name : name + PictureFileExtension(format);
}

std::string SheetStem(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last dot counts, and a leading dot is no extension: "tiles/hero.sheet.png" gives
    // "hero.sheet", while ".sheet" stays ".sheet".
    const size_t dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}
