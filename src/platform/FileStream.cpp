/*
 * Wraps a C FILE in the TStream interface and turns each failure into an EStreamError naming the
 * path and the system's reason. The stream remembers whether it last read or wrote, so that it can
 * insert the positioning call C needs between the two. Seek resets that memory. Close flushes and
 * closes early so that late write errors raise, and it leaves the stream unusable: every later
 * call raises through OpenFile.
 */
#include "FileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Exception.h"
#include "SystemError.h"

namespace {

const char* OpenModeText(TFileMode mode) {
    switch (mode) {
        case TFileMode::fmOpenRead:
            return "rb";
        case TFileMode::fmCreate:
            // "w+b" creates or empties the file and still allows reading it back.
            return "w+b";
        case TFileMode::fmOpenReadWrite:
            return "r+b";
    }
    return "rb";
}

// failure: the text naming what failed, with places for the file (%1) and the system's reason (%2).
[[noreturn]] void RaiseFileError(TUserText failure, const std::string& path, int error) {
    throw EStreamError(std::move(failure).Arg(path).Arg(SystemErrorText(error)));
}

// Opening a pipe for reading waits for a writer: opened without waiting, a pipe nobody writes
// reads as empty instead of hanging the reader.
std::FILE* OpenWithoutWaiting(const std::string& path, TFileMode mode) {
    if (mode != TFileMode::fmOpenRead) {
        return std::fopen(path.c_str(), OpenModeText(mode));
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = nullptr;
    const int flags = fcntl(fd, F_GETFL);
    // The non-blocking flag is needed only to open the file; clearing it makes later reads wait
    // for data as usual.
    if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
        file = fdopen(fd, "rb");
    }
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        // errno is restored after close so the caller reports the failure of fcntl or fdopen, not
        // of close.
        errno = error;
    }
    return file;
}

}  // namespace

TFileStream::TFileStream(const std::string& path, TFileMode mode) : path_(path) {
    file_ = OpenWithoutWaiting(path, mode);
    if (file_ == nullptr) {
        // errno is read at once, before building the message can change it.
        const int error = errno;
        RaiseFileError(mode == TFileMode::fmCreate ? USER_TEXT("FileError", "Cannot create file \"%1\": %2")
                                                   : USER_TEXT("FileError", "Cannot open file \"%1\": %2"),
                       path, error);
    }
}

// The stream takes ownership: the destructor closes file.
TFileStream::TFileStream(std::FILE* file, const std::string& nameInMessages)
    : path_(nameInMessages), file_(file) {}

TFileStream::~TFileStream() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::FILE* TFileStream::OpenFile(const char* action) {
    if (file_ == nullptr) {
        // Every call after Close lands here.
        throw EStreamError("Cannot " + std::string(action) + " file \"" + path_ + "\": it is closed");
    }
    return file_;
}

void TFileStream::SwitchDirection(Direction next) {
    // A C stream needs a positioning call between reading and writing.
    if (lastDirection_ != Direction::None && lastDirection_ != next) {
        fseeko(file_, 0, SEEK_CUR);
    }
    lastDirection_ = next;
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    std::FILE* file = OpenFile("read");
    if (count <= 0) {
        return 0;
    }
    SwitchDirection(Direction::Reading);
    const size_t read = std::fread(buffer, 1, size_t(count), file);
    // A short read without an error flag is end of file and returns fewer bytes; on an error the
    // flag is cleared so later calls start afresh.
    if (read < size_t(count) && std::ferror(file)) {
        const int error = errno;
        std::clearerr(file);
        RaiseFileError(USER_TEXT("FileError", "Cannot read file \"%1\": %2"), path_, error);
    }
    return int64_t(read);
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    std::FILE* file = OpenFile("write");
    if (count <= 0) {
        return 0;
    }
    SwitchDirection(Direction::Writing);
    const size_t written = std::fwrite(buffer, 1, size_t(count), file);
    // Any short write is treated as a failure.
    if (written < size_t(count)) {
        const int error = errno;
        std::clearerr(file);
        RaiseFileError(USER_TEXT("FileError", "Cannot write file \"%1\": %2"), path_, error);
    }
    return int64_t(written);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    std::FILE* file = OpenFile("seek in");
    int whence = SEEK_SET;
    switch (origin) {
        case TSeekOrigin::soBeginning:
            whence = SEEK_SET;
            break;
        case TSeekOrigin::soCurrent:
            whence = SEEK_CUR;
            break;
        case TSeekOrigin::soEnd:
            whence = SEEK_END;
            break;
    }
    // Reports the position without moving it, so the last direction and anything still buffered
    // stay as they are.
    if (origin == TSeekOrigin::soCurrent && offset == 0) {
        const off_t position = ftello(file);
        if (position < 0) {
            const int error = errno;
            RaiseFileError(USER_TEXT("FileError", "Cannot seek in file \"%1\": %2"), path_, error);
        }
        return position;
    }
    if (fseeko(file, off_t(offset), whence) != 0) {
        const int error = errno;
        RaiseFileError(USER_TEXT("FileError", "Cannot seek in file \"%1\": %2"), path_, error);
    }
    // A successful fseeko already counts as the positioning call between directions.
    lastDirection_ = Direction::None;
    return ftello(file);
}

int64_t TFileStream::Size() {
    const int64_t position = Position();
    // Seeks to the end to learn the size, then goes back to where the stream was.
    const int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TFileStream::Close() {
    if (file_ == nullptr) {
        return;
    }
    std::FILE* file = file_;
    // Clearing file_ first means a raise below still leaves the stream closed, and the destructor
    // never closes it a second time.
    file_ = nullptr;
    const bool flushed = std::fflush(file) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    // When both steps fail, the flush error is reported, since it names the lost write.
    if (!flushed) {
        RaiseFileError(USER_TEXT("FileError", "Cannot write file \"%1\": %2"), path_, flushError);
    }
    if (!closed) {
        RaiseFileError(USER_TEXT("FileError", "Cannot close file \"%1\": %2"), path_, closeError);
    }
}
