#include "DibTransfer.h"

#include "Bitmap.h"
#include "DibClipboard.h"
#include "Exception.h"

int SetDIBits(TBitmap& bitmap, const uint8_t* bits, size_t bitsSize, const uint8_t* info, size_t infoSize,
              TBitmap* alpha) {
    TBitmap decoded;
    TBitmap decodedAlpha;
    try {
        DibToBitmap(info, infoSize, bits, bitsSize, decoded, alpha != nullptr ? &decodedAlpha : nullptr);
    } catch (const Exception&) {
        return 0;
    }
    if (decoded.Empty() || decoded.Width() != bitmap.Width() || decoded.Height() != bitmap.Height()) {
        return 0;
    }
    bitmap.DrawAt(0, 0, decoded);
    if (alpha != nullptr) {
        *alpha = std::move(decodedAlpha);
    }
    return bitmap.Height();
}
