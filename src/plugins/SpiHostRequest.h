#pragma once

#include <chrono>
#include <optional>
#include <string>

// The requests on the plug-in host server's control socket (SpiHostProtocol.h), a socket of whole
// messages: a request names the plug-in folder and the picture file and brings the decode's report
// pipe and pixel file; the answer brings the started decode's process descriptor or the system's
// reason why there is none.

struct TSpiHostRequest {
    std::string folder;
    std::string fileName;
    int report = -1;  // descriptors of the receiving process, closed on exec
    int pixels = -1;
};

// The window's side. Sends the request and waits for the answer, at most for the time given; returns
// the decode's process descriptor, or -1 when the server is gone, broke the exchange, answered no
// process or took longer.
int RequestSpiHostDecode(int control, const std::string& folder, const std::string& fileName, int report,
                         int pixels, std::chrono::milliseconds longest);

// The server's side. Blocks for the next request; none once the window has closed its end or sent
// something that is no request (any descriptors it brought are closed then).
std::optional<TSpiHostRequest> ReceiveSpiHostRequest(int control);
// Answers the last request with the started decode's process descriptor, or -1 and the system's
// reason; false when the window is gone.
bool AnswerSpiHostRequest(int control, int processDescriptor, int errorNumber);
