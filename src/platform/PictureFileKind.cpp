#include "PictureFileKind.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char kSeparator = '/';
constexpr char kExtensionMark = '.';

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::string FileExtension(const std::string& path) {
    const size_t dot = path.find_last_of(kExtensionMark);
    const size_t separator = path.find_last_of(kSeparator);
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return {};
    }
    return path.substr(dot);
}

TPictureFileKind PictureFileKindOf(const std::string& path) {
    const std::string extension = FileExtension(path);
    if (SameIgnoringCase(extension, ".bmp")) {
        return TPictureFileKind::Bmp;
    }
    if (SameIgnoringCase(extension, ".png")) {
        return TPictureFileKind::Png;
    }
    return TPictureFileKind::Other;
}
