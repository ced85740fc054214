#include "DeflateBlockHeader.h"

#include <array>

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kCodeLengthCodes = 19;
constexpr int kMaxCodeLengthBits = 7;
constexpr int kMaxLiteralCodes = 286;
constexpr int kMaxDistanceCodes = 30;
constexpr int kEndOfBlock = 256;
constexpr int kStoredBlock = 0;
constexpr int kFixedBlock = 1;
constexpr int kDynamicBlock = 2;
constexpr int kByteBits = 8;
// The order in which the code-length code's lengths are sent.
constexpr std::array<uint8_t, kCodeLengthCodes> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};

// Reads bits without consuming the caller's input.
class TBitReader {
public:
    explicit TBitReader(const TDeflateBits& bits) : bits_(bits), buffer_(bits.Buffer), count_(bits.Count) {
        if (count_ < 64) {
            buffer_ &= (uint64_t(1) << count_) - 1;
        }
    }

    // Makes up to 56 bits ready; fewer only where the input ends.
    void Fill() {
        while (count_ <= 64 - kByteBits) {
            if (first_ < bits_.FirstSize) {
                buffer_ |= uint64_t(bits_.First[first_++]) << count_;
            } else if (second_ < bits_.SecondSize) {
                buffer_ |= uint64_t(bits_.Second[second_++]) << count_;
            } else {
                return;
            }
            count_ += kByteBits;
        }
    }

    int Ready() const { return count_; }
    // The next count bits (at most 32) of the ready ones, not taken.
    uint32_t Peek(int count) const { return uint32_t(buffer_ & ((uint64_t(1) << count) - 1)); }
    void Drop(int count) {
        buffer_ >>= count;
        count_ -= count;
        taken_ += count;
    }

    // False when the input ends first.
    bool Take(int count, uint32_t& value) {
        if (count_ < count) {
            Fill();
            if (count_ < count) {
                return false;
            }
        }
        value = Peek(count);
        Drop(count);
        return true;
    }

    int Taken() const { return taken_; }

private:
    const TDeflateBits& bits_;
    uint64_t buffer_;
    int count_;
    size_t first_ = 0;
    size_t second_ = 0;
    int taken_ = 0;
};

enum class TShape { Empty, Complete, Incomplete, Oversubscribed };

// The shape of a code with these counts of codes of each length (index 0 unused), and its longest
// length.
TShape ShapeOf(const std::array<int, kMaxCodeBits + 1>& counts, int& longest) {
    longest = 0;
    int left = 1;
    for (int length = 1; length <= kMaxCodeBits; ++length) {
        left = (left << 1) - counts[size_t(length)];
        if (left < 0) {
            return TShape::Oversubscribed;
        }
        if (counts[size_t(length)] != 0) {
            longest = length;
        }
    }
    if (longest == 0) {
        return TShape::Empty;
    }
    return left > 0 ? TShape::Incomplete : TShape::Complete;
}

// zlib takes an incomplete literal/length or distance code only when it is one code of one bit.
bool ZlibTakesCode(const uint8_t* lengths, int count) {
    // Neighbouring symbols count into separate counters: codes hold long runs of one length, and
    // each addition to the same counter would wait for the one before.
    constexpr int kLanes = 4;
    std::array<std::array<int, kMaxCodeBits + 1>, kLanes> laneCounts{};
    for (int symbol = 0; symbol < count; ++symbol) {
        ++laneCounts[size_t(symbol % kLanes)][lengths[symbol]];
    }
    std::array<int, kMaxCodeBits + 1> counts{};
    for (const auto& lane : laneCounts) {
        for (size_t length = 0; length < counts.size(); ++length) {
            counts[length] += lane[length];
        }
    }
    int longest = 0;
    switch (ShapeOf(counts, longest)) {
        case TShape::Complete:
        case TShape::Empty:
            return true;
        case TShape::Incomplete:
            return longest == 1;
        case TShape::Oversubscribed:
            return false;
    }
    return false;
}

// The complete code-length code as a table of every 7-bit input: its symbol and code length.
struct TCodeLengthTable {
    std::array<uint8_t, 1 << kMaxCodeLengthBits> Symbols{};
    std::array<uint8_t, 1 << kMaxCodeLengthBits> Lengths{};

