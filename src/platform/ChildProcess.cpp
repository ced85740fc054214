#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

// Signals that a GUI toolkit may ignore or block; the program gets them back at their defaults.
void ResetSignals(posix_spawnattr_t& attributes) {
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

// Descriptors below this are never used for the copies handed on, so that no copy stands where
// another descriptor is to go.
constexpr int kFirstSpareDescriptor = 64;

// Copies of the descriptors to hand on, each closed again when it goes.
class THandedCopies {
public:
    explicit THandedCopies(const std::vector<std::pair<int, int>>& handed) {
        posix_spawn_file_actions_init(&actions_);
        for (const auto& [ours, theirs] : handed) {
            const int copy = fcntl(ours, F_DUPFD_CLOEXEC, kFirstSpareDescriptor);
            if (copy >= 0) {
                copies_.push_back(copy);
                // dup2 leaves the program's descriptor open across exec.
                posix_spawn_file_actions_adddup2(&actions_, copy, theirs);
            }
        }
    }
    ~THandedCopies() {
        posix_spawn_file_actions_destroy(&actions_);
        for (const int copy : copies_) {
            close(copy);
        }
    }
    THandedCopies(const THandedCopies&) = delete;
    THandedCopies& operator=(const THandedCopies&) = delete;

    const posix_spawn_file_actions_t* Actions() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
    std::vector<int> copies_;
};

}  // namespace

TChildProcess::TChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::pair<int, int>>& handedDescriptors) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    ResetSignals(attributes);
    const THandedCopies handed(handedDescriptors);
    // posix_spawnp takes a name with a '/' as a path and looks a bare name up in PATH; the
    // system reports a failed exec here, not as the child's exit status.
    const int error = program.empty() ? ENOENT
                                      : posix_spawnp(&pid_, program.c_str(), handed.Actions(), &attributes,
                                                     argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        pid_ = -1;
        throw EProcessStart("Cannot start \"" + program + "\": " + std::strerror(error), error);
    }
}

TChildProcess::~TChildProcess() { HasEnded(); }

bool TChildProcess::HasEnded() {
    if (ended_) {
        return true;
    }
    int status = 0;
    pid_t result = 0;
    do {
        result = waitpid(pid_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    // Someone else reaped it (ECHILD): it has ended all the same.
    ended_ = result == pid_ || result < 0;
    return ended_;
}

void TChildProcess::SendKill() { kill(pid_, SIGKILL); }
