/*
 * Tests the buffered stream reader and writer, their progress reporting, the pixel format
 * conversions and the graphic load and save wrappers built on them. Each reader test runs twice:
 * once over a memory stream that the reader can read in place, and once over a RecordingStream
 * that logs the size of each request, so buffer refills and large direct reads can be counted. A
 * reader or writer must first be attached with SetLoadStream or SetWriteStream. Progress goes
 * StartCallBack, then SetCallBackParam for each phase with DoCallBack steps inside it, then
 * EndCallBack. Tiny decoder and encoder subclasses check that LoadFromStream and SaveToStream
 * restore the bitmap and flush the stream whether or not the coder throws.
 */
#include "Gldstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "MemoryStream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A stream that is not a memory stream (so the reader buffers it) and records its reads.
class RecordingStream : public TStream {
public:
    // Takes the bytes by value and moves them in, so each source owns its own copy.
    explicit RecordingStream(Bytes data) : data_(std::move(data)) {}

    // Clamps the byte count to what lies between the position and the end, so a read at or past
    // the end copies 0 bytes. For example, 7 bytes at position 4 with a request of 65536 give n =
    // 3. The log records the requested count, not n, because the tests check the sizes the reader
    // asks for.
    int64_t Read(void* buffer, int64_t count) override {
        const int64_t n = std::clamp<int64_t>(int64_t(data_.size()) - position_, 0, count);
        std::memcpy(buffer, data_.data() + position_, size_t(n));
        position_ += n;
        reads.push_back(count);
        return n;
    }
    // Grows the data to cover position + count, then overwrites from the position. A write past
    // the end leaves zero bytes in the gap. Each call's count is logged so the tests can see how
    // the writer splits its flushes.
    int64_t Write(const void* buffer, int64_t count) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        data_.resize(std::max<size_t>(data_.size(), size_t(position_ + count)));
        std::copy(bytes, bytes + count, data_.begin() + position_);
        position_ += count;
        writes.push_back(count);
        return count;
    }
    // Sets the position with no bounds check and returns the new position.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        switch (origin) {
            case TSeekOrigin::soBeginning:
                position_ = offset;
                break;
            case TSeekOrigin::soCurrent:
                position_ += offset;
                break;
            case TSeekOrigin::soEnd:
                position_ = int64_t(data_.size()) + offset;
                break;
        }
        return position_;
    }
    int64_t Size() override { return int64_t(data_.size()); }

    const Bytes& Data() const { return data_; }
    // The read and write logs are public so the tests can compare them with the expected request
    // sizes.
    std::vector<int64_t> reads;
    std::vector<int64_t> writes;

private:
    Bytes data_;
    int64_t position_ = 0;
};

// Gives a deterministic pattern whose bytes do not simply repeat every 256. For example, i = 1
// gives 7, and i = 251 gives (1757 + 1) mod 256 = 222. Some bytes are zero, so the MacBinary tests
// replace them.
Bytes Sequence(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = uint8_t(i * 7 + i / 251);
    }
    return bytes;
}

enum class SourceKind { Memory, Buffered };

// The same data as a memory stream (read in place) or as a buffered stream.
struct Source {
    std::unique_ptr<TStream> stream;

    // The memory stream is rewound to 0 after the write, because the reader starts at the stream's
    // current position.
    Source(SourceKind kind, const Bytes& data) {
        if (kind == SourceKind::Memory) {
            auto memory = std::make_unique<TMemoryStream>();
            memory->Write(data.data(), int64_t(data.size()));
            memory->SetPosition(0);
            stream = std::move(memory);
        } else {
            stream = std::make_unique<RecordingStream>(data);
        }
    }
};

// Each TEST_P below runs once for every SourceKind listed in INSTANTIATE_TEST_SUITE_P.
class ReadStreamTest : public ::testing::TestWithParam<SourceKind> {};

uint32_t BigEndianAt(const Bytes& data, size_t i) {
    return uint32_t(data[i]) << 24 | uint32_t(data[i + 1]) << 16 | uint32_t(data[i + 2]) << 8 | data[i + 3];
}

