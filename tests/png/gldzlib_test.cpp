/*
 * Checks the PNG row filters, the line score and the zlib bridge against plain references written
 * here. Reference Sub, Up, Average and Paeth filters and a histogram score are recomputed byte by
 * byte and compared with UnfilterRow, FilterRow, Paeth and ScoreLine. Decoding tests deflate a
 * stream of filtered rows, hand it to png_read_line in pieces through PieceSource, and restart
 * through zlib in DecodeRows when the fast inflater fails. Encoding tests collect the bridge's
 * output buffers in ChunkSink and inflate them back with zlib, and png_write_line's filter choice
 * is matched against RefAdaptiveLine.
 */
#include "Gldzlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "FastInflate.h"
#include "PngFilters.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- Plain reference filters, straight from the definitions, byte by byte. ----

int RefPaeth(int a, int b, int c) {
    // p is the linear estimate from left, above and upper left; e.g. a=10, b=20, c=10 gives p=20,
    // pa=10, pb=0, pc=10, so b is returned.
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    // Using <= makes a tie go to a first, and the next line sends a tie between b and c to b.
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

// a is the byte bpp positions to the left, b the byte above and c the byte above-left; positions
// before the first pixel count as 0. Average truncates, so a=3, b=4 predicts 3, and filter 0 or
// any unknown type predicts 0.
int RefPredict(int filter, const Bytes& row, const Bytes& prior, size_t i, int bpp) {
    const int a = i >= size_t(bpp) ? row[i - bpp] : 0;
    const int b = prior[i];
    const int c = i >= size_t(bpp) ? prior[i - bpp] : 0;
    switch (filter) {
        case 1:
            return a;
        case 2:
            return b;
        case 3:
            return (a + b) / 2;
        case 4:
            return RefPaeth(a, b, c);
        default:
            return 0;
    }
}

// Unfilters in place; the predictor uses the already unfiltered bytes to the left.
void RefUnfilter(int filter, Bytes& row, const Bytes& prior, int bpp) {
    for (size_t i = 0; i < row.size(); ++i) {
        // Because i runs upward and each byte is stored before the next index, row[i - bpp]
        // already holds the restored value; the uint8_t cast wraps the sum modulo 256.
        row[i] = uint8_t(row[i] + RefPredict(filter, row, prior, i, bpp));
    }
}

// Writes into a separate buffer so every prediction reads raw bytes, making this the inverse of
// RefUnfilter; the subtraction wraps modulo 256.
Bytes RefFilter(int filter, const Bytes& raw, const Bytes& prior, int bpp) {
    Bytes out(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        out[i] = uint8_t(raw[i] - RefPredict(filter, raw, prior, i, bpp));
    }
    return out;
}

// Keeps the low byte of each mt19937 draw; the fixed seeds in the tests make the data repeatable.
Bytes RandomBytes(std::mt19937& random, size_t count) {
    Bytes bytes(count);
    for (uint8_t& b : bytes) {
        b = uint8_t(random());
    }
    return bytes;
}

// Reference of the adaptive score: decisive (-1) or the truncated score.
int64_t RefScore(const Bytes& line, int bitsPerPixel) {
    // Counts occurrences of each byte value; callers pass lines built by WithType, so the type
    // byte is counted too.
    std::map<int, int> counts;
    for (uint8_t b : line) {
        ++counts[b];
    }
    std::vector<int> sorted;
    for (const auto& [value, count] : counts) {
        sorted.push_back(count);
    }
    // Sorting through reverse iterators orders the counts from largest to smallest.
    std::sort(sorted.rbegin(), sorted.rend());
    // Pads to at least three counts with zeros so sorted[1] and sorted[2] can be read.
    sorted.resize(std::max<size_t>(sorted.size(), 3), 0);
    const double length = double(line.size());
    const double n = double(counts.size());
    // The distinct-count test runs first, so an empty line returns -1 before any division by its
    // size. The percentage is integer, so 89.9 % truncates to 89 and is not decisive.
    if (counts.size() <= 8 || sorted[0] * 100 / int(line.size()) >= 90) {
        return -1;
    }
    if (bitsPerPixel < 8) {
        // Below 8 bits per pixel the distinct-value term is weighted 1500 and only the top two
        // counts add; 20 bytes over 10 values with top counts 5 and 4 give 2000 + 450 = 2450.
        return int64_t((length / 1.5) / n * 1500 + (sorted[0] + sorted[1]) / length * 1000);
    }
    // Fewer distinct values and a more concentrated top three raise the score; 20 bytes over 10
    // values with top counts 5, 4, 3 give 1333.3 + 600, truncated to 1933.
    return int64_t((length / 1.5) / n * 1000 + (sorted[0] + sorted[1] + sorted[2]) / length * 1000);
}

// Builds a line one byte longer than the data, the filter type in front.
Bytes WithType(int type, const Bytes& data) {
    Bytes line(data.size() + 1);
    line[0] = uint8_t(type);
    std::copy(data.begin(), data.end(), line.begin() + 1);
    return line;
}

// The line the adaptive choice must produce, by the reference score.
Bytes RefAdaptiveLine(const Bytes& raw, const Bytes& prior, int bpp, int bitsPerPixel, int sourceBitCount) {
    // Filter 0 is the starting candidate; it wins outright when its score is decisive or the
    // source has 4 bits.
    Bytes chosen = WithType(0, raw);
    int64_t best = RefScore(chosen, bitsPerPixel);
    if (best < 0 || sourceBitCount == 4) {
        return chosen;
    }
    // For 1- and 8-bit sources the unfiltered score is doubled, so another filter must beat twice
    // its score to be chosen.
    if (sourceBitCount == 1 || sourceBitCount == 8) {
        best *= 2;
    }
    // Filters are tried in order 1 to 4 and the first decisive candidate is returned at once,
    // ahead of any later filter.
    for (int filter = 1; filter <= 4; ++filter) {
        Bytes candidate = WithType(filter, RefFilter(filter, raw, prior, bpp));
        const int64_t score = RefScore(candidate, bitsPerPixel);
        if (score < 0) {
            return candidate;
        }
        // Strictly greater, so on an equal score the earlier filter keeps the row.
        if (score > best) {
            best = score;
            chosen = candidate;
        }
    }
    return chosen;
}

// compressBound gives the worst-case size; compress2 writes the real length back into size, which
// trims the buffer.
Bytes Deflate(const Bytes& data, int level = Z_DEFAULT_COMPRESSION) {
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), uLong(data.size()), level), Z_OK);
    out.resize(size);
    return out;
}

