#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Exception.h"
#include "FileStream.h"

namespace {

constexpr int kMaxTemporaryNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the user's umask

[[noreturn]] void RaiseSystemError(const std::string& action, const std::string& path, int error) {
    throw EStreamError("Cannot " + action + " \"" + path + "\": " + std::strerror(error));
}

// Creates an empty, not yet existing file beside path and returns its name.
std::string CreateTemporaryBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    int lastError = 0;
    for (int attempt = 0; attempt < kMaxTemporaryNameAttempts; ++attempt) {
        const std::string candidate =
            path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0) {
            close(fd);
            return candidate;
        }
        lastError = errno;
        if (lastError != EEXIST) {
            break;
        }
    }
    RaiseSystemError("create a temporary file for", path, lastError);
}

// The replacement keeps the permissions of the file it replaces.
void CopyPermissions(const std::string& from, const std::string& to) {
    struct stat status {};
    if (stat(from.c_str(), &status) == 0) {
        chmod(to.c_str(), status.st_mode & 07777);
    }
}

// Makes the written bytes durable before the rename makes them visible.
void SyncToDisk(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        RaiseSystemError("reopen", path, errno);
    }
    const bool synced = fsync(fd) == 0;
    const int error = errno;
    close(fd);
    if (!synced) {
        RaiseSystemError("write", path, error);
    }
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::function<void(TStream&)>& write) {
    const std::string temporary = CreateTemporaryBeside(path);
    try {
        TFileStream stream(temporary, TFileMode::fmCreate);
        write(stream);
        stream.Close();
        SyncToDisk(temporary);
        CopyPermissions(path, temporary);
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            RaiseSystemError("replace", path, errno);
        }
    } catch (...) {
        std::remove(temporary.c_str());
        throw;
    }
}
