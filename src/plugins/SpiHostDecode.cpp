#include "SpiHostDecode.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "ChildProcess.h"
#include "SpiHostProtocol.h"
#include "Spiload.h"

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kAnswerTime = 30s;
constexpr const char* kAnswerTimeVariable = "TESSARD_SPI_HOST_ANSWER_MS";
constexpr size_t kReadChunk = 4096;

template <typename TRecord>
bool ReadFixed(const uint8_t* payload, size_t length, TRecord& record) {
    if (length < sizeof record) {
        return false;
    }
    std::memcpy(&record, payload, sizeof record);
    return true;
}

}  // namespace

std::chrono::milliseconds SpiHostAnswerTime() {
    const char* text = std::getenv(kAnswerTimeVariable);
    int milliseconds = 0;
    if (text != nullptr) {
        const char* end = text + std::strlen(text);
        const auto [stop, error] = std::from_chars(text, end, milliseconds);
        if (error == std::errc() && stop == end && milliseconds > 0) {
            return std::chrono::milliseconds(milliseconds);
        }
    }
    return kAnswerTime;
}

TSpiHostDecode::TSpiHostDecode(const std::string& hostProgram, const std::string& folder,
                               const std::string& fileName, std::chrono::milliseconds answerTime)
    : hostProgram_(hostProgram), answerTime_(answerTime), culprit_(hostProgram) {
    {
        TSpiload bitmapReader;
        if (bitmapReader.SelectPlugin(fileName)) {
            const bool read = bitmapReader.DecodePicture();
            if (read) {
                bitmap_ = std::move(*bitmapReader.Bitmap());
            }
            End(read ? TSpiHostOutcome::Decoded : TSpiHostOutcome::NotDecoded);
            return;
        }
    }
    int pipeEnds[2];
    pixels_ = memfd_create("tessard-plugin-picture", MFD_CLOEXEC);
    if (pixels_ < 0 || pipe2(pipeEnds, O_CLOEXEC) != 0) {
        End(TSpiHostOutcome::NotStarted);
        return;
    }
    report_ = pipeEnds[0];
    fcntl(report_, F_SETFL, fcntl(report_, F_GETFL) | O_NONBLOCK);
    try {
        host_ = std::make_unique<TChildProcess>(
            hostProgram, std::vector<std::string>{folder, fileName},
            std::vector<std::pair<int, int>>{{pipeEnds[1], spi_host::kReportDescriptor},
                                             {pixels_, spi_host::kPixelDescriptor}});
    } catch (const EProcessStart&) {
        close(pipeEnds[1]);
        End(TSpiHostOutcome::NotStarted);
        return;
    }
    // Only the host holds the writing end, so the pipe ends when the host does.
    close(pipeEnds[1]);
    lastAnswer_ = std::chrono::steady_clock::now();
}

TSpiHostDecode::~TSpiHostDecode() {
    if (host_) {
        host_->Kill();
    }
    if (report_ >= 0) {
        close(report_);
    }
    if (pixels_ >= 0) {
        close(pixels_);
    }
}

bool TSpiHostDecode::Poll() {
    if (outcome_ != TSpiHostOutcome::Running) {
        return true;
    }
    if (TakeRecords()) {
        return true;
    }
    if (std::chrono::steady_clock::now() - lastAnswer_ >= answerTime_) {
        End(TSpiHostOutcome::Hung);
        return true;
    }
    return false;
}

bool TSpiHostDecode::Wait(std::chrono::milliseconds longest) {
    const auto until = std::chrono::steady_clock::now() + longest;
    while (!Poll()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) {
            return false;
        }
        const auto next = std::min(until, lastAnswer_ + answerTime_);
        const auto pause = std::chrono::ceil<std::chrono::milliseconds>(next - now);
        pollfd watched{report_, POLLIN, 0};
        poll(&watched, 1, int(std::max<int64_t>(pause.count(), 1)));
    }
    return true;
}

void TSpiHostDecode::Stop() {
    if (outcome_ == TSpiHostOutcome::Running) {
        End(TSpiHostOutcome::Stopped);
    }
}

