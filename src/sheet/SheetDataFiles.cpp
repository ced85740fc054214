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
    const fs::path from = fs::weakly_canonical(fs::absolute(folder), error);
    const fs::path to = error ? fs::path() : fs::weakly_canonical(fs::absolute(target), error);
    const fs::path relative = error ? fs::path() : to.lexically_relative(from);
    // Without a way from one to the other (or a system error), the full path still finds the picture.
    if (relative.empty()) {
        return fs::absolute(target).lexically_normal().string();
    }
    return relative.string();
}

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}
