// tessard-spi-host FOLDER FILE: decodes FILE through the image plug-ins of FOLDER in a process of its
// own, so that a plug-in that crashes, hangs or scribbles over memory takes only this process down.
// tessard-spi-host --kinds FOLDER: lists the kinds of file the plug-ins of FOLDER name.
// tessard-spi-host --serve: starts decodes as the requests on the control socket ask.
// Started by the window with the report pipe (and, to decode, the pixel file) or the control socket
// open (SpiHostProtocol.h).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SpiHostMemory.h"
#include "SpiHostProtocol.h"
#include "SpiHostRequest.h"
#include "SpiHostServer.h"

namespace {

bool Open(int descriptor) { return fcntl(descriptor, F_GETFD) >= 0; }

// A plug-in that never comes back must not outlive the process that started this one when that ends
// without stopping it. False when that has ended already.
bool EndWithStarter() {
    const pid_t starter = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    return getppid() == starter && starter != 1;
}

void ReapEndedDecodes() {
    const int kept = errno;
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    errno = kept;
}

// Ended decodes are reaped as they end, so none stays behind as a zombie until the next request.
void ReapOnEveryEnd(bool reap) {
    struct sigaction action {};
    if (reap) {
        action.sa_handler = [](int) { ReapEndedDecodes(); };
        action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    } else {
        action.sa_handler = SIG_DFL;
    }
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
}

// Starts each requested decode in a copy of this process, so that it pays for no program start and
// still has a process of its own; ends when the window closes the socket. The copies are reaped here,
// so that their time counts as this process's ended children.
int ServeDecodes(int control) {
    ReapOnEveryEnd(true);
    while (const std::optional<TSpiHostRequest> request = ReceiveSpiHostRequest(control)) {
        // A decode that ends at once must not be reaped before its handle is taken: its number could
        // name another process by then.
        sigset_t childEnds;
        sigemptyset(&childEnds);
        sigaddset(&childEnds, SIGCHLD);
        sigprocmask(SIG_BLOCK, &childEnds, nullptr);
        const pid_t decode = fork();
        if (decode == 0) {
            // A plug-in that starts a program of its own waits for it itself.
            ReapOnEveryEnd(false);
            sigprocmask(SIG_UNBLOCK, &childEnds, nullptr);
            close(control);
            if (!EndWithStarter()) {
                _exit(1);
            }
            TakeLargeBlocksFrom(request->pixels);
            std::exit(ServeSpiHost(request->folder, request->fileName, request->report, request->pixels,
                                   PlaceInMemoryFile));
        }
        const int error = errno;
        close(request->report);
        close(request->pixels);
        const int handle = decode > 0 ? int(syscall(SYS_pidfd_open, decode, 0)) : -1;
        const int handleError = errno;
        if (decode > 0 && handle < 0) {
            // Without a handle the window could not end it: it must not run.
            kill(decode, SIGKILL);
        }
        sigprocmask(SIG_UNBLOCK, &childEnds, nullptr);
        const bool answered = AnswerSpiHostRequest(control, handle, decode < 0 ? error : handleError);
        if (handle >= 0) {
            close(handle);
        }
        if (!answered) {
            break;
        }
    }
    ReapEndedDecodes();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool serve = argc == 2 && std::string(argv[1]) == spi_host::kServeOption;
    const bool kinds = argc == 3 && std::string(argv[1]) == spi_host::kKindsOption;
    if ((argc != 3 && !serve) || !Open(spi_host::kReportDescriptor) ||
        (!kinds && !serve && !Open(spi_host::kPixelDescriptor))) {
        std::fputs("tessard-spi-host runs the image plug-ins for Tessard and is started by it.\n", stderr);
        return 2;
    }
    if (!EndWithStarter()) {
        return 1;
    }
    // Plug-ins that print must not write into the report: their output goes to the error stream.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // A program a plug-in starts must not hold the report open after this one ends, nor the pixel file.
    for (const int descriptor : {spi_host::kReportDescriptor, spi_host::kPixelDescriptor}) {
        if (Open(descriptor)) {
            fcntl(descriptor, F_SETFD, FD_CLOEXEC);
        }
    }
    if (serve) {
        return ServeDecodes(spi_host::kControlDescriptor);
    }
    if (kinds) {
        return ServeSpiKinds(argv[2], spi_host::kReportDescriptor);
    }
    TakeLargeBlocksFrom(spi_host::kPixelDescriptor);
    return ServeSpiHost(argv[1], argv[2], spi_host::kReportDescriptor, spi_host::kPixelDescriptor,
                        PlaceInMemoryFile);
}