// The output size must be known in advance; both the status and the exact byte count are checked.
Bytes Inflate(const Bytes& data, size_t expected) {
    Bytes out(expected);
    uLongf size = uLongf(expected);
    EXPECT_EQ(uncompress(out.data(), &size, data.data(), uLong(data.size())), Z_OK);
    EXPECT_EQ(size, expected);
    return out;
}

// ---- Unfiltering and filtering against the reference ----

TEST(PngFilters, UnfilterMatchesReferenceForEveryFilterAndPixelSize) {
    // Each combination filters random rows, unfilters them with the reference and with
    // UnfilterRow, and requires identical bytes.
    std::mt19937 random(7);
    // Lengths include rows shorter than one pixel and rows that are not whole pixels.
    const int lengths[] = {1, 2, 3, 5, 8, 17, 64, 257};
    // Bytes of 0 and 1 only make the Paeth distances tie on most pixels.
    for (const uint8_t valueMask : {uint8_t(0xFF), uint8_t(0x01)}) {
        const auto randomBytes = [&](int length) {
            Bytes bytes = RandomBytes(random, size_t(length));
            for (uint8_t& b : bytes) {
                b &= valueMask;
            }
            return bytes;
        };
        for (int bpp = 1; bpp <= 8; ++bpp) {
            for (int filter = 0; filter <= 4; ++filter) {
                for (int length : lengths) {
                    const Bytes prior = randomBytes(length);
                    const Bytes filtered = randomBytes(length);
                    Bytes expected = filtered;
                    RefUnfilter(filter, expected, prior, bpp);
                    Bytes actual = filtered;
                    // UnfilterRow must report success for every type from 0 to 4.
                    ASSERT_TRUE(UnfilterRow(filter, actual.data(), prior.data(), length, bpp));
                    ASSERT_EQ(actual, expected) << "filter " << filter << " bpp " << bpp << " length "
                                                << length << " mask " << int(valueMask);
                }
            }
        }
    }
}

TEST(PngFilters, FilterIsUndoneByReferenceUnfilter) {
    std::mt19937 random(11);
    for (int bpp = 1; bpp <= 8; ++bpp) {
        for (int filter = 0; filter <= 4; ++filter) {
            // The length is a whole number of pixels, 37 per row.
            const int length = bpp * 37;
            const Bytes prior = RandomBytes(random, size_t(length));
            const Bytes raw = RandomBytes(random, size_t(length));
            Bytes out(size_t(length) + 1);
            // FilterRow writes the type byte and then the filtered bytes into out, hence the extra
            // byte.
            FilterRow(TPNGRowFilter(filter), raw.data(), prior.data(), length, bpp, out.data());
            ASSERT_EQ(out[0], filter);
            Bytes data(out.begin() + 1, out.end());
            EXPECT_EQ(data, RefFilter(filter, raw, prior, bpp)) << "filter " << filter << " bpp " << bpp;
        }
    }
}

TEST(PngFilters, UnknownFilterTypeFails) {
    Bytes row(8), prior(8);
    // Types above 4 must be rejected rather than treated as None.
    for (int filter : {5, 6, 255}) {
        EXPECT_FALSE(UnfilterRow(filter, row.data(), prior.data(), 8, 1)) << filter;
    }
}

TEST(PngFilters, PaethPicksByDistanceWithTiesToAThenB) {
    struct Case {
        uint8_t a, b, c, expected;
    };
    const Case cases[] = {
        {10, 20, 10, 20},    // p = 20: b exact
        {20, 10, 10, 20},    // p = 20: a exact
        {10, 10, 10, 10},    // all equal: a
        {0, 0, 255, 0},      // p < 0: pa = pb, a wins
        {255, 255, 0, 255},  // p > 255
        {100, 50, 75, 75},   // p = 75: c exact
        {50, 100, 75, 75},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Paeth(k.a, k.b, k.c), k.expected) << int(k.a) << "," << int(k.b) << "," << int(k.c);
        EXPECT_EQ(Paeth(k.a, k.b, k.c), RefPaeth(k.a, k.b, k.c));
    }
}

