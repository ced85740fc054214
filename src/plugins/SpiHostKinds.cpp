#include "SpiHostKinds.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include "ChildProcess.h"
#include "SpiHostProtocol.h"
#include "SpiHostReport.h"

namespace {

// Takes the kinds the report lists into filters up to its end record; stops early when the host
// ends, reports something else or stays silent for answerTime. The host may keep its end of the pipe
// open after the end record (a program a plug-in started may hold it): nothing after that is awaited.
void TakeKinds(TSpiHostReport& report, std::chrono::milliseconds answerTime,
               std::vector<TPluginFilter>& filters) {
    for (;;) {
        while (const std::optional<TSpiHostRecord> record = report.Next()) {
            if (record->kind != spi_host::TRecordKind::Kind) {
                return;
            }
            const std::string text(reinterpret_cast<const char*>(record->payload), record->length);
            const size_t split = text.find('\0');
            if (split == std::string::npos) {
                return;
            }
            filters.push_back({text.substr(0, split), text.substr(split + 1)});
        }
        if (report.Ended() || report.Broken() || !report.Await(answerTime)) {
            return;
        }
        report.Read();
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
    TSpiHostReport report(pipeEnds[0]);
    try {
        TChildProcess host(hostProgram, {spi_host::kKindsOption, folder},
                           {{pipeEnds[1], spi_host::kReportDescriptor}});
        // Only the host holds the writing end, so the pipe ends when the host does.
        close(pipeEnds[1]);
        TakeKinds(report, answerTime, filters);
        host.Kill();
    } catch (const EProcessStart&) {
        close(pipeEnds[1]);
    }
    return filters;
}
