#pragma once

#include <array>
#include <cstdint>

// The 8 bytes every PNG file starts with.
inline constexpr std::array<uint8_t, 8> kPngSignature{137, 80, 78, 71, 13, 10, 26, 10};

// A PNG chunk type as the big-endian 32-bit value of its four letters.
constexpr uint32_t ChunkName(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

// The chunks the reader and the writer handle.
inline constexpr uint32_t kChunkIHDR = ChunkName("IHDR");
inline constexpr uint32_t kChunkPLTE = ChunkName("PLTE");
inline constexpr uint32_t kChunkIDAT = ChunkName("IDAT");
inline constexpr uint32_t kChunkIEND = ChunkName("IEND");
inline constexpr uint32_t kChunkbKGD = ChunkName("bKGD");
inline constexpr uint32_t kChunkcHRM = ChunkName("cHRM");
inline constexpr uint32_t kChunkgAMA = ChunkName("gAMA");
inline constexpr uint32_t kChunkgIFg = ChunkName("gIFg");
inline constexpr uint32_t kChunkpHYs = ChunkName("pHYs");
inline constexpr uint32_t kChunksBIT = ChunkName("sBIT");
inline constexpr uint32_t kChunktEXt = ChunkName("tEXt");
inline constexpr uint32_t kChunktIME = ChunkName("tIME");
inline constexpr uint32_t kChunktRNS = ChunkName("tRNS");
inline constexpr uint32_t kChunktpNg = ChunkName("tpNg");
// The tag the private chunk tpNg starts with.
inline constexpr uint32_t kPrivateChunkTag = ChunkName("RAV3");
