// Feeds arbitrary bytes to the PNG reader with every target and hook supplied.
// Replay a crashing input by passing its file to the fuzzer program.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "Exception.h"
#include "MemoryStream.h"
#include "PngChunkNames.h"
#include "RowCodingHooks.h"
#include "VarovestreamReader.h"

#ifdef TESSARD_LIBFUZZER
namespace {

// Under libFuzzer: pictures commit memory only for the rows their data delivers, so large ones are fuzzed
// too; only those near the reader's limit of 2^28 pixels are left out, since whitening one that ends early
// takes a gigabyte and seconds. The unit tests and tests/crashers cover the limit itself.
constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 26;

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// True when some IHDR in the data declares a picture above kMaxFuzzPixels (a side of 0 counting
// as 1, since a picture 0 pixels wide still has its rows decoded).
bool DeclaresHugePicture(const uint8_t* data, size_t size) {
    constexpr size_t kNameAndSize = 4 + 8;
    for (size_t at = 0; at + kNameAndSize <= size; ++at) {
        if (BigEndian32(data + at) != kChunkIHDR) {
            continue;
        }
        const uint64_t width = std::max<uint32_t>(BigEndian32(data + at + 4), 1);
        const uint64_t height = std::max<uint32_t>(BigEndian32(data + at + 8), 1);
        if (width * height > kMaxFuzzPixels) {
            return true;
        }
    }
    return false;
}

}  // namespace
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef TESSARD_LIBFUZZER
    if (DeclaresHugePicture(data, size)) {
        return 0;
    }
#endif
    TMemoryStream stream;
    stream.Write(data, int64_t(size));
    stream.SetPosition(0);

    TBitmap bitmap;
    TBitmap alpha;
    TPNGTime time;
    TPNGChromaticities chrm;
    TPNGGIFExtension gif;
    TVAROVELayerData layer;
    TVAROVEReadStream reader;
    reader.AlphaBitmap = &alpha;
    reader.Time = &time;
    reader.Chrm = &chrm;
    reader.GIFExt = &gif;
    reader.LayerData = &layer;
    // The file's length picks the 16-bit option, so both paths are explored.
    reader.KeepHighColor = (size & 1) != 0;
    reader.Password = "fuzz";
    reader.OnPassword = FuzzPasswordHook();
    reader.OnDecode = FuzzRowDecoder();
    try {
        reader.LoadFromStream(bitmap, stream, 0);
    } catch (const Exception&) {
        // Damaged files end in the codec's or the stream's exception; anything else is a finding.
    }
    return 0;
}
