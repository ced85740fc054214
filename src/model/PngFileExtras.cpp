/*
 * Walks a PNG file's chunks on its own, without the codec, to record header fields and the chunks
 * a save would lose. Each chunk's 8-byte head gives a big-endian length and a type; at most 16
 * bytes of data are read and a seek skips the rest with the 4-byte CRC. The walk stops at IEND, at
 * a short read or failed seek, or when the file cannot be opened, keeping what it found so far.
 */
#include "PngFileExtras.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kSignatureBytes = 8;
constexpr size_t kChunkHeadBytes = 8;
constexpr long kCrcBytes = 4;
// IHDR data begins with 4-byte width and height, so bit depth and colour type sit at offsets 8 and
// 9.
constexpr size_t kBitDepthOffset = 8;
constexpr size_t kColorTypeOffset = 9;
// Text a save writes again: the comment, and the name of the program that wrote the file (with
// their terminating zeros).
constexpr char kCommentKeyword[] = "Comment";
constexpr char kSoftwareKeyword[] = "Software";
// Enough for IHDR's first ten bytes and for either keyword with its zero.
constexpr size_t kDataBytesRead = 16;

uint32_t BigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void FindLostPngChunks(const std::string& path, TPngFileExtras& extras) {
    const std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "rb"));
    uint8_t head[kChunkHeadBytes] = {};
    if (!file || std::fread(head, 1, kSignatureBytes, file.get()) != kSignatureBytes) {
        return;
    }
    // Only the first bytes of a chunk's data are read; the rest is skipped.
    while (std::fread(head, 1, kChunkHeadBytes, file.get()) == kChunkHeadBytes) {
        const uint32_t length = BigEndian32(head);
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        uint8_t data[kDataBytesRead] = {};
        // Example: IHDR of length 13 reads all 13 bytes; a tEXt of length 100 reads 16 and the
        // seek skips 84 + 4.
        const size_t wanted = std::min<size_t>(length, kDataBytesRead);
        if (std::fread(data, 1, wanted, file.get()) != wanted) {
            return;
        }
        // wanted above 9 means byte 9 was read; a shorter IHDR leaves both fields as they were.
        if (type == "IHDR" && wanted > kColorTypeOffset) {
            extras.BitDepth = data[kBitDepthOffset];
            extras.ColorType = data[kColorTypeOffset];
        } else if (type == "tEXt") {
            const auto keywordIs = [&](const char* keyword, size_t size) {
                // sizeof counts the terminating zero, so a keyword such as "Comments" differs at
                // its eighth byte and counts as other text.
                return wanted >= size && std::memcmp(data, keyword, size) == 0;
            };
            const bool written = keywordIs(kCommentKeyword, sizeof kCommentKeyword) ||
                                 keywordIs(kSoftwareKeyword, sizeof kSoftwareKeyword);
            // Once set by any chunk, OtherText stays set.
            extras.OtherText = extras.OtherText || !written;
        } else if (type == "zTXt" || type == "iTXt") {
            extras.OtherText = true;
        } else if (type == "eXIf") {
            extras.Exif = true;
        } else if (type == "IEND") {
            return;
        }
        if (std::fseek(file.get(), long(length - wanted) + kCrcBytes, SEEK_CUR) != 0) {
            return;
        }
    }
}
