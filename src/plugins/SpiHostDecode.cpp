/*
 * Runs one picture decode, either directly when the built-in bitmap reader takes the name, or
 * through a separate plug-in host process. That process reports over a pipe and hands the pixels
 * over in a memory file. The constructor starts the host, and Poll and Wait drain the report
 * through TakeRecords, which turns each record into a new culprit or an ending. TakePicture maps
 * the pixel file and moves the pixels into the bitmap. Every ending goes through End, which
 * records the outcome and kills the host; once outcome_ leaves Running, nothing more is taken.
 */
#include "SpiHostDecode.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ChildProcess.h"
#include "SpiHostLaunch.h"
#include "SpiHostProtocol.h"
#include "SpiHostReport.h"
#include "Spiload.h"

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kAnswerTime = 30s;
constexpr const char* kAnswerTimeVariable = "TESSARD_SPI_HOST_ANSWER_MS";

// Copies the fixed head with memcpy, so the payload need not be aligned for TRecord; a shorter
// payload fails, and the bytes after the head (a name or DIB data) are left to the caller.
template <typename TRecord>
bool ReadFixed(const uint8_t* payload, size_t length, TRecord& record) {
    if (length < sizeof record) {
        return false;
    }
    std::memcpy(&record, payload, sizeof record);
    return true;
}

}  // namespace

// A value that is not a whole positive int falls back to 30 s: "1500" gives 1.5 s, while "1500ms",
// "0", "-5" or an out-of-range number give the default.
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
        // Scoped so the reader is gone before any host starts; when it selects the file, the
        // decode ends here with no process and no pixel file, leaving host_ null and pixels_ at
        // -1.
        TSpiload bitmapReader;
        if (bitmapReader.SelectPlugin(fileName)) {
            const bool read = bitmapReader.DecodePicture();
            if (read) {
                // Moved out because bitmapReader is destroyed at the end of this block.
                bitmap_ = std::move(*bitmapReader.Bitmap());
            }
            End(read ? TSpiHostOutcome::Decoded : TSpiHostOutcome::NotDecoded);
            return;
        }
    }
    // The host program's server starts the decode; without one that answers, the program is started
    // itself, on new channels: a server that answered too late may have started a decode on the first.
    for (const bool served : {true, false}) {
        // Closes the served round's pixel file before the direct start makes a new one.
        if (pixels_ >= 0) {
            close(pixels_);
        }
        int pipeEnds[2];
        // The close-on-exec flags keep these descriptors out of other children; the host gets them
        // only through the descriptor pairs handed to its start.
        pixels_ = memfd_create("tessard-plugin-picture", MFD_CLOEXEC);
        if (pixels_ < 0 || pipe2(pipeEnds, O_CLOEXEC) != 0) {
            // Whatever was made before the failure, such as pixels_, is left for the destructor to
            // close.
            End(TSpiHostOutcome::NotStarted);
            return;
        }
        report_ = std::make_unique<TSpiHostReport>(pipeEnds[0]);
        try {
            // A null result from the served start means no server answered; the loop then goes
            // round again with served false and starts the program directly.
            host_ = served ? StartServedSpiHostDecode(hostProgram, folder, fileName, pipeEnds[1], pixels_)
                           : std::make_unique<TChildProcess>(
                                 hostProgram, std::vector<std::string>{folder, fileName},
                                 std::vector<std::pair<int, int>>{{pipeEnds[1], spi_host::kReportDescriptor},
                                                                  {pixels_, spi_host::kPixelDescriptor}});
        } catch (const EProcessStart&) {
            // The writing end is still ours here; pixels_ is left for the destructor.
            close(pipeEnds[1]);
            End(TSpiHostOutcome::NotStarted);
            return;
        }
        // Only the host holds the writing end, so the pipe ends when the host does.
        close(pipeEnds[1]);
        if (host_) {
            break;
        }
    }
    // The answer clock starts only once a host runs; every earlier ending has already returned.
    lastAnswer_ = std::chrono::steady_clock::now();
}

TSpiHostDecode::~TSpiHostDecode() {
    if (host_) {
        host_->Kill();
    }
    if (pixels_ >= 0) {
        close(pixels_);
    }
}

