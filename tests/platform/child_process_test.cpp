// Programs started as child processes and ended again, even one that cannot end at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Far longer than ending a process takes; waiting for it would be the fault.
constexpr std::chrono::seconds kLongestWait = 30s;

// The processes this one started that still have an entry, ended or not.
std::vector<pid_t> Children() {
    std::vector<pid_t> children;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc")) {
        std::ifstream stat(process.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
            continue;
        }
        // After the name in parentheses: state, then the parent's id.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        if (fields >> state >> parent && parent == getpid()) {
            children.push_back(pid_t(std::stoi(process.path().filename().string())));
        }
    }
    return children;
}

}  // namespace

TEST(ChildProcessTest, KillEndsAndReapsTheProgram) {
    TChildProcess sleeper("sleep", {"600"});
    EXPECT_FALSE(sleeper.HasEnded());
    EXPECT_TRUE(sleeper.Kill());
    EXPECT_TRUE(sleeper.HasEnded());
    EXPECT_TRUE(Children().empty());
    // Once more on a process that has gone.
    EXPECT_TRUE(sleeper.Kill());
}

// A killed process that cannot be reaped yet does not hold the caller: here another process traces it,
// so its end goes to the tracer first, as a process asleep in the system ends only when it wakes.
// Once the tracer lets go, the end is taken as any other.
TEST(ChildProcessTest, KillDoesNotWaitForAProcessThatCannotEndYet) {
    TChildProcess sleeper("sleep", {"600"});
    const std::vector<pid_t> children = Children();
    ASSERT_EQ(children.size(), size_t(1));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t tracer = fork();
    ASSERT_GE(tracer, 0);
    if (tracer == 0) {
        close(ready[0]);
        if (ptrace(PTRACE_SEIZE, children[0], nullptr, nullptr) != 0) {
            _exit(1);
        }
        const char attached = 1;
        if (write(ready[1], &attached, 1) != 1) {
            _exit(1);
        }
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char attached = 0;
    const bool traced = read(ready[0], &attached, 1) == 1;
    close(ready[0]);
    bool tracing = true;
    const auto releaseTracer = [tracer, &tracing] {
        if (tracing) {
            kill(tracer, SIGKILL);
            int status = 0;
            waitpid(tracer, &status, 0);
            tracing = false;
        }
    };
    if (!traced) {
        releaseTracer();
        sleeper.Kill();
        GTEST_SKIP() << "this system does not let a process trace its sibling";
    }

    std::future<bool> killed = std::async(std::launch::async, [&sleeper] { return sleeper.Kill(); });
    const bool returned = killed.wait_for(kLongestWait) == std::future_status::ready;
    EXPECT_TRUE(returned) << "Kill waits for a process that cannot end";
    if (!returned) {
        releaseTracer();
    }
    EXPECT_FALSE(killed.get());
    EXPECT_FALSE(sleeper.HasEnded());
    // Asked again, as the plug-in decode does on its way out, it still says so.
    EXPECT_FALSE(sleeper.Kill());

    releaseTracer();
    const auto until = std::chrono::steady_clock::now() + kLongestWait;
    while (!sleeper.HasEnded() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(sleeper.HasEnded());
    EXPECT_TRUE(Children().empty());
}
