// tessard-spi-host FOLDER FILE: decodes FILE through the image plug-ins of FOLDER in a process of its
// own, so that a plug-in that crashes, hangs or scribbles over memory takes only this process down.
// tessard-spi-host --kinds FOLDER: lists the kinds of file the plug-ins of FOLDER name.
// Started by the window with the report pipe (and, to decode, the pixel file) open (SpiHostProtocol.h).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "SpiHostMemory.h"
#include "SpiHostProtocol.h"
#include "SpiHostServer.h"

namespace {

bool Open(int descriptor) { return fcntl(descriptor, F_GETFD) >= 0; }

}  // namespace

int main(int argc, char** argv) {
    const bool kinds = argc == 3 && std::string(argv[1]) == spi_host::kKindsOption;
    if (argc != 3 || !Open(spi_host::kReportDescriptor) || (!kinds && !Open(spi_host::kPixelDescriptor))) {
        std::fputs("tessard-spi-host runs the image plug-ins for Tessard and is started by it.\n", stderr);
        return 2;
    }
    // A plug-in that never comes back must not outlive the window when that ends without stopping it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) {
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
    if (kinds) {
        return ServeSpiKinds(argv[2], spi_host::kReportDescriptor);
    }
    TakeLargeBlocksFrom(spi_host::kPixelDescriptor);
    return ServeSpiHost(argv[1], argv[2], spi_host::kReportDescriptor, spi_host::kPixelDescriptor,
                        PlaceInMemoryFile);
}