// ---- Score ----

TEST(PngFilters, ScoreFollowsTheHistogramFormula) {
    // 20 bytes: counts 5, 4, 3, 2, 1, 1, 1, 1, 1, 1 over 10 values.
    Bytes line;
    const int counts[] = {5, 4, 3, 2, 1, 1, 1, 1, 1, 1};
    for (int value = 0; value < 10; ++value) {
        line.insert(line.end(), size_t(counts[value]), uint8_t(value * 3));
    }
    std::shuffle(line.begin(), line.end(), std::mt19937(3));
    // (20 / 1.5) / 10 x 1000 + 12 / 20 x 1000 = 1933.3
    EXPECT_EQ(ScoreLine(line.data(), int(line.size()), 8, nullptr).Value, 1933);
    // (20 / 1.5) / 10 x 1500 + 9 / 20 x 1000 = 2450
    EXPECT_EQ(ScoreLine(line.data(), int(line.size()), 4, nullptr).Value, 2450);
    EXPECT_FALSE(ScoreLine(line.data(), int(line.size()), 8, nullptr).Decisive);

    // The array is not zeroed here, so the zero expected at value 1 must be written by ScoreLine
    // itself.
    uint32_t histogram[256];
    ScoreLine(line.data(), int(line.size()), 8, histogram);
    EXPECT_EQ(histogram[0], 5u);
    // Value 27 is the tenth value, 9 times 3, present once.
    EXPECT_EQ(histogram[27], 1u);
    EXPECT_EQ(histogram[1], 0u);
}

TEST(PngFilters, ScoreIsDecisiveForFewValuesOrOneDominantValue) {
    struct Case {
        Bytes line;
        bool decisive;
    };
    Bytes eightValues;
    Bytes nineValues;
    // Forty bytes cycling through 8 values stay at the limit of 8 distinct values; cycling through
    // 9 passes it.
    for (int i = 0; i < 40; ++i) {
        eightValues.push_back(uint8_t(i % 8));
        nineValues.push_back(uint8_t(i % 9));
    }
    Bytes dominant90(100, 7);  // 90 of 100 bytes are 7, ten other values
    for (int i = 0; i < 10; ++i) {
        dominant90[size_t(i)] = uint8_t(100 + i);
    }
    // Replacing one 7 leaves 89 of 100 and 12 distinct values, so neither rule applies.
    Bytes dominant89 = dominant90;  // 89 %: not decisive
    dominant89[10] = 200;
    const Case cases[] = {{eightValues, true}, {nineValues, false}, {dominant90, true}, {dominant89, false}};
    for (const Case& k : cases) {
        EXPECT_EQ(ScoreLine(k.line.data(), int(k.line.size()), 8, nullptr).Decisive, k.decisive);
    }
}

// ---- zlib bridge: decoding ----

// Feeds a compressed stream to the decoder in pieces of a fixed size, like IDAT chunks.
struct PieceSource {
    // data is the whole stream, piece the largest hand-out per call, offset the next byte to hand
    // out and calls the number of callbacks so far.
    Bytes data;
    size_t piece = 0;
    size_t offset = 0;
    int calls = 0;

    // Copies the next piece into info.Buffer and passes its length to ZLIBSetInput; once all data
    // is handed out it returns -1, which ends the input.
    int32_t operator()(TGLDZLIBInfo& info) {
        ++calls;
        if (offset >= data.size()) {
            return -1;
        }
        // The piece is also clipped to the exchange buffer; e.g. piece 7 with 3 bytes left hands
        // out 3.
        const size_t count = std::min({piece, data.size() - offset, size_t(info.BufferSize)});
        std::memcpy(info.Buffer.get(), data.data() + offset, count);
        offset += count;
        ZLIBSetInput(info, int(count));
        return 0;
    }
};

struct EncodedImage {
    std::vector<Bytes> rows;  // raw rows
    Bytes compressed;         // type byte + filtered data per row
};

EncodedImage MakeImage(std::mt19937& random, int rowCount, int rowBytes, int bpp) {
    EncodedImage image;
    Bytes prior(size_t(rowBytes), 0);
    Bytes stream;
    for (int y = 0; y < rowCount; ++y) {
        Bytes raw = RandomBytes(random, size_t(rowBytes));
        // Smooth parts so that the filters matter.
        for (int i = rowBytes / 2; i < rowBytes; ++i) {
            raw[size_t(i)] = uint8_t(i + y);
        }
        // Row types cycle 0 to 4, so every filter appears in the stream.
        const int filter = y % 5;
        const Bytes line = WithType(filter, RefFilter(filter, raw, prior, bpp));
        stream.insert(stream.end(), line.begin(), line.end());
        image.rows.push_back(raw);
        // Filters predict from the raw previous row, not its filtered line; the first row sees
        // zeros.
        prior = raw;
    }
    image.compressed = Deflate(stream);
    return image;
}

