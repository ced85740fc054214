#include "DeflateBlockHeader.h"

#include <array>

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kCodeLengthCodes = 19;
constexpr int kMaxLiteralCodes = 286;
constexpr int kMaxDistanceCodes = 30;
constexpr int kEndOfBlock = 256;
constexpr int kStoredBlock = 0;
constexpr int kFixedBlock = 1;
constexpr int kDynamicBlock = 2;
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

    // False when the input ends first.
    bool Take(int count, uint32_t& value) {
        while (count_ < count) {
            if (!Refill()) {
                return false;
            }
        }
        value = uint32_t(buffer_ & ((uint64_t(1) << count) - 1));
        buffer_ >>= count;
        count_ -= count;
        taken_ += count;
        return true;
    }

    int Taken() const { return taken_; }

private:
    bool Refill() {
        uint8_t byte = 0;
        if (first_ < bits_.FirstSize) {
            byte = bits_.First[first_++];
        } else if (second_ < bits_.SecondSize) {
            byte = bits_.Second[second_++];
        } else {
            return false;
        }
        buffer_ |= uint64_t(byte) << count_;
        count_ += 8;
        return true;
    }

    const TDeflateBits& bits_;
    uint64_t buffer_;
    int count_;
    size_t first_ = 0;
    size_t second_ = 0;
    int taken_ = 0;
};

// A canonical Huffman code from its code lengths, decoded a bit at a time.
class THuffman {
public:
    enum class TShape { Empty, Complete, Incomplete, Oversubscribed };

    THuffman(const uint8_t* lengths, int count) {
        for (int symbol = 0; symbol < count; ++symbol) {
            ++counts_[lengths[symbol]];
        }
        std::array<int, kMaxCodeBits + 2> offsets{};
        for (int length = 1; length <= kMaxCodeBits; ++length) {
            offsets[size_t(length) + 1] = offsets[size_t(length)] + counts_[size_t(length)];
        }
        for (int symbol = 0; symbol < count; ++symbol) {
            if (lengths[symbol] != 0) {
                symbols_[size_t(offsets[lengths[symbol]]++)] = uint16_t(symbol);
            }
        }
    }

    TShape Shape() const {
        if (LongestLength() == 0) {
            return TShape::Empty;
        }
        int left = 1;
        for (int length = 1; length <= kMaxCodeBits; ++length) {
            left = (left << 1) - counts_[size_t(length)];
            if (left < 0) {
                return TShape::Oversubscribed;
            }
        }
        return left > 0 ? TShape::Incomplete : TShape::Complete;
    }

    int LongestLength() const {
        for (int length = kMaxCodeBits; length > 0; --length) {
            if (counts_[size_t(length)] != 0) {
                return length;
            }
        }
        return 0;
    }

    // The next symbol; false when the input ends first or the code is missing.
    bool Decode(TBitReader& reader, int& symbol) const {
        int code = 0;
        int first = 0;
        int index = 0;
        for (int length = 1; length <= kMaxCodeBits; ++length) {
            uint32_t bit = 0;
            if (!reader.Take(1, bit)) {
                return false;
            }
            code |= int(bit);
            const int count = counts_[size_t(length)];
            if (code - first < count) {
                symbol = symbols_[size_t(index + code - first)];
                return true;
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return false;
    }

private:
    std::array<int, kMaxCodeBits + 1> counts_{};
    std::array<uint16_t, kMaxLiteralCodes + kMaxDistanceCodes> symbols_{};
};

// zlib takes an incomplete literal/length or distance code only when it is one code of one bit.
bool ZlibTakesTable(const THuffman& table) {
    switch (table.Shape()) {
        case THuffman::TShape::Complete:
        case THuffman::TShape::Empty:
            return true;
        case THuffman::TShape::Incomplete:
            return table.LongestLength() == 1;
        case THuffman::TShape::Oversubscribed:
            return false;
    }
    return false;
}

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
    const THuffman codeLengthCode(codeLengthLengths.data(), kCodeLengthCodes);
    // An empty code-length code is refused later, as a literal/length code without an end of block.
    const THuffman::TShape shape = codeLengthCode.Shape();
    if (shape == THuffman::TShape::Incomplete || shape == THuffman::TShape::Oversubscribed ||
        shape == THuffman::TShape::Empty) {
        return TVerdict::Refused;
    }

    std::array<uint8_t, kMaxLiteralCodes + kMaxDistanceCodes> lengths{};
    const uint32_t total = literalCount + distanceCount;
    uint32_t have = 0;
    while (have < total) {
        int symbol = 0;
        if (!codeLengthCode.Decode(reader, symbol)) {
            return TVerdict::Incomplete;
        }
        if (symbol < 16) {
            lengths[have++] = uint8_t(symbol);
            continue;
        }
        uint8_t repeated = 0;
        uint32_t extra = 0;
        uint32_t copies = 0;
        if (symbol == 16) {
            if (have == 0) {
                return TVerdict::Refused;
            }
            repeated = lengths[have - 1];
            if (!reader.Take(2, extra)) {
                return TVerdict::Incomplete;
            }
            copies = 3 + extra;
        } else if (symbol == 17) {
            if (!reader.Take(3, extra)) {
                return TVerdict::Incomplete;
            }
            copies = 3 + extra;
        } else {
            if (!reader.Take(7, extra)) {
                return TVerdict::Incomplete;
            }
            copies = 11 + extra;
        }
        if (have + copies > total) {
            return TVerdict::Refused;
        }
        for (uint32_t i = 0; i < copies; ++i) {
            lengths[have++] = repeated;
        }
    }
    if (lengths[kEndOfBlock] == 0) {
        return TVerdict::Refused;
    }
    const THuffman literals(lengths.data(), int(literalCount));
    const THuffman distances(lengths.data() + literalCount, int(distanceCount));
    return ZlibTakesTable(literals) && ZlibTakesTable(distances) ? TVerdict::Accepted : TVerdict::Refused;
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
