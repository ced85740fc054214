// Feeds arbitrary bytes to the PNG reader with every target and hook supplied.
// Replay a crashing input by passing its file to the fuzzer program.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "Exception.h"
#include "MemoryStream.h"
#include "PngPictureSize.h"
#include "RowCodingHooks.h"
#include "VarovestreamReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (SkipHugePng(data, size)) {
        return 0;
    }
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
