#pragma once

#include <memory>
#include <string>

#include "RunningProcess.h"

// Starts one decode of fileName through the image plug-ins of folder by the server of the plug-in host
// program hostProgram: a process of the program kept for the decodes to come, which starts each decode
// as a copy of itself, so that a decode pays for no program start. The decode writes its report to the
// pipe's writing end report and its pixels into the memory file pixels (SpiHostProtocol.h). None when
// no server answers (the program cannot be started, or is no server); report and pixels must then not
// be used again, since a server that answered too late may have started a decode on them.
std::unique_ptr<TRunningProcess> StartServedSpiHostDecode(const std::string& hostProgram,
                                                          const std::string& folder,
                                                          const std::string& fileName, int report,
                                                          int pixels);

// Ends the servers and waits a moment for each to go, so that the time they and their decodes took
// is counted among this process's ended children (benchmarks).
void EndSpiHostServers();
