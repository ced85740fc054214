#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "Exception.h"
#include "FileStream.h"
#include "MemoryStream.h"
#include "SystemError.h"

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kMaxTemporaryNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the user's umask
constexpr size_t kCopyBlock = 1 << 16;

[[noreturn]] void Fail(const std::string& path, TUserText reason) {
    throw EStreamError(USER_TEXT("FileError", "Cannot write \"%1\": %2").Arg(path).Arg(std::move(reason)));
}

[[noreturn]] void FailWithErrno(const std::string& path, int error) { Fail(path, SystemErrorText(error)); }

std::string FolderOf(const std::string& path) {
    const size_t separator = path.find_last_of('/');
    if (separator == std::string::npos) {
        return ".";
    }
    return separator == 0 ? "/" : path.substr(0, separator);
}

// The file a chain of symbolic links ends at (which need not exist yet); path itself otherwise.
std::string ResolveLinks(const std::string& path, const std::string& shownPath) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = readlink(current.c_str(), target.data(), PATH_MAX);
        if (length < 0) {
            return current;  // not a link (or not there): this is the file
        }
        const std::string next(target.data(), size_t(length));
        current = next.starts_with('/') ? next : FolderOf(current) + "/" + next;
    }
    FailWithErrno(shownPath, ELOOP);
}

// Temporary files of the writes under way, for the signal handler: fixed slots, since a handler
// may neither allocate nor lock. Writers on several threads each claim a free slot before they fill
// it in; the handler only reads slots that are filled in.
constexpr int kTemporarySlots = kMaxRemovableTemporaryFiles;
enum TSlotState : int { kSlotFree, kSlotClaimed, kSlotFilled };
struct TTemporarySlot {
    std::atomic<int> State{kSlotFree};
    char Path[PATH_MAX] = {};
};
std::array<TTemporarySlot, kTemporarySlots> temporarySlots;

int RegisterTemporary(const std::string& path) {
    if (path.size() >= PATH_MAX) {
        return -1;
    }
    for (int i = 0; i < kTemporarySlots; ++i) {
        TTemporarySlot& slot = temporarySlots[size_t(i)];
        int expected = kSlotFree;
        if (slot.State.compare_exchange_strong(expected, kSlotClaimed)) {
            std::memcpy(slot.Path, path.c_str(), path.size() + 1);
            slot.State.store(kSlotFilled);
            return i;
        }
    }
    return -1;
}

void UnregisterTemporary(int slot) {
    if (slot >= 0) {
        temporarySlots[size_t(slot)].State.store(kSlotFree);
    }
}

// Set once a signal handler removes the temporary files: no writer creates one from then on.
std::atomic<bool> removingTemporaries{false};
// How long the handler waits for writers on other threads that registered a file just before it
// began, before it removes the files once more.
constexpr long kLateWriterWaitNs = 20'000'000;

void RemoveRegisteredTemporaries() {
    for (TTemporarySlot& slot : temporarySlots) {
        if (slot.State.load() == kSlotFilled) {
            unlink(slot.Path);
        }
    }
}

extern "C" void RemoveTemporariesAndExit(int signal) {
    removingTemporaries.store(true);
    RemoveRegisteredTemporaries();
    const timespec pause{0, kLateWriterWaitNs};
    nanosleep(&pause, nullptr);
    RemoveRegisteredTemporaries();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Writes all bytes to a descriptor, going on after partial writes.
void WriteAll(int fd, const uint8_t* data, size_t size, const std::string& shownPath) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailWithErrno(shownPath, errno);
        }
        data += written;
        size -= size_t(written);
    }
}

}  // namespace

class TAtomicFile::TImpl {
public:
    explicit TImpl(const std::string& path) : shownPath_(path), target_(path) {
        // The system follows every link here, also the ones of /proc that name no path, such as
        // /dev/stdout on a pipe.
        struct stat status {};
        if (stat(path.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                FailWithErrno(shownPath_, errno);
            }
            target_ = ResolveLinks(path, shownPath_);  // a new file, perhaps behind a dangling link
            OpenTemporary();
            return;
        }
        if (S_ISDIR(status.st_mode)) {
            Fail(shownPath_, USER_TEXT("FileError", "it is a folder"));
        }
        if (!S_ISREG(status.st_mode)) {
            how_ = THow::Direct;
            return;
        }
        target_ = ResolveLinks(path, shownPath_);
        // The owner's write bit counts also for root, whom access() would let through.
        if ((status.st_mode & S_IWUSR) == 0) {
            Fail(shownPath_, USER_TEXT("FileError", "the file is read-only"));
        }
        if (access(target_.c_str(), W_OK) != 0) {
            FailWithErrno(shownPath_, errno);
        }
        existing_ = status;
        how_ = status.st_nlink > 1 ? THow::InPlace : THow::Replace;
        OpenTemporary();
    }

    ~TImpl() {
        if (stream_) {
            try {
                stream_->Close();
            } catch (...) {
                // The file is dropped anyway.
            }
        }
        DropTemporary();
    }

    TStream& Stream() { return stream_ ? static_cast<TStream&>(*stream_) : memory_; }

    void Finish() {
        if (how_ != THow::Direct) {
            stream_->Close();
        }
    }

