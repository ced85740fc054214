#pragma once

#include <array>
#include <string>

// Which codec reads and writes a picture file, chosen by the file's extension alone.
enum class TPictureFileKind {
    Bmp,    // ".bmp": the platform's BMP reader and writer
    Png,    // ".png": the PNG codec
    Other,  // anything else, no extension included: the image plug-ins on reading, not written
};

// From the last '.' after the last '/' to the end (".Bmp"); empty when the name has none.
std::string FileExtension(const std::string& path);

// The kinds the program's own codecs read and write, in the order the file dialogs offer them. The
// first is the kind of a new name that has no extension of these. A new kind is one entry here and
// one in the enumeration; the compiler then points at every switch that must handle it.
constexpr std::array<TPictureFileKind, 2> kWritablePictureFileKinds{TPictureFileKind::Bmp,
                                                                    TPictureFileKind::Png};
constexpr TPictureFileKind kDefaultPictureFileKind = kWritablePictureFileKinds.front();

// The extension of a writable kind (".bmp", ".png"); empty for Other.
std::string PictureFileExtension(TPictureFileKind kind);

// Compared without regard to ASCII case.
TPictureFileKind PictureFileKindOf(const std::string& path);

// The place of a writable kind in kWritablePictureFileKinds, 0 (the default) for Other; and back, a
// place out of range giving the default.
int PictureFileKindIndex(TPictureFileKind kind);
TPictureFileKind PictureFileKindAt(int index);
