// Decodes each input twice, with the fast inflater and with zlib alone, and requires the same
// outcome: the same message, the same pixels and alpha, the same side results.
// Replay a failing input by passing its file to the fuzzer program.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
    Require(fast.Message == zlib.Message, "the message");
    Require(SamePixels(fast.Picture, zlib.Picture), "the picture");
    Require(SamePixels(fast.Alpha, zlib.Alpha), "the alpha");
    Require(
        fast.HasAlpha == zlib.HasAlpha && fast.TransColor == zlib.TransColor && fast.BGColor == zlib.BGColor,
        "the side results");
    return 0;
}