// Reads what the pipe holds and acts on every whole record; true once the decode has ended.
bool TSpiHostDecode::TakeRecords() {
    for (;;) {
        uint8_t chunk[kReadChunk];
        const ssize_t got = read(report_, chunk, sizeof chunk);
        if (got > 0) {
            received_.insert(received_.end(), chunk, chunk + got);
            lastAnswer_ = std::chrono::steady_clock::now();
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        const bool pipeEnded = got == 0;
        size_t used = 0;
        while (outcome_ == TSpiHostOutcome::Running &&
               received_.size() - used >= sizeof(spi_host::TRecordHead)) {
            spi_host::TRecordHead head{};
            std::memcpy(&head, received_.data() + used, sizeof head);
            if (head.length > spi_host::kMaxPayload) {
                End(TSpiHostOutcome::Malformed);
                break;
            }
            if (received_.size() - used - sizeof head < head.length) {
                break;
            }
            const uint8_t* payload = received_.data() + used + sizeof head;
            used += sizeof head + head.length;
            switch (spi_host::TRecordKind(head.kind)) {
                case spi_host::TRecordKind::Call: {
                    spi_host::TCallRecord call{};
                    if (!ReadFixed(payload, head.length, call)) {
                        End(TSpiHostOutcome::Malformed);
                        break;
                    }
                    culprit_.assign(reinterpret_cast<const char*>(payload) + sizeof call,
                                    head.length - sizeof call);
                    break;
                }
                case spi_host::TRecordKind::Picture:
                    TakePicture(payload, head.length);
                    break;
                case spi_host::TRecordKind::NoPicture: {
                    spi_host::TNoPictureRecord record{};
                    if (!ReadFixed(payload, head.length, record)) {
                        End(TSpiHostOutcome::Malformed);
                        break;
                    }
                    const bool refused = TSpiRefusal(record.refusal) != TSpiRefusal::None;
                    culprit_.assign(reinterpret_cast<const char*>(payload) + sizeof record,
                                    head.length - sizeof record);
                    if (culprit_.empty()) {
                        culprit_ = hostProgram_;
                    }
                    End(refused ? TSpiHostOutcome::Malformed : TSpiHostOutcome::NotDecoded);
                    break;
                }
                default:
                    End(TSpiHostOutcome::Malformed);
                    break;
            }
        }
        received_.erase(received_.begin(), received_.begin() + ptrdiff_t(used));
        if (outcome_ == TSpiHostOutcome::Running && pipeEnded) {
            // Gone without its last record: the plug-in at work took it down (or closed the pipe).
            End(TSpiHostOutcome::Crashed);
        }
        return outcome_ != TSpiHostOutcome::Running;
    }
}

void TSpiHostDecode::TakePicture(const uint8_t* payload, size_t length) {
    spi_host::TPictureRecord record{};
    if (!ReadFixed(payload, length, record)) {
        End(TSpiHostOutcome::Malformed);
        return;
    }
    // Nobody may write the pixels any more once they are the picture's.
    host_->Kill();
    struct stat file {};
    const auto page = uint64_t(sysconf(_SC_PAGESIZE));
    if (fstat(pixels_, &file) != 0 || record.pixelOffset % page != 0 || record.pixelBytes > SIZE_MAX ||
        uint64_t(file.st_size) < record.pixelOffset ||
        uint64_t(file.st_size) - record.pixelOffset < record.pixelBytes) {
        End(TSpiHostOutcome::Malformed);
        return;
    }
    TPixelMemory pixels;
    if (record.pixelBytes > 0) {
        void* mapping = mmap(nullptr, size_t(record.pixelBytes), PROT_READ | PROT_WRITE, MAP_SHARED, pixels_,
                             off_t(record.pixelOffset));
        if (mapping == MAP_FAILED) {
            End(TSpiHostOutcome::NotDecoded);
            return;
        }
        pixels = TPixelMemory::AdoptMapping(mapping, size_t(record.pixelBytes));
    }
    // The picture keeps the file alive: whatever else the host left in it goes now.
    const auto pixelEnd = off_t(record.pixelOffset + record.pixelBytes);
    fallocate(pixels_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, off_t(record.pixelOffset));
    if (file.st_size > pixelEnd) {
        fallocate(pixels_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, pixelEnd, file.st_size - pixelEnd);
    }
    bool decoded = false;
    try {
        bitmap_.SetSizeUnfilled(record.width, record.height);
        decoded =
            TransferDib(bitmap_, alpha_, payload + sizeof record, length - sizeof record, std::move(pixels));
    } catch (const std::exception&) {
        decoded = false;
    }
    if (!decoded) {
        bitmap_ = TBitmap();
        alpha_ = TBitmap();
    }
    End(decoded ? TSpiHostOutcome::Decoded : TSpiHostOutcome::NotDecoded);
}

void TSpiHostDecode::End(TSpiHostOutcome outcome) {
    outcome_ = outcome;
    if (host_) {
        host_->Kill();
    }
}
