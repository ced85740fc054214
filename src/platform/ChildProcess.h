#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "Exception.h"
#include "RunningProcess.h"

// A program could not be started; ErrorNumber is the system's reason (an errno value).
class EProcessStart : public Exception {
public:
    EProcessStart(const std::string& message, int errorNumber)
        : Exception(message), ErrorNumber(errorNumber) {}
    int ErrorNumber;
};

// A program started without a shell: every argument reaches it as it stands, blanks included. It
// runs in this process's current folder with its environment.
class TChildProcess : public TRunningProcess {
public:
    // program: a path, or a bare name looked up in PATH. Raises EProcessStart when the program
    // cannot be run (missing, not executable, not a program).
    // handedDescriptors: descriptors of this process (first) that the program gets open under the
    // numbers given (second); it gets no other descriptor marked close-on-exec.
    TChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::vector<std::pair<int, int>>& handedDescriptors = {});
    // A process that has not ended yet is left running; the system reaps it once this one ends.
    ~TChildProcess() override;

    bool HasEnded() override;

private:
    void SendKill() override;

    pid_t pid_ = -1;
    bool ended_ = false;
};