// ReadWord and ReadDWord are little-endian, while the M variants are big-endian: bytes 02 03 give
// 0x0302, and bytes 04 05 give 0x0405. Using all 13 bytes exactly does not set EndOfData, because
// no read fell short.
TEST_P(ReadStreamTest, IntegersInBothByteOrders) {
    const Bytes data = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D};
    Source source(GetParam(), data);
    TGLDCustomReadStream reader;
    reader.SetLoadStream(*source.stream, 0);
    EXPECT_EQ(reader.Read1Byte(), 0x01);
    EXPECT_EQ(reader.ReadWord(), 0x0302);
    EXPECT_EQ(reader.ReadMWord(), 0x0405);
    EXPECT_EQ(reader.ReadDWord(), 0x09080706u);
    EXPECT_EQ(reader.ReadMDword(), 0x0A0B0C0Du);
    EXPECT_EQ(reader.Position(), 13);
    EXPECT_FALSE(reader.EndOfData());
}

// An empty source sets EndOfData as soon as it is attached, and every later read yields 0.
TEST_P(ReadStreamTest, EmptySourceIsAtEndAtOnce) {
    Source source(GetParam(), {});
    TGLDCustomReadStream reader;
    reader.SetLoadStream(*source.stream, 0);
    EXPECT_TRUE(reader.EndOfData());
    EXPECT_EQ(reader.Read1Byte(), 0);
    EXPECT_EQ(reader.ReadMDword(), 0u);
}

// A read that cannot be filled returns 0, sets EndOfData and consumes nothing, so Position stays
// at 4. From then on every read fails, even one the remaining bytes could satisfy, and ReadByte
// leaves the caller's block untouched.
TEST_P(ReadStreamTest, ShortReadSetsEndOfDataAndLaterReadsReturnZero) {
    Source source(GetParam(), {1, 2, 3, 4, 5, 6, 7});
    TGLDCustomReadStream reader;
    reader.SetLoadStream(*source.stream, 0);
    EXPECT_EQ(reader.ReadMDword(), 0x01020304u);
    EXPECT_EQ(reader.ReadMDword(), 0u);  // 3 bytes left
    EXPECT_TRUE(reader.EndOfData());
    EXPECT_EQ(reader.Read1Byte(), 0);  // although a byte remains
    uint8_t block[2] = {9, 9};
    reader.ReadByte(block, 2);
    EXPECT_EQ(block[0], 9);
    EXPECT_EQ(reader.Position(), 4);
}

TEST_P(ReadStreamTest, ValuesStraddlingABufferRefillReadTheSame) {
    constexpr size_t kBuffer = TGLDCustomReadStream::kReadBufferSize;
    // Each offset puts a 4-byte value 0..4 bytes before the first buffer's end; the data ends
    // right behind the last value in one variant.
    for (size_t tail : {size_t(0), size_t(10)}) {
        // Offsets from kBuffer - 4 to kBuffer place the 4-byte value wholly inside the first
        // buffer, across its end, or exactly at the start of the next fill.
        for (size_t offset = kBuffer - 4; offset <= kBuffer; ++offset) {
            const Bytes data = Sequence(offset + 8 + tail);
            Source source(GetParam(), data);
            TGLDCustomReadStream reader;
            reader.SetLoadStream(*source.stream, 0);
            // Skipping to the offset first forces the two values to be read across the buffer
            // boundary.
            reader.ReadSkipByte(int64_t(offset));
            EXPECT_EQ(reader.ReadMDword(), BigEndianAt(data, offset)) << offset;
            EXPECT_EQ(reader.ReadDWord(), uint32_t(data[offset + 4]) | uint32_t(data[offset + 5]) << 8 |
                                              uint32_t(data[offset + 6]) << 16 |
                                              uint32_t(data[offset + 7]) << 24);
            EXPECT_FALSE(reader.EndOfData());
            EXPECT_EQ(reader.Position(), int64_t(offset + 8));
        }
    }
}

