/*
 * Helpers for data files written beside a sheet: an atomic text write, a relative path from a
 * folder to a picture, and the folder that holds a path.
 */
#include "SheetDataFiles.h"

#include <filesystem>

#include "AtomicFile.h"
#include "Stream.h"

void WriteTextFile(const std::string& path, const std::string& text) {
    WriteFileAtomically(path,
                        [&](TStream& stream) { stream.WriteBuffer(text.data(), int64_t(text.size())); });
}

std::string PathFrom(const std::string& folder, const std::string& target) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path absoluteTarget = fs::absolute(target, error);
    if (error) {
        return target;
    }
    absoluteTarget = absoluteTarget.lexically_normal();
    // Both sides go through weakly_canonical so that links and ".." resolve alike before
    // lexically_relative compares them; an error on either side leaves relative empty.
    const fs::path from = fs::weakly_canonical(fs::absolute(folder, error), error);
    const fs::path to = error ? fs::path() : fs::weakly_canonical(absoluteTarget, error);
    const fs::path relative = error ? fs::path() : to.lexically_relative(from);
    // Without a way from one to the other (or on a system error) the full path still finds the picture.
    return relative.empty() ? absoluteTarget.string() : relative.string();
}

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}