// Decodes rowCount rows through png_read_line; returns the raw rows, or the first failure. When
// the fast inflater fails, the stream is decoded again from its start through zlib, as the reader
// does.
struct DecodeResult {
    std::vector<Bytes> rows;
    // Stays 0 unless a row fails after any restart.
    int failure = 0;
    // Counts the times decoding started over through zlib.
    int restarts = 0;
};

// Both row buffers hold the type byte plus the row; previous starts at zero as the row above the
// first row.
DecodeResult DecodeRows(PieceSource& source, int rowCount, int rowBytes, int bitsPerPixel, bool fast = true) {
    TVAROVEInfo info;
    info.CallBack = std::ref(source);
    info.FastInflate = fast;
    EXPECT_EQ(ZLIBDecodeInit(info), 0);
    Bytes current(size_t(rowBytes) + 1), previous(size_t(rowBytes) + 1, 0);
    // RowLength includes the type byte.
    info.RowLength = rowBytes + 1;
    info.BitsPerPixel = bitsPerPixel;
    DecodeResult result;
    for (int y = 0; y < rowCount; ++y) {
        info.CurrentRow = current.data();
        info.PreviousRow = previous.data();
        const int status = png_read_line(info);
        // On a fast inflater failure the whole decode starts over: input from byte 0, no rows
        // kept, a zero previous row. Setting y to -1 lets the loop's ++y restart at row 0.
        if (status < 0 && ZLIBDecodeFastFailed(info)) {
            EXPECT_TRUE(fast);
            ZLIBDecodeRestartWithZlib(info);
            source.offset = 0;
            result.rows.clear();
            std::fill(previous.begin(), previous.end(), 0);
            ++result.restarts;
            y = -1;
            continue;
        }
        if (status < 0) {
            result.failure = status;
            break;
        }
        // Byte 0 is the type byte and is dropped.
        result.rows.emplace_back(current.begin() + 1, current.end());
        // The row just decoded becomes the previous row for the next one, and its old buffer is
        // reused.
        std::swap(current, previous);
    }
    // Finish must return Z_OK and release the buffer even after a failed row.
    ZLIBDecodeFlush(info);
    EXPECT_EQ(ZLIBDecodeFinish(info), Z_OK);
    EXPECT_EQ(info.Buffer, nullptr);
    return result;
}

TEST(Gldzlib, RowsDecodeTheSameWhateverTheInputPieceSize) {
    std::mt19937 random(5);
    struct Case {
        int bitsPerPixel;
        int rowBytes;
    };
    // Long rows are inflated straight into place, short ones through the look-ahead block; 511 and 512
    // bytes lie at the border.
    const Case cases[] = {{1, 9},       {8, 40},  {24, 3 * 50}, {32, 4 * 33},  {48, 6 * 20},
                          {64, 8 * 21}, {8, 511}, {8, 512},     {24, 3 * 300}, {64, 8 * 150}};
    for (const Case& k : cases) {
        // MakeImage filters with the same bytes per pixel the decoder will use to unfilter.
        const int bpp = FilterBytesPerPixel(k.bitsPerPixel);
        const EncodedImage image = MakeImage(random, 23, k.rowBytes, bpp);
        // Pieces of 1 and 7 bytes and one piece larger than any stream, each through the fast
        // inflater and through zlib alone.
        for (size_t piece : {size_t(1), size_t(7), size_t(1) << 20}) {
            for (bool fast : {true, false}) {
                PieceSource source{image.compressed, piece};
                const DecodeResult result = DecodeRows(source, 23, k.rowBytes, k.bitsPerPixel, fast);
                EXPECT_EQ(result.failure, 0);
                EXPECT_EQ(result.restarts, 0);
                EXPECT_EQ(result.rows, image.rows)
                    << "bits " << k.bitsPerPixel << " piece " << piece << " fast " << fast;
            }
        }
    }
}

TEST(Gldzlib, InputLargerThanTheExchangeBufferArrivesInBufferSizedPieces) {
    std::mt19937 random(9);
    const int rowBytes = 3000;
    const EncodedImage image = MakeImage(random, 40, rowBytes, 3);
    // A stream within one buffer would arrive in a single call and the call count below would
    // prove nothing.
    ASSERT_GT(image.compressed.size(), size_t(TGLDZLIBInfo::kDefaultBufferSize));
    PieceSource source{image.compressed, size_t(1) << 30};
    const DecodeResult result = DecodeRows(source, 40, rowBytes, 24);
    EXPECT_EQ(result.rows, image.rows);
    // The source is asked for 1 GiB pieces, but each call can carry at most BufferSize bytes, so
    // at least size / BufferSize calls are needed.
    EXPECT_GE(source.calls, int(image.compressed.size() / TGLDZLIBInfo::kDefaultBufferSize));
}

