// The fast inflater against zlib alone: streams of many kinds of blocks decode alike, and blocks
// whose Huffman tables zlib refuses give zlib's result, however they are cut into pieces.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "DeflateBlockHeader.h"
#include "FastInflate.h"
#include "Gldzlib.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Lengths = std::map<int, int>;

// Packs bits as deflate does: values from their low bit, Huffman codes from their high bit.
struct BitWriter {
    Bytes bytes;
    uint32_t pending = 0;
    int count = 0;

    void Put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            pending |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                bytes.push_back(uint8_t(pending));
                pending = 0;
                count = 0;
            }
        }
    }
    void PutCode(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) {
            Put((code >> i) & 1u, 1);
        }
    }
    Bytes Finish() {
        if (count > 0) {
            bytes.push_back(uint8_t(pending));
        }
        return bytes;
    }
};

// Canonical codes of the symbols that have lengths.
std::map<int, uint32_t> CanonicalCodes(const Lengths& lengths) {
    std::map<int, uint32_t> codes;
    uint32_t code = 0;
    for (int length = 1; length <= 15; ++length) {
        for (const auto& [symbol, symbolLength] : lengths) {
            if (symbolLength == length) {
                codes[symbol] = code++;
            }
        }
        code <<= 1;
    }
    return codes;
}

constexpr int kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A symbol of a block's data: a literal/length code, or a distance code, or raw bits.
struct Symbol {
    enum Kind { Literal, Distance, Raw } kind;
    int value;
    int bits = 0;
};

// A dynamic block whose code lengths are sent one by one through the given code-length code.
void PutDynamicBlock(BitWriter& out, bool final, const Lengths& codeLengthCode, const Lengths& literals,
                     int literalCount, const Lengths& distances, int distanceCount,
                     const std::vector<Symbol>& data) {
    out.Put(final ? 1 : 0, 1);
    out.Put(2, 2);
    out.Put(uint32_t(literalCount - 257), 5);
    out.Put(uint32_t(distanceCount - 1), 5);
    out.Put(19 - 4, 4);
    for (int symbol : kCodeLengthOrder) {
        const auto found = codeLengthCode.find(symbol);
        out.Put(found == codeLengthCode.end() ? 0 : uint32_t(found->second), 3);
    }
    const auto lengthCodes = CanonicalCodes(codeLengthCode);
    auto putLengths = [&](const Lengths& lengths, int count) {
        for (int symbol = 0; symbol < count; ++symbol) {
            const auto found = lengths.find(symbol);
            const int length = found == lengths.end() ? 0 : found->second;
            out.PutCode(lengthCodes.at(length), codeLengthCode.at(length));
        }
    };
    putLengths(literals, literalCount);
    putLengths(distances, distanceCount);
    const auto literalCodes = CanonicalCodes(literals);
    const auto distanceCodes = CanonicalCodes(distances);
    for (const Symbol& symbol : data) {
        switch (symbol.kind) {
            case Symbol::Literal:
                out.PutCode(literalCodes.at(symbol.value), literals.at(symbol.value));
                break;
            case Symbol::Distance:
                out.PutCode(distanceCodes.at(symbol.value), distances.at(symbol.value));
                break;
            case Symbol::Raw:
                out.Put(uint32_t(symbol.value), symbol.bits);
                break;
        }
    }
}

// A fixed-code block of literal bytes below 144 and its end.
void PutFixedBlock(BitWriter& out, bool final, const std::string& text) {
    out.Put(final ? 1 : 0, 1);
    out.Put(1, 2);
    for (char c : text) {
        out.PutCode(0x30 + uint32_t(uint8_t(c)), 8);
    }
    out.PutCode(0, 7);
}

Bytes ZlibWrapped(const Bytes& deflate) {
    Bytes stream(deflate.size() + 6, 0);  // the Adler-32 at the end is not checked
    stream[0] = 0x78;
    stream[1] = 0x9C;
    std::copy(deflate.begin(), deflate.end(), stream.begin() + 2);
    return stream;
}