// Each step advances Position by its full count, whether it was a read or a skip, and every block
// must match the source at the running offset.
TEST_P(ReadStreamTest, BlocksAndSkipsOfEverySizeKeepTheDataInOrder) {
    const Bytes data = Sequence(400000);
    struct Step {
        bool skip;
        int64_t count;
    };
    // Small steps, a block beyond the buffer, a skip beyond the buffer, blocks ending on its edge.
    const Step steps[] = {{false, 3},    {false, 200000}, {true, 5},  {false, 1},
                          {true, 70000}, {false, 65536},  {false, 7}, {true, 1}};
    Source source(GetParam(), data);
    TGLDCustomReadStream reader;
    reader.SetLoadStream(*source.stream, 0);
    size_t expected = 0;
    for (const Step& step : steps) {
        if (step.skip) {
            reader.ReadSkipByte(step.count);
        } else {
            Bytes block(size_t(step.count));
            reader.ReadByte(block.data(), step.count);
            ASSERT_TRUE(std::equal(block.begin(), block.end(), data.begin() + long(expected))) << expected;
        }
        expected += size_t(step.count);
        ASSERT_EQ(reader.Position(), int64_t(expected));
    }
    // Asking for one byte more than remains fails the whole request: EndOfData is set and Position
    // stays where it was.
    const int64_t left = int64_t(data.size() - expected);
    Bytes rest(size_t(left) + 1);
    reader.ReadByte(rest.data(), left + 1);
    EXPECT_TRUE(reader.EndOfData());
    EXPECT_EQ(reader.Position(), int64_t(expected));
}

// SetLoadStream fills the 65536-byte buffer at once, which is why a read is logged before any data
// is requested.
TEST(ReadStream, LargeBlocksBypassTheBuffer) {
    const Bytes data = Sequence(400000);
    RecordingStream stream(data);
    TGLDCustomReadStream reader;
    reader.SetLoadStream(stream, 0);
    ASSERT_EQ(stream.reads, (std::vector<int64_t>{65536}));
    reader.ReadSkipByte(10);
    Bytes block(200000);
    reader.ReadByte(block.data(), 200000);
    // The buffered 65,526 bytes, then all but the last 65,536 straight, then one refill.
    const int64_t direct = 200000 - 65526 - 65536;
    // The direct read is 200000 - 65526 - 65536 = 68938 bytes.
    EXPECT_EQ(stream.reads, (std::vector<int64_t>{65536, direct, 65536}));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), data.begin() + 10));
}

// A zero or negative count sets the stop flag without setting EndOfData. While the flag is set,
// reads yield 0 and consume nothing.
TEST_P(ReadStreamTest, ZeroLengthRequestsSetTheStopFlag) {
    for (int request = 0; request < 3; ++request) {
        Source source(GetParam(), Sequence(100));
        TGLDCustomReadStream reader;
        reader.SetLoadStream(*source.stream, 0);
        uint8_t byte = 0;
        if (request == 0) {
            reader.ReadByte(&byte, 0);
        } else if (request == 1) {
            reader.ReadSkipByte(0);
        } else {
            reader.ReadByte(&byte, -4);
        }
        EXPECT_TRUE(reader.StopFlag());
        EXPECT_FALSE(reader.EndOfData());
        EXPECT_EQ(reader.Read1Byte(), 0);
        EXPECT_EQ(reader.Position(), 0);
        // A progress report overwrites the flag.
        reader.StartCallBack();
        EXPECT_FALSE(reader.StopFlag());
        EXPECT_EQ(reader.Read1Byte(), Sequence(1)[0]);
    }
}

// The 128-byte header is skipped only when CheckMacBinary is set, bytes 0 and 74 are both zero,
// and the data is longer than 128 bytes. With exactly 128 bytes it starts at 0. The 70000-byte
// case is larger than one buffer.
TEST_P(ReadStreamTest, MacBinaryHeaderIsSkippedOnlyWhenItCanBeThere) {
    struct Case {
        size_t size;
        bool zeroAt0;
        bool zeroAt74;
        bool check;
        int64_t start;
    };
    const Case cases[] = {
        {129, true, true, true, 128}, {128, true, true, true, 0},  {200, false, true, true, 0},
        {200, true, false, true, 0},  {200, true, true, false, 0}, {70000, true, true, true, 128},
    };
    for (const Case& k : cases) {
        Bytes data = Sequence(k.size);
        // All zeros become 1, so the only zero bytes are the ones each case places at 0 and 74.
        std::replace(data.begin(), data.end(), uint8_t(0), uint8_t(1));
        data[0] = k.zeroAt0 ? 0 : 5;
        data[74] = k.zeroAt74 ? 0 : 5;
        Source source(GetParam(), data);
        TGLDCustomReadStream reader;
        reader.CheckMacBinary = k.check;
        reader.SetLoadStream(*source.stream, 0);
        EXPECT_EQ(reader.Position(), k.start) << k.size;
        EXPECT_EQ(reader.Read1Byte(), data[size_t(k.start)]) << k.size;
    }
}

