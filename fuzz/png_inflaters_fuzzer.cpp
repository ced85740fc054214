// Decodes each input twice, with the fast inflater and with zlib alone, and requires the same
// outcome: the same message, the same pixels and alpha, the same side results. One difference is
// known and allowed: ISA-L accepts some Huffman tables that zlib refuses as incomplete or
// oversubscribed, and where the data never uses a missing code it decodes what zlib calls damaged.
// Replay a failing input by passing its file to the fuzzer program.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Exception.h"
#include "MemoryStream.h"
#include "PngPictureSize.h"
#include "RowCodingHooks.h"
#include "VarovestreamReader.h"

namespace {

struct TOutcome {
    std::string Message;
    TBitmap Picture;
    TBitmap Alpha;
    bool HasAlpha = false;
    TColor TransColor = clNone;
    TColor BGColor = clNone;
};

void Decode(const uint8_t* data, size_t size, bool fast, TOutcome& outcome) {
    TMemoryStream stream;
    stream.Write(data, int64_t(size));
    stream.SetPosition(0);
    TVAROVEReadStream reader;
    reader.FastInflate = fast;
    reader.AlphaBitmap = &outcome.Alpha;
    reader.KeepHighColor = (size & 1) != 0;
    reader.Password = "fuzz";
    reader.OnPassword = FuzzPasswordHook();
    reader.OnDecode = FuzzRowDecoder();
    try {
        reader.LoadFromStream(outcome.Picture, stream, 0);
    } catch (const Exception& error) {
        outcome.Message = error.what();
    }
    outcome.HasAlpha = reader.HasAlpha;
    outcome.TransColor = reader.TransColor;
    outcome.BGColor = reader.BGColor;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat() ||
        a.Palette() != b.Palette() || a.TransparentColor() != b.TransparentColor()) {
        return false;
    }
    // The rows lie one after the other; a picture 0 pixels wide has rows but no pixel memory.
    const size_t bytes = size_t(a.RowBytes()) * size_t(a.Height());
    return bytes == 0 || std::memcmp(a.ScanLine(0), b.ScanLine(0), bytes) == 0;
}

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// True when zlib stops in the file's image data (every IDAT chunk's data, joined) at a Huffman table.
bool ZlibRefusesATable(const uint8_t* data, size_t size) {
    constexpr size_t kSignatureBytes = 8;
    constexpr size_t kChunkHeaderBytes = 8;
    constexpr size_t kCrcBytes = 4;
    std::vector<uint8_t> idat;
    for (size_t at = kSignatureBytes; at + kChunkHeaderBytes <= size;) {
        const size_t length = BigEndian32(data + at);
        if (length > size - at - kChunkHeaderBytes) {
            break;
        }
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) {
            idat.insert(idat.end(), data + at + kChunkHeaderBytes, data + at + kChunkHeaderBytes + length);
        }
        at += kChunkHeaderBytes + length + kCrcBytes;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    std::vector<uint8_t> out(1 << 16);
    stream.next_in = idat.data();
    stream.avail_in = uInt(idat.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const std::string message = stream.msg != nullptr ? stream.msg : "";
    inflateEnd(&stream);
    for (const char* table : {"invalid code lengths set", "invalid literal/lengths set",
                              "invalid distances set", "invalid code -- missing end-of-block"}) {
        if (message == table) {
            return true;
        }
    }
    return false;
}

void Require(bool same, const char* what) {
    if (!same) {
        std::fprintf(stderr, "The two inflaters differ in %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (SkipHugePng(data, size)) {
        return 0;
    }
    TOutcome fast;
    Decode(data, size, true, fast);
    TOutcome zlib;
    Decode(data, size, false, zlib);
    if (fast.Message != zlib.Message && ZlibRefusesATable(data, size)) {
        return 0;
    }
    Require(fast.Message == zlib.Message, "the message");
    Require(SamePixels(fast.Picture, zlib.Picture), "the picture");
    Require(SamePixels(fast.Alpha, zlib.Alpha), "the alpha");
    Require(
        fast.HasAlpha == zlib.HasAlpha && fast.TransColor == zlib.TransColor && fast.BGColor == zlib.BGColor,
        "the side results");
    return 0;
}
