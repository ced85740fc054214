/*
 * The host's report pipe is buffered in received_ without blocking: Read first drops the bytes
 * Next has already handed out, then appends what the pipe holds now, and Next cuts whole records
 * from the front, moving used_ past each. A record's payload points into received_, so the next
 * Read, which erases and may reallocate, leaves it dangling.
 */
#include "SpiHostReport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "AwaitReadable.h"

namespace {

constexpr size_t kReadChunk = 4096;
// A host that writes without pause cannot make one read take more than this.
constexpr size_t kMostReadAtOnce = size_t(1) << 20;

}  // namespace

TSpiHostReport::TSpiHostReport(int pipe) : pipe_(pipe) {
    // Non-blocking, so Read stops at EAGAIN instead of waiting; only Await waits.
    fcntl(pipe_, F_SETFL, fcntl(pipe_, F_GETFL) | O_NONBLOCK);
}

TSpiHostReport::~TSpiHostReport() { close(pipe_); }

bool TSpiHostReport::Await(std::chrono::milliseconds longest) const { return AwaitReadable(pipe_, longest); }

bool TSpiHostReport::Read() {
    received_.erase(received_.begin(), received_.begin() + ptrdiff_t(used_));
    used_ = 0;
    const size_t before = received_.size();
    // The cap is checked before each chunk, so one call reads at most about 1 MiB plus one
    // 4096-byte chunk.
    while (!ended_ && received_.size() - before < kMostReadAtOnce) {
        uint8_t chunk[kReadChunk];
        const ssize_t got = read(pipe_, chunk, sizeof chunk);
        if (got > 0) {
            received_.insert(received_.end(), chunk, chunk + got);
        } else if (got == 0) {
            ended_ = true;
        } else if (errno != EINTR) {
            // Nothing more for now (EAGAIN); a pipe that cannot be read is as good as ended.
            ended_ = errno != EAGAIN;
            break;
        }
    }
    return received_.size() > before;
}

std::optional<TSpiHostRecord> TSpiHostReport::Next() {
    spi_host::TRecordHead head{};
    // broken_ stays set: once a head is bad, every later call returns nothing.
    if (broken_ || received_.size() - used_ < sizeof head) {
        return std::nullopt;
    }
    std::memcpy(&head, received_.data() + used_, sizeof head);
    // Checked before waiting for the payload, so a corrupt head cannot make the buffer grow
    // without end.
    if (head.length > spi_host::kMaxPayload) {
        broken_ = true;
        return std::nullopt;
    }
    // A partial record stays at the front, with used_ unchanged, until a later Read completes it.
    if (received_.size() - used_ - sizeof head < head.length) {
        return std::nullopt;
    }
    const TSpiHostRecord record{spi_host::TRecordKind(head.kind), received_.data() + used_ + sizeof head,
                                head.length};
    used_ += sizeof head + head.length;
    return record;
}