// The zeros at 20 and 94 make a MacBinary header at the stream's starting position. DataSize still
// reports the 300 that was requested.
TEST_P(ReadStreamTest, FlushLeavesTheSourceBehindTheLastByteConsumed) {
    Bytes data = Sequence(1000);
    data[20] = 0;
    data[20 + 74] = 0;
    Source source(GetParam(), data);
    source.stream->SetPosition(20);
    TGLDCustomReadStream reader;
    reader.CheckMacBinary = true;
    reader.SetLoadStream(*source.stream, 300);
    EXPECT_EQ(reader.StartPosition(), 20);
    EXPECT_EQ(reader.DataSize(), 300);
    reader.ReadSkipByte(100);
    reader.ReadWord();
    reader.FlushStream();
    // The skipped MacBinary header counts as consumed.
    EXPECT_EQ(source.stream->Position(), 20 + 128 + 100 + 2);
    // The data size bounds reading although the stream goes on.
    reader.SetLoadStream(*source.stream, 10);
    // The second attach starts at 250 with a size of 10, so after skipping 10 nothing is left and
    // the next read fails.
    reader.ReadSkipByte(10);
    EXPECT_EQ(reader.Read1Byte(), 0);
    EXPECT_TRUE(reader.EndOfData());
}

// With a memory source the whole remaining memory acts as the buffer, so the requested size of
// 1000 is clamped to the 50 bytes present.
TEST(ReadStream, MemorySourceIsReadInPlaceAndBoundedByItsMemory) {
    TMemoryStream memory;
    const Bytes data = Sequence(50);
    memory.Write(data.data(), 50);
    memory.SetPosition(0);
    TGLDCustomReadStream reader;
    // A size beyond the memory must not read past it.
    reader.SetLoadStream(memory, 1000);
    EXPECT_EQ(reader.DataSize(), 50);
    EXPECT_EQ(reader.BytesInBuffer(), 50);
    Bytes block(60);
    reader.ReadByte(block.data(), 60);
    EXPECT_TRUE(reader.EndOfData());
}

// ReadInPlace returns a pointer into the reader's buffer and advances Position by the count.
TEST_P(ReadStreamTest, InPlaceReadsHandOutBufferedBytesOnly) {
    const Bytes data = Sequence(size_t(TGLDCustomReadStream::kReadBufferSize) + 100);
    Source source(GetParam(), data);
    TGLDCustomReadStream reader;
    reader.SetLoadStream(*source.stream, 0);
    reader.ReadSkipByte(10);
    const uint8_t* block = reader.ReadInPlace(20);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(std::equal(block, block + 20, data.begin() + 10));
    EXPECT_EQ(reader.Position(), 30);

    // More than the buffer holds: a memory source has it all, a buffered one gives nothing.
    const int64_t rest = int64_t(data.size()) - 30;
    // A memory source has every byte in its buffer, while a buffered source holds only the current
    // fill, so this request succeeds only for memory.
    const uint8_t* all = reader.ReadInPlace(rest);
    if (GetParam() == SourceKind::Memory) {
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(all[rest - 1], data.back());
        EXPECT_EQ(reader.ReadInPlace(1), nullptr) << "nothing behind the data";
    } else {
        EXPECT_EQ(all, nullptr);
        EXPECT_EQ(reader.Position(), 30) << "a refused request consumes nothing";
        EXPECT_EQ(reader.Read1Byte(), data[30]);
    }
    EXPECT_FALSE(reader.EndOfData()) << "a refused request sets no flag";
    EXPECT_FALSE(reader.StopFlag());
    // Unlike ReadByte with a count of 0, ReadInPlace(0) returns nullptr without setting the stop
    // flag.
    EXPECT_EQ(reader.ReadInPlace(0), nullptr);
    EXPECT_FALSE(reader.StopFlag());
}

INSTANTIATE_TEST_SUITE_P(Sources, ReadStreamTest,
                         ::testing::Values(SourceKind::Memory, SourceKind::Buffered));

// ---- Progress ----

class RecordingReader : public TGLDCustomReadStream {
public:
    // Returning true asks the reader to stop. The flag follows only the most recent report.
    bool CallBackProc(int percent) override {
        reported.push_back(percent);
        return percent == stopAt;
    }
    std::vector<int> reported;
    int stopAt = -1;
};

