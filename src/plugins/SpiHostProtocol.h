#pragma once

#include <cstdint>

// What the plug-in host program (tessard-spi-host) and the program that starts it agree on. To decode,
// the host is started with two arguments, the plug-in folder and the picture file, and two
// descriptors: it writes records to the report pipe and the picture's pixel rows into the pixel file
// (a memory file the starter made). To list the kinds of file the plug-ins name, it is started with
// kKindsOption and the plug-in folder, and the report pipe alone. A record is a TRecordHead and length
// bytes of payload.
//
// Started with kServeOption and a control socket, the host is a server kept for later decodes: for
// each request on the socket (SpiHostRequest.h) it starts the decode in a copy of itself, which then
// works as above with the report pipe and pixel file the request brought, and answers with that copy's
// process descriptor. A decode so pays for no program start; each still has a process of its own.
namespace spi_host {

constexpr const char* kKindsOption = "--kinds";
constexpr const char* kServeOption = "--serve";

constexpr int kControlDescriptor = 3;

constexpr int kReportDescriptor = 3;
constexpr int kPixelDescriptor = 4;
// No record is longer: a path, or a header with its colour table, is far shorter.
constexpr uint32_t kMaxPayload = 64 * 1024;

enum class TRecordKind : uint32_t {
    // Payload: TCallRecord, then the plug-in file's path. Sent before every plug-in call.
    Call = 1,
    // Payload: TPictureRecord, then the header block (header, masks, colour table). The last record.
    Picture = 2,
    // Payload: TNoPictureRecord, then the chosen plug-in's path (none when none accepted the file).
    // The last record.
    NoPicture = 3,
    // Payload: the patterns, a zero byte, the description. One per kind of file the plug-ins name,
    // when the host was started to list them (SpiHostServer.h).
    Kind = 4,
    // No payload. The last record of a listing.
    KindsEnd = 5,
    // Payload: THostFailureRecord. The host could not hand over the picture the plug-in gave, for a
    // cause of its own (the pixel file cannot grow, say). The last record.
    HostFailure = 6,
};

struct TRecordHead {
    uint32_t kind;
    uint32_t length;
};

struct TCallRecord {
    uint32_t call;  // TSpiCall
};

struct TPictureRecord {
    int32_t width;  // as the plug-in's picture information named it
    int32_t height;
    uint64_t pixelOffset;  // where the pixel rows start in the pixel file, at a page boundary
    uint64_t pixelBytes;
};

struct TNoPictureRecord {
    uint32_t refusal;  // TSpiRefusal
};

struct THostFailureRecord {
    uint32_t errorNumber;  // the system's reason, an errno value
};

}  // namespace spi_host
