#include "AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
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
#include <mutex>
#include <optional>
#include <set>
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

// Copies into a target in place under way: a signal that ends the program waits until they end, so
// the target is never left half old and half new.
std::atomic<int> inPlaceCopies{0};
std::atomic<int> heldSignal{0};

extern "C" void RemoveTemporariesAndExit(int signal) {
    heldSignal.store(signal);
    if (inPlaceCopies.load() > 0) {
        return;  // the copy ends it (ReleaseSignals)
    }
    removingTemporaries.store(true);
    RemoveRegisteredTemporaries();
    const timespec pause{0, kLateWriterWaitNs};
    nanosleep(&pause, nullptr);
    RemoveRegisteredTemporaries();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The signals that end a program and that its user or system sends from outside.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Holds the ending signals on this thread, and makes the handler on any other thread wait, while
// a target is overwritten in place.
class TSignalHold {
public:
    TSignalHold() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kEndingSignals) {
            sigaddset(&held, signal);
        }
        inPlaceCopies.fetch_add(1);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~TSignalHold() {
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);  // this thread's held signal arrives here
        if (inPlaceCopies.fetch_sub(1) == 1) {
            const int signal = heldSignal.exchange(0);
            if (signal != 0) {
                RemoveTemporariesAndExit(signal);
            }
        }
    }
    TSignalHold(const TSignalHold&) = delete;
    TSignalHold& operator=(const TSignalHold&) = delete;

private:
    sigset_t previous_{};
};

constexpr char kTemporaryPrefix[] = ".tsd";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr char kOldCopyPrefix[] = ".tsd-old-";

// The process that made a temporary file, from its name (".tsd<pid>-<n>.tmp"); 0 for other names.
pid_t WriterOfTemporary(const std::string& name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return 0;
    }
    const size_t start = sizeof kTemporaryPrefix - 1;
    const size_t dash = name.find('-', start);
    if (dash == std::string::npos || dash == start || dash - start > 9) {
        return 0;
    }
    pid_t pid = 0;
    for (size_t i = start; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return 0;
        }
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

