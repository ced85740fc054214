#include "PngPicture.h"

#include "Bitmap.h"
#include "Varove.h"

void LoadPngPicture(const std::string& path, TBitmap& target)
{
    // Decoded apart, so a file that fails part-way leaves target untouched.
    TBitmap decoded;
    TVAROVE png;
    png.SetImage(&decoded);
    png.LoadFromFile(path);
    target = decoded;
}

void SavePngPicture(TBitmap& picture, const std::string& path)
{
    TVAROVE png;
    png.SetImage(&picture);
    png.SaveToFile(path);
}
