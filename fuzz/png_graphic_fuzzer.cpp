// Loads arbitrary bytes through the PNG graphic object with every load option, into its own bitmap
// or a caller's, then saves what it holds again: hostile files must end in our exception, and a
// picture that loaded must save.
#include <cstdlib>
#include <string>

#include "Bitmap.h"
#include "Exception.h"
#include "MemoryStream.h"
#include "RowCodingHooks.h"
#include "Varove.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The options come from the length, so that every byte of the file is left to the PNG.
    const size_t options = size % 32;
    TMemoryStream stream;
    stream.Write(data, int64_t(size));
    stream.SetPosition(0);

    TBitmap external;
    TBitmap externalAlpha;
    TVAROVE png;
    png.KeepHighColor = (options & 1) != 0;
    png.CheckMacBinary = (options & 2) != 0;
    if ((options & 4) != 0) {
        png.SetImage(&external);
    }
    if ((options & 8) != 0) {
        png.SetABmp(&externalAlpha);
    }
    if ((options & 16) != 0) {
        png.Password = "fuzz";
        png.OnPassword = FuzzPasswordHook();
        png.OnDecode = FuzzRowDecoder();
    }
    try {
        png.LoadFromStream(stream);
    } catch (const Exception&) {
        return 0;
    }
    if (png.Empty() || int64_t(png.Width()) * png.Height() > (int64_t(1) << 20)) {
        return 0;
    }
    TMemoryStream saved;
    try {
        png.SaveToStream(saved);
    } catch (const Exception&) {
        std::abort();  // what loaded must save
    }
    return 0;
}
