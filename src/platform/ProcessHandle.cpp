#include "ProcessHandle.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

TProcessHandle::TProcessHandle(int processDescriptor) : descriptor_(processDescriptor) {}

TProcessHandle::~TProcessHandle() { close(descriptor_); }

bool TProcessHandle::HasEnded() {
    // The descriptor reads as ready once the process has ended.
    pollfd ready{descriptor_, POLLIN, 0};
    int result = 0;
    do {
        result = poll(&ready, 1, 0);
    } while (result < 0 && errno == EINTR);
    return result != 0;
}

void TProcessHandle::SendKill() { syscall(SYS_pidfd_send_signal, descriptor_, SIGKILL, nullptr, 0); }
