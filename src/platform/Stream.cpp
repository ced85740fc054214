/*
 * Builds TStream's exact-count reads and writes on the subclass's Read and Write, and copies
 * between streams in chunks of at most 64 KiB.
 */
#include "Stream.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Exception.h"

namespace {
constexpr int64_t kCopyChunkSize = 65536;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count < 0) {
        throw EStreamError("Stream read error: negative byte count " + std::to_string(count));
    }
    // A zero count never calls Read, so it succeeds even at the stream's end.
    const int64_t read = count == 0 ? 0 : Read(buffer, count);
    if (read != count) {
        throw EStreamError(
            USER_TEXT("Stream", "Stream read error: wanted %1 bytes, got %2 (unexpected end of data)")
                .Arg(std::to_string(count))
                .Arg(std::to_string(read)));
    }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0) {
        throw EStreamError("Stream write error: negative byte count " + std::to_string(count));
    }
    const int64_t written = count == 0 ? 0 : Write(buffer, count);
    if (written != count) {
        throw EStreamError(USER_TEXT("Stream", "Stream write error: wanted to write %1 bytes, wrote %2")
                               .Arg(std::to_string(count))
                               .Arg(std::to_string(written)));
    }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // Count 0 means the whole source: the source is rewound, and its Size() becomes the count to
    // copy and return.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // The buffer holds min(count, 64 KiB); a negative count gives an empty buffer and the loop
    // copies nothing. For example, 150000 bytes go as 65536, 65536 and 18928.
    std::vector<uint8_t> chunk(size_t(std::min(std::max<int64_t>(count, 0), kCopyChunkSize)));
    for (int64_t left = count; left > 0;) {
        const int64_t part = std::min(left, kCopyChunkSize);
        source.ReadBuffer(chunk.data(), part);
        WriteBuffer(chunk.data(), part);
        left -= part;
    }
    return count;
}
