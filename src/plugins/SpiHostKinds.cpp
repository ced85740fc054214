#include "SpiHostKinds.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ChildProcess.h"
#include "SpiHostProtocol.h"

namespace {

constexpr const char* kKindsOption = "--kinds";
constexpr size_t kReadChunk = 4096;

// Reads the whole report until the pipe ends or the host stays silent for answerTime.
std::vector<uint8_t> Report(int pipe, std::chrono::milliseconds answerTime) {
    std::vector<uint8_t> report;
    for (;;) {
        pollfd watched{pipe, POLLIN, 0};
        const int ready = poll(&watched, 1, int(answerTime.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return report;
        }
        uint8_t chunk[kReadChunk];
        const ssize_t got = read(pipe, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return report;
        }
        report.insert(report.end(), chunk, chunk + got);
    }
}

}  // namespace

std::vector<TPluginFilter> PluginFiltersThroughHost(const std::string& hostProgram, const std::string& folder,
                                                    std::chrono::milliseconds answerTime) {
    std::vector<TPluginFilter> filters;
    if (folder.empty()) {
        return filters;
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return filters;
    }
    std::vector<uint8_t> report;
    try {
        TChildProcess host(hostProgram, {kKindsOption, folder}, {{pipeEnds[1], spi_host::kReportDescriptor}});
        close(pipeEnds[1]);
        report = Report(pipeEnds[0], answerTime);
        host.Kill();
    } catch (const EProcessStart&) {
        close(pipeEnds[1]);
    }
    close(pipeEnds[0]);
    size_t used = 0;
    while (report.size() - used >= sizeof(spi_host::TRecordHead)) {
        spi_host::TRecordHead head{};
        std::memcpy(&head, report.data() + used, sizeof head);
        if (head.length > report.size() - used - sizeof head) {
            break;
        }
        const auto* payload = reinterpret_cast<const char*>(report.data() + used + sizeof head);
        used += sizeof head + head.length;
        if (spi_host::TRecordKind(head.kind) != spi_host::TRecordKind::Kind) {
            break;
        }
        const std::string text(payload, head.length);
        const size_t split = text.find('\0');
        if (split == std::string::npos) {
            break;
        }
        filters.push_back({text.substr(0, split), text.substr(split + 1)});
    }
    return filters;
}