TEST(Gldzlib, RowsNeverAskForInputBeyondTheirOwnData) {
    // The stream without its 4-byte Adler-32 trailer: input beyond it is refused, as when the next
    // chunk is not IDAT, so rows that asked for more than they need would fail. Many rows fit the
    // decoder's look-ahead block at once.
    std::mt19937 random(17);
    const int rowBytes = 3 * 40;
    const EncodedImage image = MakeImage(random, 300, rowBytes, 3);
    constexpr size_t kTrailerBytes = 4;
    // After these bytes the source returns -1.
    const Bytes withoutTrailer(image.compressed.begin(), image.compressed.end() - long(kTrailerBytes));
    for (size_t piece : {size_t(1), size_t(7), size_t(1) << 20}) {
        PieceSource source{withoutTrailer, piece};
        const DecodeResult result = DecodeRows(source, 300, rowBytes, 24);
        EXPECT_EQ(result.failure, 0) << "piece " << piece;
        EXPECT_EQ(result.rows, image.rows) << "piece " << piece;
    }
}

TEST(Gldzlib, DamagedInputFailsTheRowInsteadOfLooping) {
    std::mt19937 random(13);
    const int rowBytes = 30;
    const EncodedImage image = MakeImage(random, 10, rowBytes, 3);

    struct Case {
        const char* name;
        Bytes data;
        int rowsWanted;
    };
    // Keeps the first half of the stream.
    Bytes truncated(image.compressed.begin(), image.compressed.begin() + long(image.compressed.size() / 2));
    Bytes garbage = image.compressed;
    garbage[0] = 0xFF;  // not a zlib header
    Bytes badType;
    {
        // A single row of type 5, which no filter defines.
        Bytes stream = WithType(5, Bytes(size_t(rowBytes), 1));
        badType = Deflate(stream);
    }
    const Case cases[] = {
        {"input ends inside the stream", truncated, 10},
        {"not a zlib stream", garbage, 10},
        {"complete stream holds fewer rows", image.compressed, 11},
        {"filter type 5", badType, 1},
    };
    for (const Case& k : cases) {
        // Pieces of 5 bytes.
        PieceSource source{k.data, 5};
        const DecodeResult result = DecodeRows(source, k.rowsWanted, rowBytes, 24);
        EXPECT_LT(result.failure, 0) << k.name;
        // The failing row must not be counted as decoded.
        EXPECT_LT(int(result.rows.size()), k.rowsWanted) << k.name;
    }
}

// Streams the fast inflater takes or leaves to zlib by their header, damaged at many places: each
// decodes to zlib's own rows and failure, the fast inflater's failures redone through zlib.
TEST(Gldzlib, EveryStreamDecodesAsThroughZlibAlone) {
    std::mt19937 random(23);
    const int rowBytes = 3 * 70;
    const int rowCount = 60;
    const EncodedImage image = MakeImage(random, rowCount, rowBytes, 3);
    // The same rows, unfiltered and each preceded by type 0, for the small-window stream.
    Bytes raw;
    for (int y = 0; y < rowCount; ++y) {
        const Bytes line = WithType(0, image.rows[size_t(y)]);
        raw.insert(raw.end(), line.begin(), line.end());
    }
    // A 512-byte window (zlib's header says so) and a preset dictionary flag go to zlib alone.
    Bytes smallWindow(compressBound(uLong(raw.size())));
    {
        z_stream stream{};
        // windowBits 9 requests a 512-byte window, which the stream header records.
        ASSERT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 9, 8, Z_DEFAULT_STRATEGY), Z_OK);
        stream.next_in = raw.data();
        stream.avail_in = uInt(raw.size());
        stream.next_out = smallWindow.data();
        stream.avail_out = uInt(smallWindow.size());
        ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
        smallWindow.resize(stream.total_out);
        deflateEnd(&stream);
    }
    Bytes dictionaryFlag = image.compressed;
    // Sets the preset dictionary flag bit of the second header byte.
    dictionaryFlag[1] = uint8_t(dictionaryFlag[1] | 0x20);
    // Adds 31 minus the remainder so the header word, first byte times 256 plus the second, is
    // again divisible by 31; e.g. 0x78 0x9C becomes 0x78 0xBC, remainder 1, then 0x78 0xDA.
    dictionaryFlag[1] = uint8_t(dictionaryFlag[1] + 31 - (dictionaryFlag[0] << 8 | dictionaryFlag[1]) % 31);

    struct Case {
        std::string name;
        Bytes data;
        int rowsWanted;
        // Whether the fast inflater is expected to fail once and hand the stream to zlib.
        bool fastFails;
    };
    std::vector<Case> cases = {
        {"sound", image.compressed, rowCount, false},
        {"small window", smallWindow, rowCount, false},
        {"preset dictionary", dictionaryFlag, rowCount, false},
        {"more rows than the stream holds", image.compressed, rowCount + 1, true},
        {"cut in half",
         Bytes(image.compressed.begin(), image.compressed.begin() + long(image.compressed.size() / 2)),
         rowCount, true},
        {"cut inside the header", Bytes(image.compressed.begin(), image.compressed.begin() + 1), rowCount,
         true},
    };
    // One bit flipped about every 97 bytes from the byte after the header, the bit chosen by the
    // offset modulo 8; the outcome varies, so no restart count is expected.
    for (size_t at = 2; at < image.compressed.size(); at += 97) {
        Bytes damaged = image.compressed;
        damaged[at] = uint8_t(damaged[at] ^ (1u << (at % 8)));
        cases.push_back({"bit flipped at " + std::to_string(at), damaged, rowCount, false});
    }
    for (const Case& k : cases) {
        for (size_t piece : {size_t(1), size_t(5), size_t(1) << 20}) {
            SCOPED_TRACE(k.name + ", pieces of " + std::to_string(piece));
            PieceSource zlibSource{k.data, piece};
            const DecodeResult zlibAlone = DecodeRows(zlibSource, k.rowsWanted, rowBytes, 24, false);
            PieceSource fastSource{k.data, piece};
            const DecodeResult fast = DecodeRows(fastSource, k.rowsWanted, rowBytes, 24, true);
            // Whatever a damaged stream yields, the fast path must give zlib's rows and zlib's
            // failure code.
            EXPECT_EQ(fast.rows, zlibAlone.rows);
            EXPECT_EQ(fast.failure, zlibAlone.failure);
            // The restart count is checked only when the fast inflater is built in.
            if (k.fastFails && TFastInflate::Built()) {
                EXPECT_EQ(fast.restarts, 1);
            }
        }
    }
}

