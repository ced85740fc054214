#pragma once

#include <string>

// Which codec reads and writes a picture file, chosen by the file's extension alone.
enum class TPictureFileKind {
    Bmp,    // ".bmp": the platform's BMP reader and writer
    Png,    // ".png": the PNG codec
    Other,  // anything else, no extension included: the image plug-ins on reading, not written
};

// From the last '.' after the last '/' to the end (".Bmp"); empty when the name has none.
std::string FileExtension(const std::string& path);

// Compared without regard to ASCII case.
TPictureFileKind PictureFileKindOf(const std::string& path);