// Removes the temporary files that writers which no longer run left in folder (a process killed
// outright cannot remove them). Only the user's own files, and only once per folder and process:
// a folder of many cells is read once.
void RemoveTemporariesOfEndedWriters(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> cleaned;
    {
        const std::lock_guard lock(mutex);
        if (!cleaned.insert(folder).second) {
            return;
        }
    }
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        const pid_t writer = WriterOfTemporary(name);
        if (writer <= 0 || writer == getpid() || kill(writer, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat status {};
        if (fstatat(dirfd(entries), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == geteuid()) {
            unlinkat(dirfd(entries), name.c_str(), 0);
        }
    }
    closedir(entries);
}

std::string OldCopyName(const std::string& target, ino_t inode) {
    return FolderOf(target) + "/" + kOldCopyPrefix + std::to_string(inode);
}

// Whether the two open files hold the same bytes.
bool SameContents(int first, int second) {
    struct stat a {
    }, b{};
    if (fstat(first, &a) != 0 || fstat(second, &b) != 0 || a.st_size != b.st_size) {
        return false;
    }
    std::vector<uint8_t> blockA(kCopyBlock), blockB(kCopyBlock);
    for (off_t offset = 0; offset < a.st_size;) {
        const ssize_t gotA = pread(first, blockA.data(), blockA.size(), offset);
        const ssize_t gotB = pread(second, blockB.data(), blockB.size(), offset);
        if (gotA <= 0 || gotA != gotB || std::memcmp(blockA.data(), blockB.data(), size_t(gotA)) != 0) {
            return false;
        }
        offset += gotA;
    }
    return true;
}

// Hands every byte to writeSome(data, size, done), which writes some of them and returns how many
// (or -1 with errno), going on after partial and interrupted writes.
template <typename WriteSome>
void WriteFully(const uint8_t* data, size_t size, const std::string& shownPath, WriteSome writeSome) {
    for (size_t done = 0; done < size;) {
        const ssize_t written = writeSome(data + done, size - done, done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailWithErrno(shownPath, errno);
        }
        done += size_t(written);
    }
}

void WriteAllAt(int fd, const uint8_t* data, size_t size, off_t offset, const std::string& shownPath) {
    WriteFully(data, size, shownPath, [&](const uint8_t* from, size_t count, size_t done) {
        return pwrite(fd, from, count, offset + off_t(done));
    });
}

void WriteAll(int fd, const uint8_t* data, size_t size, const std::string& shownPath) {
    WriteFully(data, size, shownPath,
               [&](const uint8_t* from, size_t count, size_t) { return write(fd, from, count); });
}

// Makes target hold exactly what source holds, durably.
void CopyContents(int source, int target, const std::string& shownPath) {
    std::vector<uint8_t> block(kCopyBlock);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = pread(source, block.data(), block.size(), offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            FailWithErrno(shownPath, errno);
        }
        if (got == 0) {
            break;
        }
        WriteAllAt(target, block.data(), size_t(got), offset, shownPath);
        offset += got;
    }
    if (ftruncate(target, offset) != 0 || fsync(target) != 0) {
        FailWithErrno(shownPath, errno);
    }
}

// A descriptor closed when it goes.
class TDescriptor {
public:
    TDescriptor(int fd, const std::string& shownPath) : fd_(fd) {
        if (fd_ < 0) {
            FailWithErrno(shownPath, errno);
        }
    }
    ~TDescriptor() { close(fd_); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

[[noreturn]] void FailKeepingOldCopy(const std::string& shownPath, const std::string& oldCopy) {
    Fail(shownPath, USER_TEXT("FileError", "the save was cut off; the file's old contents are kept in \"%1\"")
                        .Arg(oldCopy));
}

// Overwrites target (a file with other hard links, whose every name must see the new contents)
// so that no failure and no signal leaves it damaged. Reserve, before anything is overwritten:
// the new length is reserved, so a full disk fails then; the old contents are copied beside the
// target, where they stay until the new ones are complete and durable, so even a power cut leaves
// them recoverable. Overwrite then copies the new contents in while the ending signals wait.
class TInPlaceOverwrite {
public:
    // sourceIsOldCopy: the contents to write are the kept old copy itself (giving it back).
    TInPlaceOverwrite(const std::string& target, const std::string& shownPath, bool sourceIsOldCopy)
        : target_(target), shownPath_(shownPath), sourceIsOldCopy_(sourceIsOldCopy) {}
    ~TInPlaceOverwrite() {
        if (!partial_.empty()) {
            unlink(partial_.c_str());
        }
        if (!sourceIsOldCopy_ && named_) {
            unlink(oldCopy_.c_str());
        }
        CloseAll();
    }
    TInPlaceOverwrite(const TInPlaceOverwrite&) = delete;
    TInPlaceOverwrite& operator=(const TInPlaceOverwrite&) = delete;

    void Reserve(off_t newSize) {
        struct stat status {};
        if (stat(target_.c_str(), &status) != 0) {
            FailWithErrno(shownPath_, errno);
        }
        oldCopy_ = OldCopyName(target_, status.st_ino);
        into_ = Opened(open(target_.c_str(), O_RDWR | O_CLOEXEC));
        if (sourceIsOldCopy_) {
            kept_ = Opened(open(oldCopy_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        } else {
            KeepOldContents(status.st_ino);
        }
        const int reserved = newSize > 0 ? posix_fallocate(into_, 0, newSize) : 0;
        // Some file systems cannot reserve; the copy then finds out as it goes.
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            FailWithErrno(shownPath_, reserved);
        }
    }

    // source: the new contents (ignored when they are the old copy).
    void Overwrite(int source) {
        const TSignalHold hold;
        UnregisterTemporary(slot_);
        slot_ = -1;
        try {
            CopyContents(sourceIsOldCopy_ ? kept_ : source, into_, shownPath_);
        } catch (...) {
            if (sourceIsOldCopy_) {
                FailKeepingOldCopy(shownPath_, oldCopy_);
            }
            try {
                CopyContents(kept_, into_, shownPath_);
            } catch (...) {
                named_ = false;  // the old copy stays
                CloseAll();
                FailKeepingOldCopy(shownPath_, oldCopy_);
            }
            throw;
        }
        unlink(oldCopy_.c_str());
        named_ = false;
        CloseAll();
    }

private:
    int Opened(int fd) const {
        if (fd < 0) {
            FailWithErrno(shownPath_, errno);
        }
        return fd;
    }

    // The copy is made under a temporary name of this process and takes the old copy's name only
    // once it is whole and on disk: a process killed while copying leaves a temporary file that the
    // next save removes, never a partial copy that would be offered back in place of the file.
    void KeepOldContents(ino_t inode) {
        const std::string partial = FolderOf(target_) + "/" + kTemporaryPrefix + std::to_string(getpid()) +
                                    "-old" + std::to_string(inode) + kTemporarySuffix;
        // Known to the signal handler until the overwrite begins: until then the target is whole.
        slot_ = RegisterTemporary(partial);
        kept_ = Opened(open(partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        partial_ = partial;
        CopyContents(into_, kept_, shownPath_);
        // Both names stay known to the signal handler while both exist.
        const int namedSlot = RegisterTemporary(oldCopy_);
        if (link(partial_.c_str(), oldCopy_.c_str()) != 0) {
            const int error = errno;
            UnregisterTemporary(namedSlot);
            FailWithErrno(shownPath_, error);
        }
        named_ = true;
        unlink(partial_.c_str());
        partial_.clear();
        UnregisterTemporary(slot_);
        slot_ = namedSlot;
        SyncFolder(FolderOf(target_));
    }

    void CloseAll() {
        for (int* fd : {&into_, &kept_}) {
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
        }
        UnregisterTemporary(slot_);
        slot_ = -1;
    }

    const std::string target_;
    const std::string shownPath_;
    const bool sourceIsOldCopy_;
    std::string oldCopy_;
    // The old contents while they are being copied, before they take oldCopy_'s name.
    std::string partial_;
    // Whether oldCopy_ is this overwrite's own copy.
    bool named_ = false;
    int into_ = -1;
    int kept_ = -1;
    int slot_ = -1;
};

// The old contents kept by a save of path that was cut off in the middle; empty when there is
// none. A copy that equals the file (the save was cut off before it began to overwrite) goes.
std::string CutOffOldCopy(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    const std::string target = ResolveLinks(path, path);
    const std::string oldCopy = OldCopyName(target, status.st_ino);
    const int copy = open(oldCopy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (copy < 0) {
        return {};
    }
    const int file = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    const bool same = file >= 0 && SameContents(copy, file);
    close(copy);
    if (file >= 0) {
        close(file);
    }
    if (same) {
        unlink(oldCopy.c_str());
        return {};
    }
    return oldCopy;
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
            OpenTemporary(kNewFileMode);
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
        const std::string oldCopy = CutOffOldCopy(path);
        if (!oldCopy.empty()) {
            FailKeepingOldCopy(shownPath_, oldCopy);
        }
        existing_ = status;
        how_ = status.st_nlink > 1 ? THow::InPlace : THow::Replace;
        // Nobody the target keeps out may read the new contents while they are written.
        OpenTemporary(status.st_mode & 0777);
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

    bool WritesDirectly() const { return how_ == THow::Direct; }

    void Finish() {
        if (how_ == THow::Direct) {
            return;
        }
        stream_->Close();
        if (how_ == THow::InPlace && !inPlace_) {
            struct stat written {};
            if (stat(temporary_.c_str(), &written) != 0) {
                FailWithErrno(shownPath_, errno);
            }
            inPlace_ = std::make_unique<TInPlaceOverwrite>(target_, shownPath_, false);
            inPlace_->Reserve(written.st_size);
        }
    }

    // synced: the contents were made durable since Finish (SyncFileSystem).
    void Commit(bool synced) {
        if (how_ == THow::Direct) {
            WriteDirectly();
            return;
        }
        Finish();
        if (!synced) {
            SyncFile(temporary_);
        }
        if (how_ == THow::InPlace) {
            const TDescriptor source(open(temporary_.c_str(), O_RDONLY | O_CLOEXEC), shownPath_);
            inPlace_->Overwrite(source.Get());
            inPlace_.reset();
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

    // mode: the new file's permissions before the umask narrows them.
    void OpenTemporary(mode_t mode) {
        static std::atomic<unsigned> counter{0};
        const std::string folder = FolderOf(target_);
        RemoveTemporariesOfEndedWriters(folder);
        int error = 0;
        for (int attempt = 0; attempt < kMaxTemporaryNameAttempts; ++attempt) {
            // Short, so that a target whose name is near the system's limit still has room beside it.
            const std::string candidate = folder + "/" + kTemporaryPrefix + std::to_string(getpid()) + "-" +
                                          std::to_string(counter++) + kTemporarySuffix;
            // Known to the signal handler before it exists: the name is this process's own.
            slot_ = RegisterTemporary(candidate);
            if (removingTemporaries.load()) {
                UnregisterTemporary(slot_);
                slot_ = -1;
                FailWithErrno(shownPath_, EINTR);
            }
            const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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
        const TDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC), shownPath_);
        if (fsync(fd.Get()) != 0) {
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
    std::unique_ptr<TInPlaceOverwrite> inPlace_;
};

TAtomicFile::TAtomicFile(const std::string& path) : impl_(std::make_unique<TImpl>(path)) {}

TAtomicFile::~TAtomicFile() = default;

TStream& TAtomicFile::Stream() { return impl_->Stream(); }

void TAtomicFile::Commit() { impl_->Commit(false); }

void TAtomicFile::Finish() { impl_->Finish(); }

void TAtomicFile::CommitSynced() { impl_->Commit(true); }

bool TAtomicFile::WritesDirectly() const { return impl_->WritesDirectly(); }

std::string OldCopyOfCutOffSave(const std::string& path) { return CutOffOldCopy(path); }

void RestoreOldCopy(const std::string& path) {
    const std::string oldCopy = CutOffOldCopy(path);
    if (oldCopy.empty()) {
        return;
    }
    struct stat status {};
    if (stat(oldCopy.c_str(), &status) != 0) {
        FailWithErrno(path, errno);
    }
    TInPlaceOverwrite overwrite(ResolveLinks(path, path), path, true);
    overwrite.Reserve(status.st_size);
    overwrite.Overwrite(-1);
}

void DropOldCopy(const std::string& path) {
    const std::string oldCopy = CutOffOldCopy(path);
    if (!oldCopy.empty()) {
        unlink(oldCopy.c_str());
    }
}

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
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndExit;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}