// Pending records are taken before the clock is checked, so Hung follows only when no read brought
// anything for answerTime_ since the last one.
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
        // Sleeps until the earlier of the caller's deadline and the hang deadline, rounded up and
        // at least 1 ms so the loop never spins. For example, with 200 ms left to the caller and
        // the hang limit 30 s away, it awaits 200 ms.
        report_->Await(std::max(std::chrono::ceil<std::chrono::milliseconds>(next - now), 1ms));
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
    // A successful read resets the hang clock, whether or not it completed a record.
    if (report_->Read()) {
        lastAnswer_ = std::chrono::steady_clock::now();
    }
    // Once a record ends the decode, records queued behind it are left untaken.
    while (outcome_ == TSpiHostOutcome::Running) {
        const std::optional<TSpiHostRecord> record = report_->Next();
        if (!record) {
            break;
        }
        const uint8_t* payload = record->payload;
        switch (record->kind) {
            case spi_host::TRecordKind::Call: {
                spi_host::TCallRecord call{};
                if (!ReadFixed(payload, record->length, call)) {
                    End(TSpiHostOutcome::Malformed);
                    // This break leaves only the switch; the while condition then stops, as End
                    // changed outcome_.
                    break;
                }
                // The name after the head becomes the culprit should the host crash or hang during
                // the call it announces.
                culprit_.assign(reinterpret_cast<const char*>(payload) + sizeof call,
                                record->length - sizeof call);
                break;
            }
            case spi_host::TRecordKind::Picture:
                TakePicture(payload, record->length);
                break;
            case spi_host::TRecordKind::NoPicture: {
                spi_host::TNoPictureRecord noPicture{};
                if (!ReadFixed(payload, record->length, noPicture)) {
                    End(TSpiHostOutcome::Malformed);
                    break;
                }
                // Any refusal other than None ends as Malformed, none as NotDecoded; an empty name
                // falls back to the host program as culprit.
                const bool refused = TSpiRefusal(noPicture.refusal) != TSpiRefusal::None;
                culprit_.assign(reinterpret_cast<const char*>(payload) + sizeof noPicture,
                                record->length - sizeof noPicture);
                if (culprit_.empty()) {
                    culprit_ = hostProgram_;
                }
                End(refused ? TSpiHostOutcome::Malformed : TSpiHostOutcome::NotDecoded);
                break;
            }
            case spi_host::TRecordKind::HostFailure: {
                spi_host::THostFailureRecord failure{};
                if (!ReadFixed(payload, record->length, failure)) {
                    End(TSpiHostOutcome::Malformed);
                    break;
                }
                hostError_ = int(failure.errorNumber);
                culprit_ = hostProgram_;
                End(TSpiHostOutcome::HostFailed);
                break;
            }
            // A record kind the protocol does not name counts as a broken report.
            default:
                End(TSpiHostOutcome::Malformed);
                break;
        }
    }
    // Broken is judged before Ended, so a report that is both counts as Malformed, not Crashed.
    if (outcome_ == TSpiHostOutcome::Running && report_->Broken()) {
        End(TSpiHostOutcome::Malformed);
    }
    if (outcome_ == TSpiHostOutcome::Running && report_->Ended()) {
        // Gone without its last record: the plug-in at work took it down (or closed the pipe).
        End(TSpiHostOutcome::Crashed);
    }
    return outcome_ != TSpiHostOutcome::Running;
}

void TSpiHostDecode::TakePicture(const uint8_t* payload, size_t length) {
    spi_host::TPictureRecord record{};
    if (!ReadFixed(payload, length, record)) {
        End(TSpiHostOutcome::Malformed);
        return;
    }
    // Nobody may write the pixels any more once they are the picture's: a host that is not gone yet
    // (asleep in the system) still could, so its pixels are then copied.
    const bool hostGone = host_->Kill();
    struct stat file {};
    const auto page = uint64_t(sysconf(_SC_PAGESIZE));
    // The offset must be page-aligned for mmap, and the range must lie inside the file; st_size is
    // compared with the offset before subtracting, so the difference cannot wrap. For example, in
    // a 4096-byte file, offset 4096 allows only 0 bytes.
    if (fstat(pixels_, &file) != 0 || record.pixelOffset % page != 0 || record.pixelBytes > SIZE_MAX ||
        uint64_t(file.st_size) < record.pixelOffset ||
        uint64_t(file.st_size) - record.pixelOffset < record.pixelBytes) {
        End(TSpiHostOutcome::Malformed);
        return;
    }
    TPixelMemory pixels;
    if (record.pixelBytes > 0) {
        // Writable and shared, the mapping outlives the descriptor and becomes the picture's
        // memory.
        void* mapping = mmap(nullptr, size_t(record.pixelBytes), PROT_READ | PROT_WRITE, MAP_SHARED, pixels_,
                             off_t(record.pixelOffset));
        if (mapping == MAP_FAILED) {
            // A failed mapping counts as an undecoded file, not broken data.
            End(TSpiHostOutcome::NotDecoded);
            return;
        }
        pixels = TPixelMemory::AdoptMapping(mapping, size_t(record.pixelBytes));
        if (!hostGone) {
            try {
                // A failed copy for lack of memory ends as NotDecoded.
                pixels = TPixelMemory(pixels);
            } catch (const std::bad_alloc&) {
                End(TSpiHostOutcome::NotDecoded);
                return;
            }
        }
    }
    // The picture keeps the file alive: whatever else the host left in it goes now.
    const auto pixelEnd = off_t(record.pixelOffset + record.pixelBytes);
    // Holes free the pages outside the pixel range while KEEP_SIZE keeps the offsets valid. For
    // example, offset 4096 with 8000 bytes in a 20000-byte file frees [0,4096) and [12096,20000).
    fallocate(pixels_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, off_t(record.pixelOffset));
    if (file.st_size > pixelEnd) {
        fallocate(pixels_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, pixelEnd, file.st_size - pixelEnd);
    }
    bool decoded = false;
    try {
        // Any exception from sizing the bitmap or from TransferDib counts as a failed transfer.
        bitmap_.SetSizeUnfilled(record.width, record.height);
        decoded =
            TransferDib(bitmap_, alpha_, payload + sizeof record, length - sizeof record, std::move(pixels));
    } catch (const std::exception&) {
        decoded = false;
    }
    // Both planes are reset, so NotDecoded never leaves a half-filled bitmap behind.
    if (!decoded) {
        bitmap_ = TBitmap();
        alpha_ = TBitmap();
    }
    End(decoded ? TSpiHostOutcome::Decoded : TSpiHostOutcome::NotDecoded);
}

// Every ending passes through here, so the host is killed as soon as the outcome is fixed.
void TSpiHostDecode::End(TSpiHostOutcome outcome) {
    outcome_ = outcome;
    if (host_) {
        host_->Kill();
    }
}
