/*
 * Writes and reads length-prefixed binary properties. Writing gathers the property's bytes in a
 * memory stream first so that their count is known, then writes a 4-byte little-endian count
 * before them. Reading checks that count against the bytes left before it allocates anything.
 */
#include "ComponentStream.h"

#include <cstdint>

#include "Exception.h"
#include "MemoryStream.h"

namespace {

constexpr int kCountSize = 4;

}  // namespace

void WriteBinaryProperty(TStream& stream, const std::function<void(TStream&)>& writeData) {
    TMemoryStream block;
    writeData(block);
    if (block.Size() > int64_t(UINT32_MAX))
        throw EStreamError("Component stream: property too large to store");
    // Example: a 300-byte block gives the count bytes 0x2C, 0x01, 0, 0.
    const uint32_t count = uint32_t(block.Size());
    const uint8_t countBytes[kCountSize] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16),
                                            uint8_t(count >> 24)};
    stream.WriteBuffer(countBytes, kCountSize);
    stream.WriteBuffer(block.Memory(), block.Size());
}

void ReadBinaryProperty(TStream& stream, const std::function<void(TStream&)>& readData) {
    uint8_t countBytes[kCountSize];
    stream.ReadBuffer(countBytes, kCountSize);
    const uint32_t count =
        countBytes[0] | (countBytes[1] << 8) | (countBytes[2] << 16) | (uint32_t(countBytes[3]) << 24);
    if (count > stream.Size() - stream.Position()) {
        throw EStreamError("Component stream: property runs past the end of the stream");
    }
    if (count == 0) return;
    TMemoryStream block;
    block.SetSize(count);
    stream.ReadBuffer(block.Memory(), count);
    // Rewound so that readData starts at the property's first byte.
    block.SetPosition(0);
    readData(block);
}