TEST(Gldzlib, CallbackResultEndsTheDecode) {
    TVAROVEInfo info;
    int calls = 0;
    // The first call returns 0 without calling ZLIBSetInput, so no bytes arrive; every later call
    // returns 7.
    info.CallBack = [&calls](TGLDZLIBInfo&) { return ++calls == 1 ? 0 : 7; };
    ASSERT_EQ(ZLIBDecodeInit(info), 0);
    uint8_t out[4];
    // The first call supplies nothing, so the callback is asked again and its refusal is the result.
    EXPECT_EQ(ZLIBDecode(info, out, 4), 7);
    EXPECT_EQ(calls, 2);
}

TEST(Gldzlib, InitOnAnOpenRecordClosesItFirst) {
    TVAROVEInfo info;
    ASSERT_EQ(ZLIBDecodeInit(info), 0);
    ASSERT_EQ(ZLIBDecodeInit(info), 0);
    // Opening an encoder on the same record sets its buffer size; a following decode init must
    // restore the default size.
    ASSERT_EQ(ZLIBEncodeInit(info, 6, 1000), 0);
    EXPECT_EQ(info.BufferSize, 1000);
    ASSERT_EQ(ZLIBDecodeInit(info), 0);
    EXPECT_EQ(info.BufferSize, TGLDZLIBInfo::kDefaultBufferSize);
    // The destructor closes the open decoder (the leak checker of the sanitizer build watches this).
}

// ---- zlib bridge: encoding ----

struct ChunkSink {
    std::vector<Bytes> chunks;
    // Copies the ZLIBOutputBytes bytes of the filled buffer as one chunk and returns 0 so encoding
    // continues.
    int32_t operator()(TGLDZLIBInfo& info) {
        chunks.emplace_back(info.Buffer.get(), info.Buffer.get() + ZLIBOutputBytes(info));
        return 0;
    }
    // Concatenates the chunks in order into the complete compressed stream.
    Bytes Joined() const {
        Bytes all;
        for (const Bytes& chunk : chunks) {
            all.insert(all.end(), chunk.begin(), chunk.end());
        }
        return all;
    }
};

TEST(Gldzlib, EncodeBufferSizeIsClamped) {
    struct Case {
        int requested;
        int used;
    };
    // Sizes from 1 to 0x3FFFF are kept; zero, negative and larger requests get 0x6000.
    const Case cases[] = {{300000, 0x6000},
                          {100000, 100000},
                          {0x3FFFF, 0x3FFFF},
                          {0x40000, 0x6000},
                          {0, 0x6000},
                          {-5, 0x6000},
                          {1, 1}};
    for (const Case& k : cases) {
        TGLDZLIBInfo info;
        ASSERT_EQ(ZLIBEncodeInit(info, 6, k.requested), 0);
        EXPECT_EQ(info.BufferSize, k.used) << k.requested;
        EXPECT_EQ(ZLIBEncodeFinish(info), Z_OK);
        // Finish leaves the size at 0.
        EXPECT_EQ(info.BufferSize, 0);
    }
}

TEST(Gldzlib, EncodeInitRejectsAnInvalidLevel) {
    TGLDZLIBInfo info;
    // Level 10 is outside zlib's range; init fails with -1 and allocates no buffer.
    EXPECT_EQ(ZLIBEncodeInit(info, 10, 1000), -1);
    EXPECT_EQ(info.Buffer, nullptr);
}

// Compresses data in pieces through the bridge; returns the output pieces.
std::vector<Bytes> EncodeThroughBridge(const Bytes& data, int level, int bufferSize) {
    TGLDZLIBInfo info;
    ChunkSink sink;
    info.CallBack = std::ref(sink);
    EXPECT_EQ(ZLIBEncodeInit(info, level, bufferSize), 0);
    for (size_t offset = 0; offset < data.size(); offset += 1000) {
        const int count = int(std::min<size_t>(1000, data.size() - offset));
        EXPECT_EQ(ZLIBEncode(info, data.data() + offset, count), Z_OK);
    }
    EXPECT_EQ(ZLIBEncodeFlush(info), 0);
    EXPECT_EQ(ZLIBEncodeFinish(info), Z_OK);
    return sink.chunks;
}

