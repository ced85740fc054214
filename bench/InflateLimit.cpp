/*
 * Extracts a PNG file's compressed image stream and the exact size it inflates to. It then
 * inflates that stream with zlib, or with ISA-L when built with it, into one block of that size,
 * and succeeds only when the stream fills the block exactly.
 */
#include "InflateLimit.h"

#include <zlib.h>

#ifdef TESSARD_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <array>
#include <cstring>

namespace {

// A PNG has a signature, then for each chunk a length and a type before the data and a CRC after
// it.
constexpr size_t kSignatureBytes = 8;
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kChunkCrcBytes = 4;

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

struct Adam7Pass {
    int FirstColumn, ColumnStep, FirstRow, RowStep;
};
// Each pass is given as first column, column step, first row, row step.
constexpr std::array<Adam7Pass, 7> kAdam7Passes = {
    {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4}, {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}}};

// For size 10, first 4, step 8: (10-4+7)/8 = 1 column; the result is 0 when the size does not
// reach past the start.
int PassExtent(int size, int first, int step) { return size > first ? (size - first + step - 1) / step : 0; }

}  // namespace

std::vector<uint8_t> ConcatenatedIdat(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> idat;
    size_t at = kSignatureBytes;
    // Skips CRCs without checking them and stops at a truncated header or a length running past
    // the end, keeping the IDAT data gathered so far.
    while (at + kChunkHeaderBytes <= file.size()) {
        const size_t length = BigEndian32(&file[at]);
        const uint8_t* type = &file[at + 4];
        const size_t dataStart = at + kChunkHeaderBytes;
        if (length > file.size() - dataStart) break;
        if (std::memcmp(type, "IDAT", 4) == 0)
            idat.insert(idat.end(), file.begin() + ptrdiff_t(dataStart),
                        file.begin() + ptrdiff_t(dataStart + length));
        at = dataStart + length + kChunkCrcBytes;
    }
    return idat;
}

std::optional<PngHeader> ReadPngHeader(const std::vector<uint8_t>& file) {
    constexpr size_t kIhdrEnd = kSignatureBytes + kChunkHeaderBytes + 13;
    // IHDR must come first, with all 13 of its data bytes present.
    if (file.size() < kIhdrEnd || std::memcmp(&file[kSignatureBytes + 4], "IHDR", 4) != 0)
        return std::nullopt;
    const uint8_t* data = &file[kSignatureBytes + kChunkHeaderBytes];
    PngHeader header;
    header.Width = int(BigEndian32(data));
    header.Height = int(BigEndian32(data + 4));
    header.BitDepth = data[8];
    header.ColorType = PngColorType(data[9]);
    header.Interlaced = data[12] == 1;
    return header;
}

size_t FilteredDataBytes(const PngHeader& header) {
    const size_t bitsPerPixel = size_t(ChannelsOf(header.ColorType)) * size_t(header.BitDepth);
    const auto passBytes = [&](int columns, int rows) {
        // Empty passes store no rows, not even filter bytes.
        if (columns == 0 || rows == 0) return size_t(0);
        // A filter-type byte leads each row, so a 2048-wide RGB 8 row is 6144 + 1 bytes.
        return ((size_t(columns) * bitsPerPixel + 7) / 8 + 1) * size_t(rows);
    };
    if (!header.Interlaced) return passBytes(header.Width, header.Height);
    size_t total = 0;
    for (const Adam7Pass& pass : kAdam7Passes)
        total += passBytes(PassExtent(header.Width, pass.FirstColumn, pass.ColumnStep),
                           PassExtent(header.Height, pass.FirstRow, pass.RowStep));
    return total;
}

bool InflateAlone(const std::vector<uint8_t>& compressed, size_t expectedSize, DecodedPixels& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = uInt(compressed.size());
    stream.next_out = out.Allocate(expectedSize);
    stream.avail_out = uInt(expectedSize);
    const int result = inflate(&stream, Z_FINISH);
    // Ending the stream early and leaving any output unfilled both count as failure.
    const bool complete = result == Z_STREAM_END && stream.avail_out == 0;
    inflateEnd(&stream);
    return complete;
}

#ifdef TESSARD_HAVE_ISAL
bool IsalInflateAlone(const std::vector<uint8_t>& compressed, size_t expectedSize, DecodedPixels& out) {
    constexpr size_t kZlibHeaderBytes = 2;
    if (compressed.size() < kZlibHeaderBytes) return false;
    inflate_state state;
    isal_inflate_init(&state);
    // Raw deflate mode: the zlib header is skipped by hand below and no checksum is verified.
    state.crc_flag = ISAL_DEFLATE;
    state.next_in = const_cast<uint8_t*>(compressed.data() + kZlibHeaderBytes);
    state.avail_in = uint32_t(compressed.size() - kZlibHeaderBytes);
    state.next_out = out.Allocate(expectedSize);
    state.avail_out = uint32_t(expectedSize);
    const int result = isal_inflate(&state);
    return result == ISAL_DECOMP_OK && state.block_state == ISAL_BLOCK_FINISH && state.avail_out == 0;
}
#endif
