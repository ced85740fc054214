#pragma once

#include <string>

class TBitmap;

// Reads a PNG file into target; raises on any failure, leaving target as it was.
void LoadPngPicture(const std::string& path, TBitmap& target);
// Writes picture as a PNG file through a temporary file beside it; raises on any failure, and the
// previous file is then left intact.
void SavePngPicture(TBitmap& picture, const std::string& path);
