/*
 * Reads resident memory from /proc/self/status and resets the kernel's peak at the start of a
 * window, so that peak minus start measures one step. It also runs this executable again as a
 * child whose printed number is read back through a pipe.
 */
#include "PeakMemory.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

constexpr int kLargeBlockBytes = 64 * 1024;
constexpr int64_t kBytesPerKiB = 1024;
// Written to /proc/self/clear_refs, resets the peak resident size to the present one.
constexpr const char* kResetPeakCommand = "5";

// A "VmRSS:   1234 kB" line of /proc/self/status, in bytes.
int64_t StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The key must be followed directly by a colon; a missing key gives 0.
        if (line.compare(0, key.size(), key) != 0 || line.size() <= key.size() || line[key.size()] != ':')
            continue;
        std::istringstream fields(line.substr(key.size() + 1));
        int64_t kib = 0;
        fields >> kib;
        // The kernel reports kB, taken here as KiB: 1234 kB gives 1263616 bytes.
        return kib * kBytesPerKiB;
    }
    return 0;
}

}  // namespace

void PeakMemoryWindow::Start() {
    std::ofstream("/proc/self/clear_refs") << kResetPeakCommand;
    // Without the reset the window starts at the earlier peak: the result can only come out lower.
    startBytes_ = StatusBytes("VmRSS");
}

// VmHWM minus the resident size recorded at Start, so Start must run first.
int64_t PeakMemoryWindow::PeakAboveStart() const { return PeakResidentBytes() - startBytes_; }

int64_t PeakBytesOf(const std::function<void()>& step) {
    ReleaseFreeHeapPages();
    PeakMemoryWindow window;
    window.Start();
    step();
    return window.PeakAboveStart();
}

int64_t PeakResidentBytes() { return StatusBytes("VmHWM"); }

void ReturnLargeBlocksToSystem() {
    // Setting the thresholds also stops glibc from raising them on its own.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
}

void ReleaseFreeHeapPages() { malloc_trim(0); }

std::optional<int64_t> RunSelfForNumber(const std::vector<std::string>& args) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    std::vector<std::string> argvStrings = {"/proc/self/exe"};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        // The child's standard output goes into the pipe; exit code 127 marks a failed exec.
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    char chunk[256];
    ssize_t got;
    while ((got = read(pipeEnds[0], chunk, sizeof chunk)) > 0) output.append(chunk, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // An abnormal or nonzero exit, or output not starting with an integer, gives no value.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    std::istringstream parsed(output);
    int64_t value = 0;
    if (!(parsed >> value)) return std::nullopt;
    return value;
}