    // synced: the contents were made durable since Finish (SyncFileSystem).
    void Commit(bool synced) {
        if (how_ == THow::Direct) {
            WriteDirectly();
            return;
        }
        stream_->Close();
        if (!synced) {
            SyncFile(temporary_);
        }
        if (how_ == THow::InPlace) {
            CopyIntoTarget();
            DropTemporary();
            return;
        }
        if (existing_) {
            // The replacement keeps the permissions and, where allowed, the owner of the file it replaces.
            chmod(temporary_.c_str(), existing_->st_mode & 07777);
            if (chown(temporary_.c_str(), existing_->st_uid, existing_->st_gid) != 0) {
                // Only the superuser may give a file away; the writer then owns it.
            }
        }
        if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
            FailWithErrno(shownPath_, errno);
        }
        UnregisterTemporary(slot_);
        slot_ = -1;
        temporary_.clear();
    }

private:
    enum class THow { Replace, InPlace, Direct };

    void OpenTemporary() {
        static std::atomic<unsigned> counter{0};
        const std::string folder = FolderOf(target_);
        int error = 0;
        for (int attempt = 0; attempt < kMaxTemporaryNameAttempts; ++attempt) {
            // Short, so that a target whose name is near the system's limit still has room beside it.
            const std::string candidate =
                folder + "/.tsd" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
            // Known to the signal handler before it exists: the name is this process's own.
            slot_ = RegisterTemporary(candidate);
            if (removingTemporaries.load()) {
                UnregisterTemporary(slot_);
                slot_ = -1;
                FailWithErrno(shownPath_, EINTR);
            }
            const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
            if (fd >= 0) {
                temporary_ = candidate;
                std::FILE* file = fdopen(fd, "w+b");
                if (file == nullptr) {
                    error = errno;
                    close(fd);
                    DropTemporary();
                    FailWithErrno(shownPath_, error);
                }
                stream_ = std::make_unique<TFileStream>(file, shownPath_);
                return;
            }
            error = errno;
            UnregisterTemporary(slot_);
            slot_ = -1;
            if (error != EEXIST) {
                break;
            }
        }
        FailWithErrno(shownPath_, error);
    }

    void DropTemporary() {
        if (!temporary_.empty()) {
            unlink(temporary_.c_str());
            temporary_.clear();
        }
        UnregisterTemporary(slot_);
        slot_ = -1;
    }

    // Makes the written bytes durable before they become visible under the target's name.
    void SyncFile(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            FailWithErrno(shownPath_, errno);
        }
        const bool synced = fsync(fd) == 0;
        const int error = errno;
        close(fd);
        if (!synced) {
            FailWithErrno(shownPath_, error);
        }
    }

    void CopyIntoTarget() {
        const int source = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
        if (source < 0) {
            FailWithErrno(shownPath_, errno);
        }
        const int target = open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (target < 0) {
            const int error = errno;
            close(source);
            FailWithErrno(shownPath_, error);
        }
        try {
            std::vector<uint8_t> block(kCopyBlock);
            for (;;) {
                const ssize_t got = read(source, block.data(), block.size());
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got < 0) {
                    FailWithErrno(shownPath_, errno);
                }
                if (got == 0) {
                    break;
                }
                WriteAll(target, block.data(), size_t(got), shownPath_);
            }
            if (fsync(target) != 0) {
                FailWithErrno(shownPath_, errno);
            }
        } catch (...) {
            close(source);
            close(target);
            throw;
        }
        close(source);
        if (close(target) != 0) {
            FailWithErrno(shownPath_, errno);
        }
    }

    // Pipes and devices take the contents as they are; they cannot be replaced or truncated.
    void WriteDirectly() {
        const int fd = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            FailWithErrno(shownPath_, errno);
        }
        try {
            WriteAll(fd, memory_.Memory(), size_t(memory_.Size()), shownPath_);
        } catch (...) {
            close(fd);
            throw;
        }
        if (close(fd) != 0) {
            FailWithErrno(shownPath_, errno);
        }
    }

    const std::string shownPath_;
    // The file that gets the contents: the end of the target's links.
    std::string target_;
    THow how_ = THow::Replace;
    std::optional<struct stat> existing_;
    std::string temporary_;
    int slot_ = -1;
    std::unique_ptr<TFileStream> stream_;
    TMemoryStream memory_;
};

TAtomicFile::TAtomicFile(const std::string& path) : impl_(std::make_unique<TImpl>(path)) {}

TAtomicFile::~TAtomicFile() = default;

TStream& TAtomicFile::Stream() { return impl_->Stream(); }

void TAtomicFile::Commit() { impl_->Commit(false); }

void TAtomicFile::Finish() { impl_->Finish(); }

void TAtomicFile::CommitSynced() { impl_->Commit(true); }

void SyncFileSystem(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        FailWithErrno(folder, errno);
    }
    const bool synced = syncfs(fd) == 0;
    const int error = errno;
    close(fd);
    if (!synced) {
        FailWithErrno(folder, error);
    }
}

void WriteFileAtomically(const std::string& path, const std::function<void(TStream&)>& write) {
    TAtomicFile file(path);
    write(file.Stream());
    file.Commit();
}

void RemoveTemporaryFilesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndExit;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}
