#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Where size bytes at data lie in the pixel file (their offset, at a page boundary), when they lie
// there; the host program's allocator puts large blocks there.
using TPixelFilePlace = std::optional<uint64_t> (*)(const void* data, size_t size);

// The work of the plug-in host program: decodes fileName through the plug-ins of folder as TSpiload
// does, telling every plug-in call on the report descriptor and handing the picture over as
// SpiHostProtocol.h describes. Pixels that the plug-in wrote into the pixel file (place tells) are
// handed over where they are; any others are copied behind the file's end in one pass, rows that
// come bottom-up top row first (the header then says so), so that the receiver needs no pass of its
// own to turn them; when the file cannot take them, the last record says why (HostFailure). Returns
// the program's exit code: 0 once the last record is written, whether a picture came or not.
int ServeSpiHost(const std::string& folder, const std::string& fileName, int reportDescriptor,
                 int pixelDescriptor, TPixelFilePlace place);

// The other work of the host program: lists the kinds of file the plug-ins of folder name
// (PluginFilters) as Kind records on the report descriptor, then KindsEnd. Returns the exit code.
int ServeSpiKinds(const std::string& folder, int reportDescriptor);
