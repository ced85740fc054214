#include "ProcessHandle.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "AwaitReadable.h"

TProcessHandle::TProcessHandle(int processDescriptor) : descriptor_(processDescriptor) {}

TProcessHandle::~TProcessHandle() { close(descriptor_); }

// The descriptor reads as ready once the process has ended.
bool TProcessHandle::HasEnded() { return AwaitReadable(descriptor_, std::chrono::milliseconds(0)); }

void TProcessHandle::SendKill() { syscall(SYS_pidfd_send_signal, descriptor_, SIGKILL, nullptr, 0); }