struct PieceSource {
    const Bytes* data;
    size_t piece;
    size_t offset = 0;

    int32_t operator()(TGLDZLIBInfo& info) {
        if (offset >= data->size()) {
            return -1;
        }
        const size_t count = std::min({piece, data->size() - offset, size_t(info.BufferSize)});
        std::memcpy(info.Buffer.get(), data->data() + offset, count);
        offset += count;
        ZLIBSetInput(info, int(count));
        return 0;
    }
};

struct Decoded {
    Bytes out;
    int failure = 0;
    int restarts = 0;
};

// Decodes up to total bytes in reads of readSize, as the reader's rows do; a failure of the fast
// inflater decodes the stream again from its start through zlib.
Decoded Decode(const Bytes& stream, size_t piece, int readSize, int total, bool fast) {
    PieceSource source{&stream, piece};
    TGLDZLIBInfo info;
    info.CallBack = std::ref(source);
    info.FastInflate = fast;
    EXPECT_EQ(ZLIBDecodeInit(info), 0);
    Decoded result;
    Bytes block(size_t(readSize), 0);
    while (int(result.out.size()) < total) {
        const int count = std::min(readSize, total - int(result.out.size()));
        const int status = ZLIBDecodeAhead(info, block.data(), count);
        if (status < 0 && ZLIBDecodeFastFailed(info)) {
            ZLIBDecodeRestartWithZlib(info);
            source.offset = 0;
            result.out.clear();
            ++result.restarts;
            continue;
        }
        if (status < 0) {
            result.failure = status;
            break;
        }
        result.out.insert(result.out.end(), block.begin(), block.begin() + count);
    }
    ZLIBDecodeFinish(info);
    return result;
}

void ExpectSameAsZlib(const Bytes& stream, int total, bool fastRestarts) {
    for (size_t piece : {size_t(1), size_t(3), size_t(64), size_t(1) << 20}) {
        for (int readSize : {1, 7, 100, 600, 1 << 17}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece) + ", reads of " + std::to_string(readSize));
            const Decoded zlib = Decode(stream, piece, readSize, total, false);
            const Decoded fast = Decode(stream, piece, readSize, total, true);
            EXPECT_EQ(fast.out, zlib.out);
            EXPECT_EQ(fast.failure, zlib.failure);
            EXPECT_EQ(fast.restarts, fastRestarts && TFastInflate::Built() ? 1 : 0);
        }
    }
}

const Lengths kLengthsZeroToThree = {{0, 2}, {1, 2}, {2, 2}, {3, 2}};
const std::vector<Symbol> kAbab = {{Symbol::Literal, 'A'},
                                   {Symbol::Literal, 'B'},
                                   {Symbol::Literal, 'A'},
                                   {Symbol::Literal, 'B'},
                                   {Symbol::Literal, 256}};

