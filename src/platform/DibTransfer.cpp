#include "DibTransfer.h"

#include <utility>

#include "AlphaPlane.h"
#include "Bitmap.h"
#include "BmpFormat.h"
#include "DibClipboard.h"
#include "Exception.h"

namespace {

constexpr size_t kCompressionOffset = 16;
// Where the alpha mask lies: inside a version-3 or later header, or after a 40-byte header with
// alpha bit fields.
constexpr size_t kAlphaMaskOffset = 52;

// Whether the bitmap's bit fields name an alpha mask.
bool DeclaresAlpha(const uint8_t* info, size_t infoSize) {
    if (infoSize < bmp::kV3InfoHeaderSize) {
        return false;
    }
    const uint32_t headerSize = bmp::ReadU32(info);
    const uint32_t compression = bmp::ReadU32(info + kCompressionOffset);
    const bool masksThere = (headerSize >= bmp::kV3InfoHeaderSize && compression == bmp::kBiBitfields) ||
                            compression == bmp::kBiAlphaBitfields;
    return masksThere && bmp::ReadU32(info + kAlphaMaskOffset) != 0;
}

}  // namespace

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
        // The reader takes alpha 0 in every pixel for a byte its writer left unused; a plug-in that
        // names an alpha mask means it: the picture is wholly transparent.
        if (decodedAlpha.Empty() && DeclaresAlpha(info, infoSize)) {
            decodedAlpha = NewAlphaPlane(bitmap.Width(), bitmap.Height(), kAlphaTransparent);
        }
        *alpha = std::move(decodedAlpha);
    }
    return bitmap.Height();
}