    // False unless the code is complete, as zlib requires of it.
    bool Build(const std::array<uint8_t, kCodeLengthCodes>& lengths) {
        std::array<int, kMaxCodeBits + 1> counts{};
        for (uint8_t length : lengths) {
            ++counts[length];
        }
        int longest = 0;
        if (ShapeOf(counts, longest) != TShape::Complete) {
            return false;
        }
        // Canonical codes, first bit sent first: a code's table entries are those whose low bits
        // hold it bit-reversed.
        std::array<int, kMaxCodeLengthBits + 2> next{};
        for (int length = 1; length <= kMaxCodeLengthBits; ++length) {
            next[size_t(length) + 1] = (next[size_t(length)] + counts[size_t(length)]) << 1;
        }
        for (int symbol = 0; symbol < kCodeLengthCodes; ++symbol) {
            const int length = lengths[size_t(symbol)];
            if (length == 0) {
                continue;
            }
            const int code = next[size_t(length)]++;
            int reversed = 0;
            for (int bit = 0; bit < length; ++bit) {
                reversed |= ((code >> bit) & 1) << (length - 1 - bit);
            }
            for (int entry = reversed; entry < (1 << kMaxCodeLengthBits); entry += 1 << length) {
                Symbols[size_t(entry)] = uint8_t(symbol);
                Lengths[size_t(entry)] = uint8_t(length);
            }
        }
        return true;
    }
};

TDeflateBlockHeader::TVerdict ReadDynamicTables(TBitReader& reader) {
    using TVerdict = TDeflateBlockHeader::TVerdict;
    uint32_t literalCount = 0;
    uint32_t distanceCount = 0;
    uint32_t codeLengthCount = 0;
    if (!reader.Take(5, literalCount) || !reader.Take(5, distanceCount) || !reader.Take(4, codeLengthCount)) {
        return TVerdict::Incomplete;
    }
    literalCount += 257;
    distanceCount += 1;
    codeLengthCount += 4;
    if (literalCount > kMaxLiteralCodes || distanceCount > kMaxDistanceCodes) {
        return TVerdict::Refused;
    }

    std::array<uint8_t, kCodeLengthCodes> codeLengthLengths{};
    for (uint32_t i = 0; i < codeLengthCount; ++i) {
        uint32_t length = 0;
        if (!reader.Take(3, length)) {
            return TVerdict::Incomplete;
        }
        codeLengthLengths[kCodeLengthOrder[i]] = uint8_t(length);
    }
    // zlib refuses an incomplete or oversubscribed code-length code; an empty one it refuses later,
    // as a literal/length code without an end of block.
    TCodeLengthTable table;
    if (!table.Build(codeLengthLengths)) {
        return TVerdict::Refused;
    }

    // A length code and the most extra bits after it.
    constexpr int kLongestStep = kMaxCodeLengthBits + 7;
    std::array<uint8_t, kMaxLiteralCodes + kMaxDistanceCodes> lengths{};
    const uint32_t total = literalCount + distanceCount;
    uint32_t have = 0;
    while (have < total) {
        if (reader.Ready() < kLongestStep) {
            reader.Fill();
        }
        const uint32_t entry = reader.Peek(kMaxCodeLengthBits);
        const int codeBits = table.Lengths[entry];
        if (codeBits > reader.Ready()) {
            return TVerdict::Incomplete;
        }
        const int symbol = table.Symbols[entry];
        reader.Drop(codeBits);
        if (symbol < 16) {
            lengths[have++] = uint8_t(symbol);
            continue;
        }
        // Repeats: the last length 3 to 6 times (2 extra bits), or zero 3 to 10 times (3) or 11 to
        // 138 times (7).
        const int extraBits = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
        const uint32_t base = symbol == 18 ? 11 : 3;
        if (extraBits > reader.Ready()) {
            return TVerdict::Incomplete;
        }
        const uint32_t copies = base + reader.Peek(extraBits);
        reader.Drop(extraBits);
        if (symbol == 16 && have == 0) {
            return TVerdict::Refused;
        }
        if (have + copies > total) {
            return TVerdict::Refused;
        }
        const uint8_t repeated = symbol == 16 ? lengths[have - 1] : 0;
        for (uint32_t i = 0; i < copies; ++i) {
            lengths[have++] = repeated;
        }
    }
    if (lengths[kEndOfBlock] == 0) {
        return TVerdict::Refused;
    }
    const bool taken = ZlibTakesCode(lengths.data(), int(literalCount)) &&
                       ZlibTakesCode(lengths.data() + literalCount, int(distanceCount));
    return taken ? TVerdict::Accepted : TVerdict::Refused;
}

}  // namespace

TDeflateBlockHeader ReadDeflateBlockHeader(const TDeflateBits& bits) {
    TBitReader reader(bits);
    TDeflateBlockHeader header;
    uint32_t final = 0;
    uint32_t type = 0;
    if (!reader.Take(1, final) || !reader.Take(2, type)) {
        return header;
    }
    header.Final = final != 0;
    switch (type) {
        case kStoredBlock:
        case kFixedBlock:
            // Their lengths and codes are checked while they are decoded, alike by every inflater.
            header.Verdict = TDeflateBlockHeader::TVerdict::Accepted;
            break;
        case kDynamicBlock:
            header.Dynamic = true;
            header.Verdict = ReadDynamicTables(reader);
            header.Bits = reader.Taken();
            break;
        default:
            header.Verdict = TDeflateBlockHeader::TVerdict::Refused;
            break;
    }
    return header;
}
