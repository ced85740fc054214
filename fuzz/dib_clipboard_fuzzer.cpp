// Feeds arbitrary bytes to the clipboard bitmap reader as device-independent-bitmap data: it must
// either decode or raise our exception, and a decoded picture must go back to clipboard bytes.
#include <cstddef>
#include <cstdint>

#include "Bitmap.h"
#include "BmpPictureSize.h"
#include "DibClipboard.h"
#include "Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (SkipHugeBmp(data, size)) {
        return 0;
    }
    TBitmap bitmap;
    try {
        DibToBitmap(data, size, bitmap);
    } catch (const Exception&) {
        return 0;
    }
    (void)BitmapToDib(bitmap);
    return 0;
}
