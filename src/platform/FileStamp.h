#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// What tells one state of a file from another without reading it: identity, size and times.
// A file replaced by another of the same name (the way many programs save) gets a new identity.
struct TFileStamp {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedNanoseconds = 0;
    int64_t ChangedNanoseconds = 0;

    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

// The stamp of path now; Exists false when there is no such file.
TFileStamp FileStampOf(const std::string& path);
