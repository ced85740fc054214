#include "PngPicture.h"

#include "Bitmap.h"
#include "Exception.h"
#include "Varove.h"

void LoadPngPicture(const std::string& path, TBitmap& target) {
    // Decoded apart, so a file that fails part-way leaves target untouched.
    TBitmap decoded;
    TVAROVE png;
    png.SetImage(&decoded);
    png.LoadFromFile(path);
    // The codec stops quietly at the end of a truncated file; a file that ended before any image
    // data holds no picture and must not replace the one being edited.
    if (decoded.Empty()) {
        throw EInvalidGraphic("The PNG file \"" + path + "\" holds no picture");
    }
    target = decoded;
}

void SavePngPicture(TBitmap& picture, const std::string& path) {
    TVAROVE png;
    png.SetImage(&picture);
    png.SaveToFile(path);
}
