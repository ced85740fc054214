#pragma once

#include <memory>
#include <string>

#include "RunningProcess.h"

// Starts one decode of fileName through the image plug-ins of folder in the plug-in host program
// hostProgram, its report going to the pipe's writing end report and its pixels into the memory file
// pixels (SpiHostProtocol.h). The decode is started by the program's server, a process of the program
// kept for the decodes to come, so that a decode pays for no program start; when no server answers,
// by starting the program itself. Raises EProcessStart when the program cannot be started.
std::unique_ptr<TRunningProcess> StartSpiHostDecode(const std::string& hostProgram, const std::string& folder,
                                                    const std::string& fileName, int report, int pixels);

// Ends the servers and waits a moment for each to go, so that the time they and their decodes took
// is counted among this process's ended children (benchmarks).
void EndSpiHostServers();
