/*
 * Reads the start of a file by its handle, or the rest of an open stream into memory, for the
 * plug-ins.
 */
#include "PluginFile.h"

#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr size_t kReadBlock = size_t(1) << 16;
}  // namespace

bool ReadFileStart(int32_t fileHandle, uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        // pread at offset done reads from the file's start without moving its position; a zero
        // return (end of file) or an error gives false.
        const ssize_t got = pread(fileHandle, buffer + done, count - done, off_t(done));
        if (got <= 0) {
            return false;
        }
        done += size_t(got);
    }
    return true;
}

bool ReadRest(std::FILE* file, size_t maxBytes, std::vector<uint8_t>& bytes) {
    bytes.clear();
    for (;;) {
        const size_t done = bytes.size();
        bytes.resize(done + kReadBlock);
        const size_t got = std::fread(bytes.data() + done, 1, kReadBlock, file);
        bytes.resize(done + got);
        // Checked after each block, so up to one block past maxBytes is read before the file is
        // refused.
        if (bytes.size() > maxBytes) {
            return false;
        }
        // A short read means end of file or an error, and ferror tells the two apart.
        if (got < kReadBlock) {
            return std::ferror(file) == 0;
        }
    }
}
