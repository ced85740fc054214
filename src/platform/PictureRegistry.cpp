/*
 * Keeps a registry of picture file formats, each an extension with a description and a factory
 * that builds a TGraphic. Extensions are compared after removing one leading dot and upper-casing,
 * and registering removes any format under the same key first. Through RegisterFileFormat a key
 * therefore has at most one format. PictureFileFormats() gives the one shared registry.
 */
#include "PictureRegistry.h"

#include <algorithm>
#include <cctype>

namespace {

std::string NormalizedExtension(const std::string& extension) {
    // ".png", "png" and "PNG" all become "PNG"; only one leading dot is removed.
    std::string result = extension.starts_with('.') ? extension.substr(1) : extension;
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return result;
}

}  // namespace

void TPictureFileFormats::RegisterFileFormat(const std::string& extension, const std::string& description,
                                             TGraphicFactory factory) {
    // The extension is stored as given and normalised again on every comparison.
    UnregisterFileFormat(extension);
    formats_.push_back(TPictureFileFormat{extension, description, std::move(factory)});
}

void TPictureFileFormats::UnregisterFileFormat(const std::string& extension) {
    const std::string key = NormalizedExtension(extension);
    // erase_if drops every format with the same key, not just the first.
    std::erase_if(formats_, [&](const TPictureFileFormat& format) {
        return NormalizedExtension(format.Extension) == key;
    });
}

const TPictureFileFormat* TPictureFileFormats::Find(const std::string& extension) const {
    const std::string key = NormalizedExtension(extension);
    for (const TPictureFileFormat& format : formats_) {
        if (NormalizedExtension(format.Extension) == key) return &format;
    }
    return nullptr;
}

std::unique_ptr<TGraphic> TPictureFileFormats::CreateGraphic(const std::string& extension) const {
    const TPictureFileFormat* format = Find(extension);
    // An extension with no registered format gives a null pointer instead of raising.
    return format ? format->Create() : nullptr;
}

TPictureFileFormats& PictureFileFormats() {
    // A function-local static is built on the first call, once, even with threads, and lives until
    // the program exits.
    static TPictureFileFormats formats;
    return formats;
}
