#include "PluginFile.h"

#include <sys/types.h>
#include <unistd.h>

#include "SpiInterface.h"

namespace {
constexpr size_t kReadBlock = size_t(1) << 16;
}  // namespace

bool IsFileInput(uint32_t flag, int64_t offset) { return flag == kSpiFileInput && offset >= 0; }

bool ReadFileStart(int32_t fileHandle, uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(fileHandle, buffer + done, count - done, off_t(done));
        if (got <= 0) {
            return false;
        }
        done += size_t(got);
    }
    return true;
}

TFilePtr OpenAt(const char* fileName, int64_t offset) {
    TFilePtr file(std::fopen(fileName, "rb"));
    if (file && fseeko(file.get(), off_t(offset), SEEK_SET) != 0) {
        file.reset();
    }
    return file;
}

bool ReadRest(std::FILE* file, size_t maxBytes, std::vector<uint8_t>& bytes) {
    bytes.clear();
    for (;;) {
        const size_t done = bytes.size();
        bytes.resize(done + kReadBlock);
        const size_t got = std::fread(bytes.data() + done, 1, kReadBlock, file);
        bytes.resize(done + got);
        if (bytes.size() > maxBytes) {
            return false;
        }
        if (got < kReadBlock) {
            return std::ferror(file) == 0;
        }
    }
}
