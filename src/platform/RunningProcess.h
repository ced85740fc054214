#pragma once

// A program running in a process of its own, which this one may end.
class TRunningProcess {
public:
    virtual ~TRunningProcess() = default;

    // Whether the process has ended; never blocks.
    virtual bool HasEnded() = 0;
    // Ends the process at once, if it still runs, and waits a moment until it has gone; true when it
    // has. One that takes longer (asleep in the system where no signal reaches it) ends when the sleep
    // does: HasEnded() tells when, so no caller waits for it. Once it has waited, later calls only
    // look.
    bool Kill();

protected:
    TRunningProcess() = default;
    TRunningProcess(const TRunningProcess&) = delete;
    TRunningProcess& operator=(const TRunningProcess&) = delete;

    // Sends the signal that ends the process.
    virtual void SendKill() = 0;

private:
    bool killed_ = false;
};
