#include "ProcessIdentity.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr const char* kBootIdFile = "/proc/sys/kernel/random/boot_id";
// Fields of /proc/PID/stat after the command name in parentheses: the state is the first, the start
// time the twentieth (field 22 of the whole line).
constexpr int kStartTimeFieldAfterName = 20;

std::string BootId() {
    std::ifstream file(kBootIdFile);
    std::string id;
    std::getline(file, id);
    return id;
}

}  // namespace

TProcessIdentity CurrentProcess() {
    auto self = RunningProcess(static_cast<int>(getpid()));
    return self ? *self : TProcessIdentity{static_cast<int>(getpid()), 0, BootId()};
}

std::optional<TProcessIdentity> RunningProcess(int pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string line{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The command name may hold blanks and parentheses of its own: the fields follow its last ')'.
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string state;
    fields >> state;
    if (state.empty() || state == "Z" || state == "X") {
        return std::nullopt;
    }
    std::string field;
    for (int i = 1; i < kStartTimeFieldAfterName; ++i) {
        if (!(fields >> field)) {
            return std::nullopt;
        }
    }
    uint64_t startTicks = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), startTicks);
    if (error != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return TProcessIdentity{pid, startTicks, BootId()};
}

bool IsRunning(const TProcessIdentity& process) {
    const auto running = RunningProcess(process.Pid);
    return running && running->StartTicks == process.StartTicks &&
           (process.BootId.empty() || running->BootId == process.BootId);
}
