#pragma once

#include <cstdio>
#include <string>

#include "Stream.h"

enum class TFileMode { fmOpenRead, fmCreate, fmOpenReadWrite };

// A stream over a file. Opening, reading and writing failures raise EStreamError naming the file
// and the system's reason.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& path, TFileMode mode);
    // Takes over an open file; messages name it nameInMessages.
    TFileStream(std::FILE* file, const std::string& nameInMessages);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;

    const std::string& FileName() const { return path_; }
    // Flushes and closes now, raising on a write error that the system reports only at close.
    void Close();

private:
    enum class Direction { None, Reading, Writing };
    std::FILE* OpenFile(const char* action);
    void SwitchDirection(Direction next);

    std::string path_;
    std::FILE* file_ = nullptr;
    Direction lastDirection_ = Direction::None;
};