// Hand-made second blocks behind a sound first one, so that zlib's partial output matters too.
TEST(FastInflate, BlocksWithTablesZlibRefusesGiveZlibsResult) {
    struct Case {
        const char* name;
        Lengths codeLengthCode;
        Lengths literals;
        Lengths distances;
        int distanceCount;
        std::vector<Symbol> data;
        bool zlibRefuses;
    };
    const Case cases[] = {
        {"incomplete literal/length code",
         kLengthsZeroToThree,
         {{'A', 2}, {'B', 2}, {256, 2}},
         {{0, 1}},
         1,
         kAbab,
         true},
        {"oversubscribed literal/length code",
         kLengthsZeroToThree,
         {{'A', 1}, {'B', 1}, {256, 1}},
         {{0, 1}},
         1,
         {{Symbol::Literal, 'A'}, {Symbol::Literal, 256}},
         true},
        {"incomplete distance code",
         kLengthsZeroToThree,
         {{'A', 1}, {'B', 2}, {256, 2}},
         {{0, 2}, {1, 2}},
         2,
         kAbab,
         true},
        {"incomplete code-length code",
         {{0, 2}, {1, 2}, {2, 2}},
         {{'A', 1}, {'B', 2}, {256, 2}},
         {{0, 1}},
         1,
         kAbab,
         true},
        {"one distance code of one bit",
         kLengthsZeroToThree,
         {{'A', 1}, {'B', 2}, {256, 2}},
         {{0, 1}},
         1,
         kAbab,
         false},
        {"no distance code", kLengthsZeroToThree, {{'A', 1}, {'B', 2}, {256, 2}}, {}, 1, kAbab, false},
        // Length 3 from a distance code that the one-bit table lacks: refused while decoding.
        {"missing distance code used",
         kLengthsZeroToThree,
         {{'A', 1}, {257, 2}, {256, 2}},
         {{0, 1}},
         1,
         {{Symbol::Literal, 'A'}, {Symbol::Literal, 257}, {Symbol::Raw, 1, 1}, {Symbol::Literal, 256}},
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BitWriter out;
        PutFixedBlock(out, false, "sound data first");
        PutDynamicBlock(out, true, k.codeLengthCode, k.literals, 257, k.distances, k.distanceCount, k.data);
        const Bytes stream = ZlibWrapped(out.Finish());
        ExpectSameAsZlib(stream, 20, k.zlibRefuses);
    }
}

// Input of many blocks of every type, their headers at any bit, with matches reaching back across
// block ends as far as the window allows.
TEST(FastInflate, StreamsOfManyBlocksDecodeAlike) {
    std::mt19937 random(41);
    Bytes raw;
    while (raw.size() < 600000) {
        const size_t back = std::min(raw.size(), size_t(random() % 32768 + 1));
        if (back > 0 && random() % 97 == 0) {
            // A long run: blocks whose output is much longer than the window.
            const size_t start = raw.size() - std::min(back, size_t(40));
            const size_t length = random() % 60000 + 40000;
            for (size_t i = 0; i < length; ++i) {
                raw.push_back(raw[start + i]);
            }
        } else if (back > 0 && random() % 3 != 0) {
            const size_t start = raw.size() - back;
            const size_t length = random() % 300 + 3;
            for (size_t i = 0; i < length; ++i) {
                raw.push_back(raw[start + i]);
            }
        } else {
            for (int i = 0; i < 200; ++i) {
                raw.push_back(uint8_t(random() % 16));
            }
        }
    }
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, 6), Z_OK);
    Bytes compressed(compressBound(uLong(raw.size())) + 4096);
    stream.next_out = compressed.data();
    stream.avail_out = uInt(compressed.size());
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE, Z_FILTERED};
    size_t at = 0;
    for (int step = 0; at < raw.size(); ++step) {
        // Mostly short blocks, some longer than the window, so that a block ends both inside and
        // beyond the first 32 KiB that one call of the inflater delivers.
        const size_t longest = step % 5 == 4 ? 120000 : 9000;
        const size_t length = std::min(raw.size() - at, size_t(random() % longest + 1));
        stream.next_in = raw.data() + at;
        stream.avail_in = uInt(length);
        const int flush = step % 7 == 0 ? Z_SYNC_FLUSH : Z_BLOCK;
        ASSERT_EQ(deflate(&stream, flush), Z_OK);
        at += length;
        const int level = step % 11 == 0 ? 0 : 6;
        ASSERT_EQ(deflateParams(&stream, level, strategies[size_t(step) % std::size(strategies)]), Z_OK);
    }
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);

    const Decoded zlib = Decode(compressed, 1 << 20, 1 << 16, int(raw.size()), false);
    ASSERT_EQ(zlib.out, raw);
    for (size_t piece : {size_t(1), size_t(777), size_t(1) << 20}) {
        for (int readSize : {1000, 1 << 17}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece) + ", reads of " + std::to_string(readSize));
            const Decoded fast = Decode(compressed, piece, readSize, int(raw.size()), true);
            EXPECT_EQ(fast.failure, 0);
            EXPECT_EQ(fast.restarts, 0);
            EXPECT_TRUE(fast.out == raw);
        }
    }
}

}  // namespace