// SetCallBackParam takes a mode, a total and the percent at which the phase ends. The span is that
// end minus 1 minus the base: 30 - 1 - 0 = 29, then 98 - 1 - 29 = 68. An end of 0 takes all that
// is left: 99 - 97 = 2.
TEST(ReadStreamProgress, PhasesShareThePointsLeft) {
    RecordingReader reader;
    reader.StartCallBack();
    EXPECT_EQ(reader.Progress().Left(), 99);
    reader.SetCallBackParam(TGLDCustomReadStream::kProgressByPosition, 0, 30);
    EXPECT_EQ(reader.Progress().Base(), 0);
    EXPECT_EQ(reader.Progress().Span(), 29);
    reader.SetCallBackParam(TGLDCustomReadStream::kProgressByCount, 1000, 98);
    EXPECT_EQ(reader.Progress().Base(), 29);
    EXPECT_EQ(reader.Progress().Span(), 68);
    reader.SetCallBackParam(TGLDCustomReadStream::kProgressByPosition, 0, 0);
    EXPECT_EQ(reader.Progress().Base(), 97);
    EXPECT_EQ(reader.Progress().Span(), 2);
    EXPECT_EQ(reader.Progress().Divisor(), 1);  // no data: the divisor is never 0
}

// Reports are made only when the value grows. StartCallBack reports 0 and EndCallBack reports 100,
// bracketing the phase values.
TEST(ReadStreamProgress, ValuesOnlyGrowAndFollowTheMode) {
    RecordingStream stream(Sequence(1000));
    RecordingReader reader;
    reader.SetLoadStream(stream, 0);
    reader.StartCallBack();
    reader.SetCallBackParam(TGLDCustomReadStream::kProgressByPosition, 0, 50);  // 49 points by position
    reader.ReadSkipByte(500);
    reader.DoCallBack(0);                                                    // 49 x 500 / 1000 = 24
    reader.DoCallBack(0);                                                    // same value: not reported again
    reader.SetCallBackParam(TGLDCustomReadStream::kProgressByCount, 10, 0);  // the 50 left from 49, by count
    reader.DoCallBack(1);                                                    // 49 + 5
    reader.DoCallBack(0);                                                    // 49: would go back
    reader.DoCallBack(99);  // beyond the total: the whole span, 99
    reader.EndCallBack();
    EXPECT_EQ(reader.reported, (std::vector<int>{0, 24, 54, 99, 100}));
}

// The stop flag is set by the report of 5 and cleared by the report of 6, because CallBackProc
// returned false for it.
TEST(ReadStreamProgress, CallbackAsksToStopUntilTheNextReport) {
    RecordingStream stream(Sequence(100));
    RecordingReader reader;
    reader.SetLoadStream(stream, 0);
    reader.stopAt = 5;
    reader.StartCallBack();
    reader.SetCallBackParam(TGLDCustomReadStream::kProgressByCount, 99, 0);
    reader.DoCallBack(5);
    EXPECT_TRUE(reader.StopFlag());
    EXPECT_EQ(reader.Read1Byte(), 0);
    reader.DoCallBack(6);
    EXPECT_FALSE(reader.StopFlag());
}

// ---- Writer ----

class WriteStreamTest : public ::testing::Test {
protected:
    // The target starts empty, and SetUp attaches the writer to it before each test.
    RecordingStream target{{}};
    TGLDCustomWriteStream writer;
    void SetUp() override { writer.SetWriteStream(target); }
};

