#pragma once

#include <cstddef>
#include <cstdint>

// The header of one deflate block, judged by zlib's rules for its Huffman tables: zlib refuses
// incomplete tables (but for a single code of one bit in the literal/length or distance table, and
// an empty distance table) and oversubscribed ones, where faster inflaters may take them.
struct TDeflateBlockHeader {
    enum class TVerdict : uint8_t {
        // The bits given end inside the header.
        Incomplete,
        // zlib refuses the block at its header.
        Refused,
        Accepted
    };
    TVerdict Verdict = TVerdict::Incomplete;
    // The block is the stream's last.
    bool Final = false;
    // Its codes are sent in its header.
    bool Dynamic = false;
    // Bits of a dynamic block's header, counted from the first bit given.
    int Bits = 0;
};

// The bits of a block header: first the low count bits of a bit buffer, then whole bytes from two
// pieces of input, each bit taken from the low end first as deflate packs them.
struct TDeflateBits {
    uint64_t Buffer = 0;
    int Count = 0;
    const uint8_t* First = nullptr;
    size_t FirstSize = 0;
    const uint8_t* Second = nullptr;
    size_t SecondSize = 0;
};

TDeflateBlockHeader ReadDeflateBlockHeader(const TDeflateBits& bits);