TEST(Gldzlib, OutputLeavesInFullBuffersAndOneShorterRest) {
    std::mt19937 random(17);
    // Random bytes barely compress, so 50000 of them fill many 4096-byte buffers at every level.
    Bytes data = RandomBytes(random, 50000);
    for (int level : {0, 1, -1, 9}) {
        const int bufferSize = 4096;
        ChunkSink sink;
        sink.chunks = EncodeThroughBridge(data, level, bufferSize);
        ASSERT_GE(sink.chunks.size(), 2u);
        for (size_t i = 0; i + 1 < sink.chunks.size(); ++i) {
            EXPECT_EQ(sink.chunks[i].size(), size_t(bufferSize));
        }
        // The last chunk is never empty and never larger than the buffer.
        EXPECT_GT(sink.chunks.back().size(), 0u);
        EXPECT_LE(sink.chunks.back().size(), size_t(bufferSize));
        EXPECT_EQ(Inflate(sink.Joined(), data.size()), data) << "level " << level;
    }
}

TEST(Gldzlib, OutputOfExactlyWholeBuffersHasNoEmptyPiece) {
    // Stored blocks make the output size predictable; find data whose output splits evenly.
    std::mt19937 random(19);
    // Each size draws fresh random data; the loop runs until one output length is even.
    for (size_t size = 3000;; ++size) {
        const Bytes data = RandomBytes(random, size);
        // With the largest buffer the stored output comes back as one chunk, so its size is the
        // total.
        const size_t total = EncodeThroughBridge(data, 0, TGLDZLIBInfo::kMaxEncodeBufferSize).front().size();
        if (total % 2 != 0) {
            continue;
        }
        // Half the total as buffer size must give exactly two full chunks, with no empty third one
        // after the flush.
        const std::vector<Bytes> chunks = EncodeThroughBridge(data, 0, int(total / 2));
        ASSERT_EQ(chunks.size(), 2u);
        EXPECT_EQ(chunks[0].size(), total / 2);
        EXPECT_EQ(chunks[1].size(), total / 2);
        break;
    }
}

TEST(Gldzlib, EncoderIsReusableAfterFlush) {
    const Bytes data(5000, 42);
    TGLDZLIBInfo info;
    ChunkSink sink;
    info.CallBack = std::ref(sink);
    ASSERT_EQ(ZLIBEncodeInit(info, -1, 512), 0);
    for (int round = 0; round < 2; ++round) {
        sink.chunks.clear();
        ASSERT_EQ(ZLIBEncode(info, data.data(), int(data.size())), Z_OK);
        ASSERT_EQ(ZLIBEncodeFlush(info), 0);
        // Each round's chunks inflate alone, so each flush must end a complete zlib stream that a
        // new round can follow.
        EXPECT_EQ(Inflate(sink.Joined(), data.size()), data) << "round " << round;
    }
}

TEST(Gldzlib, OutputCallbackResultStopsTheEncoder) {
    std::mt19937 random(23);
    const Bytes data = RandomBytes(random, 300000);
    TGLDZLIBInfo info;
    info.CallBack = [](TGLDZLIBInfo&) { return 3; };
    ASSERT_EQ(ZLIBEncodeInit(info, 0, 1000), 0);
    // 300000 stored bytes overflow the 1000-byte buffer, so the callback runs and its 3 becomes
    // the result.
    EXPECT_EQ(ZLIBEncode(info, data.data(), int(data.size())), 3);
    // The open encoder is closed by the destructor.
}

// ---- png_write_line ----

struct WriteLineFixture {
    TVAROVEInfo info;
    ChunkSink sink;
    // current holds the raw row without a type byte; chosen and candidate hold a type byte plus
    // the row.
    Bytes current, previous, chosen, candidate;
    uint32_t histogram[256] = {};

    WriteLineFixture(int rowBytes, int bitsPerPixel, int filterType, int sourceBitCount)
        : current(size_t(rowBytes)),
          previous(size_t(rowBytes), 0),
          chosen(size_t(rowBytes) + 1),
          candidate(size_t(rowBytes) + 1) {
        info.CallBack = std::ref(sink);
        EXPECT_EQ(ZLIBEncodeInit(info, -1, 1 << 16), 0);
        // RowLength includes the type byte.
        info.RowLength = rowBytes + 1;
        info.BitsPerPixel = bitsPerPixel;
        info.FilterType = filterType;
        info.SourceBitCount = sourceBitCount;
        info.CurrentRow = current.data();
        info.PreviousRow = previous.data();
        info.ChosenLine = chosen.data();
        info.CandidateLine = candidate.data();
        info.Histogram = histogram;
    }

    // Writes raw as the next row; returns the line that was compressed.
    Bytes Write(const Bytes& raw) {
        std::copy(raw.begin(), raw.end(), current.begin());
        EXPECT_EQ(png_write_line(info), Z_OK);
        Bytes line(info.ChosenLine, info.ChosenLine + info.RowLength);
        previous = raw;
        return line;
    }
};