// Nothing reaches the target before FlushStream, and TotalWritten counts the 13 flushed bytes.
TEST_F(WriteStreamTest, IntegersInBothByteOrders) {
    writer.Write1Byte(0x01);
    writer.WriteWord(0x0302);
    writer.WriteMWord(0x0405);
    writer.WriteDWord(0x09080706);
    writer.WriteMDWord(0x0A0B0C0D);
    EXPECT_TRUE(target.Data().empty());
    writer.FlushStream();
    EXPECT_EQ(target.Data(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(writer.TotalWritten(), 13);
}

// 65519 bytes are buffered, while 65520 bypass the buffer. After WriteWord the buffer holds 65521,
// which is flushed as one write before the large block is written directly.
TEST_F(WriteStreamTest, BlocksBelowTheBypassSizeAreBufferedLargerOnesGoStraight) {
    const Bytes small = Sequence(65519);
    const Bytes large = Sequence(65520);
    writer.WriteByte(small.data(), int64_t(small.size()));
    EXPECT_TRUE(target.writes.empty());
    EXPECT_EQ(writer.BytesInBuffer(), 65519);
    writer.WriteWord(0xAABB);
    writer.WriteByte(large.data(), int64_t(large.size()));
    // The buffer is emptied first, then the large block goes straight to the target.
    EXPECT_EQ(target.writes, (std::vector<int64_t>{65521, 65520}));
    writer.WriteMWord(0xCCDD);
    writer.FlushStream();
    Bytes expected = small;
    expected.push_back(0xBB);
    expected.push_back(0xAA);
    expected.insert(expected.end(), large.begin(), large.end());
    expected.push_back(0xCC);
    expected.push_back(0xDD);
    EXPECT_EQ(target.Data(), expected);
    EXPECT_EQ(writer.TotalWritten(), int64_t(expected.size()));
}

// Once the buffer holds 65535 bytes, the next value flushes it first, leaving only the word's 2
// bytes buffered.
TEST_F(WriteStreamTest, BufferNeverHoldsMoreThan65535Bytes) {
    for (int i = 0; i < 65535; ++i) {
        writer.Write1Byte(uint8_t(i));
    }
    EXPECT_TRUE(target.writes.empty());
    writer.WriteWord(1);
    EXPECT_EQ(target.writes, (std::vector<int64_t>{65535}));
    EXPECT_EQ(writer.BytesInBuffer(), 2);
}

// The zero-length write sets the stop flag, so the later writes are dropped. FlushStream still
// writes the one byte buffered before.
TEST_F(WriteStreamTest, ZeroLengthWriteStopsFurtherWrites) {
    writer.Write1Byte(1);
    writer.WriteByte(nullptr, 0);
    EXPECT_TRUE(writer.StopFlag());
    writer.Write1Byte(2);
    writer.WriteMDWord(3);
    writer.FlushStream();
    EXPECT_EQ(target.Data(), (Bytes{1}));
}

// The writer's phases mirror the reader's: 29 × 5 / 10 = 14, then 29 + 70 × 1 / 3 = 52.
TEST_F(WriteStreamTest, ProgressPhasesByCount) {
    struct Recording : TGLDCustomWriteStream {
        std::vector<int> reported;
        bool CallBackProc(int percent) override {
            reported.push_back(percent);
            return false;
        }
    } recording;
    recording.StartCallBack();
    recording.SetCallBackParam(0, 10, 30);  // the mode is not looked at: 29 points in 10 steps
    recording.DoCallBack(5);                // 14
    recording.SetCallBackParam(1, 3, 0);    // 70 points in 3 steps
    recording.DoCallBack(1);                // 29 + 23
    recording.DoCallBack(3);                // 99
    recording.EndCallBack();
    EXPECT_EQ(recording.reported, (std::vector<int>{0, 14, 52, 99, 100}));
}

// RAVPixelFormat maps the unlisted counts 2 and 0 to pf24bit. RAVBitCount gives 24 for pfDevice,
// 15 for pfCustom, 1 for 0x81 and 24 for 0x7F.
TEST(PixelFormat, BitCountsAndFormats) {
    struct Case {
        int bits;
        TPixelFormat format;
    };
    const Case toFormat[] = {{1, pf1bit},   {4, pf4bit},   {8, pf8bit},  {15, pf15bit}, {16, pf16bit},
                             {32, pf32bit}, {24, pf24bit}, {2, pf24bit}, {0, pf24bit}};
    for (const Case& k : toFormat) {
        EXPECT_EQ(RAVPixelFormat(k.bits), k.format) << k.bits;
    }
    const Case toBits[] = {
        {24, pfDevice},          {1, pf1bit},   {4, pf4bit},   {8, pf8bit},    {15, pf15bit},
        {16, pf16bit},           {24, pf24bit}, {32, pf32bit}, {15, pfCustom}, {1, TPixelFormat(0x81)},
        {24, TPixelFormat(0x7F)}};
    for (const Case& k : toBits) {
        EXPECT_EQ(RAVBitCount(k.format), k.bits) << int(k.format);
    }
}

// ---- Graphic streams ----

// Reads width, height and bit count bytes, then a palette count and that many grey entries.
class TinyDecoder : public TGLDCustomGraphicReadStream {
public:
    // Progress is counted over 2 steps spanning all 99 points, so DoCallBack(1) reports 99 × 1 / 2
    // = 49. When failAfterHeader is set, the throw comes after the palette has been read but
    // before CreateDIB, which tests cleanup with a color buffer still held.
    void ReadStream() override {
        StartCallBack();
        SetCallBackParam(kProgressByCount, 2, 0);
        Width = Read1Byte();
        Height = Read1Byte();
        BitCount = Read1Byte();
        PaletteCount = Read1Byte();
        TGLDPalRGB* colors = PaletteCount > 0 ? CreateColorBuf() : nullptr;
        for (int i = 0; i < PaletteCount; ++i) {
            const uint8_t level = Read1Byte();
            colors[i] = TGLDPalRGB{level, level, level, 0};
        }
        if (failAfterHeader) {
            throw EVAROVE("tiny: failed");
        }
        DoCallBack(1);
        CreateDIB();
        Bitmap->SetPixel(0, 0, clWhite);
        EndCallBack();
    }
    bool failAfterHeader = false;
};

// During the load, OnChange fires 0 times and is restored afterwards. Transparent is cleared,
// BitCount 8 gives pf8bit, and the palette comes from the color buffer. The stream ends at 6,
// which is 4 header bytes plus 2 palette bytes, even though the reader buffered all 8 bytes, and
// the color buffer is released.
TEST(GraphicReadStream, LoadSilencesChangesAndBuildsTheBitmap) {
    RecordingStream stream({3, 2, 8, 2, 0x10, 0xF0, 0x77, 0x88});
    TBitmap bitmap(5, 5, pf24bit);
    bitmap.SetTransparent(true);
    int changes = 0;
    bitmap.OnChange = [&changes](TGraphic&) { ++changes; };
    std::vector<std::pair<TProgressStage, int>> progress;
    bitmap.OnProgress = [&progress](TGraphic&, TProgressStage stage, int percent, bool, const TRect&,
                                    const std::string&) { progress.emplace_back(stage, percent); };

    TinyDecoder decoder;
    decoder.LoadFromStream(bitmap, stream, 0);

    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(bitmap.OnChange);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    EXPECT_FALSE(bitmap.Transparent());
    EXPECT_EQ(bitmap.Palette(), (TPaletteEntries{{0x10, 0x10, 0x10, 0}, {0xF0, 0xF0, 0xF0, 0}}));
    EXPECT_EQ(stream.Position(), 6);
    EXPECT_EQ(decoder.ColorBuf(), nullptr);
    const std::vector<std::pair<TProgressStage, int>> expected = {
        {TProgressStage::psStarting, 0}, {TProgressStage::psRunning, 49}, {TProgressStage::psEnding, 100}};
    EXPECT_EQ(progress, expected);
}

// The exception propagates, yet OnChange is restored, the color buffer is released, and the stream
// sits at 5: 4 header bytes plus 1 palette byte.
TEST(GraphicReadStream, FailedLoadStillRestoresAndFlushes) {
    RecordingStream stream({3, 2, 8, 1, 0x10, 0x77});
    TBitmap bitmap(1, 1, pf24bit);
    bitmap.OnChange = [](TGraphic&) {};
    TinyDecoder decoder;
    decoder.failAfterHeader = true;
    EXPECT_THROW(decoder.LoadFromStream(bitmap, stream, 0), EVAROVE);
    EXPECT_TRUE(bitmap.OnChange);
    EXPECT_EQ(stream.Position(), 5);
    EXPECT_EQ(decoder.ColorBuf(), nullptr);
}

class TinyEncoder : public TGLDCustomGraphicWriteStream {
public:
    // Writes the width big-endian, so 300 becomes 0x01 0x2C.
    void WriteStream() override {
        WriteMWord(uint16_t(Bitmap->Width()));
        if (fail) {
            throw EVAROVE("tiny: failed");
        }
    }
    bool fail = false;
};

// When the encoder throws, its buffered bytes are never flushed, so the target stays empty.
TEST(GraphicWriteStream, SaveFlushesOnlyWhenTheEncoderSucceeds) {
    const TBitmap bitmap(300, 1, pf24bit);
    for (bool fail : {false, true}) {
        RecordingStream stream({});
        TinyEncoder encoder;
        encoder.fail = fail;
        if (fail) {
            EXPECT_THROW(encoder.SaveToStream(bitmap, stream), EVAROVE);
            EXPECT_TRUE(stream.Data().empty());
        } else {
            encoder.SaveToStream(bitmap, stream);
            EXPECT_EQ(stream.Data(), (Bytes{0x01, 0x2C}));
        }
    }
}

}  // namespace
