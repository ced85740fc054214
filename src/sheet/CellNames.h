#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Exception.h"
#include "PictureFileKind.h"

// A name template that does not describe file names; the message says what is wrong.
class ECellNameTemplate : public Exception {
public:
    using Exception::Exception;
};

// What a cell's name is made of.
struct TCellNameFields {
    std::string Name;  // the sheet's file name without folder and extension
    int64_t Row = 0;
    int64_t Column = 0;
    int64_t Index = 0;  // row * columns + column
};

// The names of cell files: text with the fields {name}, {row}, {col} and {index}; a number field
// followed by ":0" and a width, such as {index:04}, is padded with zeros to that width. "{{" and "}}"
// stand for single braces. Names stay in one folder: the template holds no "/".
class TCellNameTemplate {
public:
    // Raises ECellNameTemplate.
    explicit TCellNameTemplate(const std::string& text);

    const std::string& Text() const { return text_; }
    std::string Format(const TCellNameFields& fields) const;

private:
    enum class TField { Literal, Name, Row, Column, Index };
    struct TPart {
        TField Field = TField::Literal;
        std::string Text;  // Literal only
        int Width = 0;     // number fields: zero-padded to this many digits
    };

    std::string text_;
    std::vector<TPart> parts_;
};

// The template the export proposes: the sheet's name and the cell's number, four digits wide, so
// that the files sort in order.
constexpr const char* kDefaultCellNameTemplate = "{name}_{index:04}";

// Most cells one export or join handles; a grid that cuts a sheet into more is refused before any
// file is read or written.
constexpr int64_t kMaxCellFiles = int64_t(1) << 20;

// The kind cells are written in when neither the user nor the name template chooses one.
constexpr TPictureFileKind kDefaultCellFormat = TPictureFileKind::Png;

// The writable kind whose extension name ends with (in any case), if any.
std::optional<TPictureFileKind> CellFormatOfName(const std::string& name);
// name with the format's extension appended unless it already ends with it.
std::string CellFileName(const std::string& name, TPictureFileKind format);
// The file name without its folder and its extension: the {name} of a sheet's cells.
std::string SheetStem(const std::string& path);