TEST(Gldzlib, FixedFilterTypesWriteTheirFilter) {
    std::mt19937 random(29);
    // 24 bits per pixel give 3 bytes per pixel for the reference filter.
    const int bpp = 3;
    const Bytes prior = RandomBytes(random, 60);
    const Bytes raw = RandomBytes(random, 60);
    struct Case {
        int filterType;
        int rowFilter;
    };
    const Case cases[] = {{gpfNone, 0},  {gpfSub, 1}, {gpfUp, 2}, {gpfAvg, 3},
                          {gpfPaeth, 4}, {6, 0},      {0x105, 4}};
    for (const Case& k : cases) {
        WriteLineFixture fixture(60, 24, k.filterType, 24);
        // The prior row is copied into the fixture and PreviousRow is pointed at that copy.
        fixture.previous = prior;
        fixture.info.PreviousRow = fixture.previous.data();
        EXPECT_EQ(fixture.Write(raw), WithType(k.rowFilter, RefFilter(k.rowFilter, raw, prior, bpp)))
            << "filter type " << k.filterType;
    }
}

TEST(Gldzlib, AdaptiveChoiceMatchesTheReferenceScore) {
    std::mt19937 random(31);
    struct Case {
        int bitsPerPixel;
        int sourceBitCount;
        int rowBytes;
    };
    const Case cases[] = {{1, 1, 40},   {4, 4, 40},    {8, 8, 64},  {8, 24, 64},
                          {24, 24, 90}, {32, 32, 120}, {16, 24, 80}};
    std::map<int, int> typesSeen;
    for (const Case& k : cases) {
        // With gpfJust the line written must equal the one RefAdaptiveLine chooses for the same
        // previous row.
        WriteLineFixture fixture(k.rowBytes, k.bitsPerPixel, gpfJust, k.sourceBitCount);
        const int bpp = FilterBytesPerPixel(k.bitsPerPixel);
        Bytes rows;
        for (int y = 0; y < 60; ++y) {
            // Rows from noisy to smooth, with a few values or many, so every filter can win.
            Bytes raw(size_t(k.rowBytes));
            // noise runs from 1 to 40 and slope from 0 to 6, so rows range from smooth ramps to
            // noisy ones.
            const int noise = 1 + y % 40;
            const int slope = y % 7;
            for (int i = 0; i < k.rowBytes; ++i) {
                raw[size_t(i)] = uint8_t(i * slope + y * 3 + int(random() % unsigned(noise)));
                // Up then leaves only 0 and 1 in the line, a decisive score.
                if (y % 5 == 4) {
                    // Nearly the row above.
                    raw[size_t(i)] = uint8_t(fixture.previous[size_t(i)] + i % 2);
                }
            }
            const Bytes expected =
                RefAdaptiveLine(raw, fixture.previous, bpp, k.bitsPerPixel, k.sourceBitCount);
            const Bytes actual = fixture.Write(raw);
            ASSERT_EQ(actual, expected)
                << "bits " << k.bitsPerPixel << " source " << k.sourceBitCount << " row " << y;
            ++typesSeen[actual[0]];
            rows.insert(rows.end(), actual.begin(), actual.end());
        }
        ASSERT_EQ(ZLIBEncodeFlush(fixture.info), 0);
        // The flushed stream must inflate to every chosen line in order.
        EXPECT_EQ(Inflate(fixture.sink.Joined(), rows.size()), rows);
    }
    // Five distinct type bytes across all cases.
    EXPECT_EQ(typesSeen.size(), 5u) << "every filter type should win somewhere";
}

TEST(Gldzlib, AdaptiveChoiceEdgeCases) {
    // Previous row zero: Paeth degenerates to Sub, so their lines differ only in the type byte and
    // score the same; the earlier filter (Sub) keeps the row.
    Bytes tie(60);
    // The twelve step sizes give Sub lines with 12 data values, more than 8, so no score is
    // decisive.
    const uint8_t steps[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    uint8_t value = 0;
    for (size_t i = 0; i < tie.size(); ++i) {
        value = uint8_t(value + steps[i % 12]);
        tie[i] = value;
    }
    // An all-zero row gives a None line of zeros, one value only, which is decisive.
    Bytes zeros(60, 0);

    struct Case {
        const char* name;
        const Bytes& raw;
        int sourceBitCount;
        int expectedFilter;
    };
    const Case cases[] = {
        {"all-zero row: None is decisive", zeros, 24, 0},
        {"equal score keeps the earlier filter", tie, 24, 1},
        {"4-bit source always None", tie, 4, 0},
    };
    for (const Case& k : cases) {
        // 8 bits per pixel mean 1 byte per pixel, and the fixture's previous row starts at zero.
        WriteLineFixture fixture(60, 8, gpfJust, k.sourceBitCount);
        EXPECT_EQ(fixture.Write(k.raw)[0], k.expectedFilter) << k.name;
    }
    // The tie above is a real one.
    const Bytes sub = WithType(1, RefFilter(1, tie, zeros, 1));
    const Bytes paeth = WithType(4, RefFilter(4, tie, zeros, 1));
    // Neither type byte, 1 or 4, appears among the step values, so each adds one distinct value
    // and the scores match.
    EXPECT_EQ(RefScore(sub, 8), RefScore(paeth, 8));
    // A positive score means neither line was decisive, so the tie is settled by order, not by an
    // early return.
    EXPECT_GT(RefScore(sub, 8), 0);
}

}  // namespace
