/*
 * Chooses a picture file's kind from its extension by comparing it, without regard to ASCII case,
 * with the extensions of the writable kinds in kWritablePictureFileKinds order. It also turns a
 * kind into its place in that array and back, with Other and places out of range mapping to the
 * default kind.
 */
#include "PictureFileKind.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char kSeparator = '/';
constexpr char kExtensionMark = '.';

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // Characters go through unsigned char because tolower on a negative char is undefined;
    // different lengths never match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::string FileExtension(const std::string& path) {
    const size_t dot = path.find_last_of(kExtensionMark);
    const size_t separator = path.find_last_of(kSeparator);
    // A dot before the last '/' belongs to a folder, so "a.b/c" has no extension; "x/pic.PNG"
    // gives ".PNG" and "name." gives ".".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return {};
    }
    return path.substr(dot);
}

std::string PictureFileExtension(TPictureFileKind kind) {
    switch (kind) {
        case TPictureFileKind::Bmp:
            return ".bmp";
        case TPictureFileKind::Png:
            return ".png";
        case TPictureFileKind::Other:
            break;
    }
    return {};
}

TPictureFileKind PictureFileKindOf(const std::string& path) {
    const std::string extension = FileExtension(path);
    // An empty extension never matches, since each writable kind has a non-empty one; "Pic.Png"
    // gives Png.
    for (const TPictureFileKind kind : kWritablePictureFileKinds) {
        if (SameIgnoringCase(extension, PictureFileExtension(kind))) {
            return kind;
        }
    }
    return TPictureFileKind::Other;
}

int PictureFileKindIndex(TPictureFileKind kind) {
    const auto found = std::find(kWritablePictureFileKinds.begin(), kWritablePictureFileKinds.end(), kind);
    // Other is not in the array, so it maps to 0, the place of the default kind.
    return found == kWritablePictureFileKinds.end() ? 0 : int(found - kWritablePictureFileKinds.begin());
}

TPictureFileKind PictureFileKindAt(int index) {
    return index >= 0 && size_t(index) < kWritablePictureFileKinds.size()
               ? kWritablePictureFileKinds[size_t(index)]
               : kDefaultPictureFileKind;
}
