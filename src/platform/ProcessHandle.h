#pragma once

#include "RunningProcess.h"

// A process that another one started, held by a descriptor of the system that names that process
// alone (a pidfd): unlike a process number, it never names another process that came later.
class TProcessHandle : public TRunningProcess {
public:
    // Takes over the descriptor and closes it when it goes. A process still running is left so.
    explicit TProcessHandle(int processDescriptor);
    ~TProcessHandle() override;

    bool HasEnded() override;

private:
    void SendKill() override;

    int descriptor_;
};
