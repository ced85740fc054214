/*
 * Reads a file's stat data into a comparable stamp, with each time in whole nanoseconds. stat
 * follows links, so the stamp is that of the link's target.
 */
#include "FileStamp.h"

#include <sys/stat.h>

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

int64_t Nanoseconds(const timespec& time) {
    return int64_t(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

}  // namespace

TFileStamp FileStampOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        // Every missing file gives the same default stamp, so such stamps compare equal.
        return {};
    }
    return {true,
            status.st_dev,
            status.st_ino,
            int64_t(status.st_size),
            Nanoseconds(status.st_mtim),
            Nanoseconds(status.st_ctim)};
}
