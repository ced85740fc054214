#pragma once

#include <string>

// The work of the plug-in host program: decodes fileName through the plug-ins of folder as TSpiload
// does, telling every plug-in call on the report descriptor and handing the picture over as
// SpiHostProtocol.h describes. Rows that come bottom-up are written top row first (the header says
// so), so that the receiver needs no pass of its own to turn them. Returns the program's exit code:
// 0 once the last record is written, whether a picture came or not.
int ServeSpiHost(const std::string& folder, const std::string& fileName, int reportDescriptor,
                 int pixelDescriptor);
