/*
 * Thin wrappers over POSIX file and folder calls. Failures that matter raise EStreamError with the
 * path and the system's reason, and the rest report false.
 */
#include "FileOps.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Exception.h"
#include "SystemError.h"

namespace {

constexpr mode_t kPrivateFileMode = 0600;

}  // namespace

bool PathExists(const std::string& path) {
    struct stat status {};
    // lstat does not follow a link, so a link to nothing still counts as existing.
    return lstat(path.c_str(), &status) == 0;
}

void CreateNewFile(const std::string& path) {
    // With O_EXCL and O_NOFOLLOW, open fails on any existing name, a link included, instead of
    // opening it.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) {
        // errno is copied before the message is built, since the calls that build it may change
        // errno.
        const int error = errno;
        throw EStreamError(
            USER_TEXT("FileError", "Cannot create file \"%1\": %2").Arg(path).Arg(SystemErrorText(error)));
    }
    close(fd);
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::string CreatePrivateFolder(const std::string& prefix) {
    std::string pattern = prefix + "XXXXXX";
    // mkdtemp overwrites the six X's in the buffer itself, so pattern ends up holding the created
    // folder's name.
    if (mkdtemp(pattern.data()) == nullptr) {
        const int error = errno;
        throw EStreamError(USER_TEXT("FileError", "Cannot create folder \"%1\": %2")
                               .Arg(pattern)
                               .Arg(SystemErrorText(error)));
    }
    return pattern;
}

bool DeleteEmptyFolder(const std::string& folder) { return rmdir(folder.c_str()) == 0; }

void ForceDirectories(const std::string& folder) {
    std::error_code error;
    // The error_code form reports failure without throwing, so the failure can be raised as the
    // program's own exception.
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw EStreamError(USER_TEXT("FileError", "Cannot create folder \"%1\": %2")
                               .Arg(folder)
                               .Arg(SystemErrorText(error.value())));
    }
}
