// Feeds arbitrary bytes to the BMP reader: it must either decode or raise our exception.
#include <cstddef>
#include <cstdint>

#include "AlphaPlane.h"
#include "Bitmap.h"
#include "BmpCodec.h"
#include "BmpPictureSize.h"
#include "Exception.h"
#include "MemoryStream.h"

namespace {

// RLE files may legally describe huge white pictures in a few bytes; checking every pixel of
// those would only slow the fuzzer down, so they get their corners checked instead.
constexpr int64_t kFullCheckPixels = int64_t(1) << 20;

bool IsSmall(const TBitmap& bitmap) { return int64_t(bitmap.Width()) * bitmap.Height() <= kFullCheckPixels; }

// Reads decoded pixels so that a wrong row size or buffer shows under the sanitizers.
void TouchPixels(const TBitmap& bitmap) {
    if (IsSmall(bitmap)) {
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                (void)bitmap.Pixel(x, y);
            }
        }
        return;
    }
    for (int y : {0, bitmap.Height() - 1}) {
        for (int x : {0, bitmap.Width() - 1}) {
            (void)bitmap.Pixel(x, y);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kFileHeaderSize = 14;
    if (size > kFileHeaderSize && SkipHugeBmp(data + kFileHeaderSize, size - kFileHeaderSize)) {
        return 0;
    }
    TMemoryStream stream;
    stream.WriteBuffer(data, int64_t(size));
    // Both ways of reading the fourth byte of 32-bit pixels without an alpha mask.
    for (TBmpUnmaskedAlpha unmasked : {TBmpUnmaskedAlpha::Unused, TBmpUnmaskedAlpha::Alpha}) {
        stream.SetPosition(0);
        TBitmap bitmap;
        TBitmap alpha;
        try {
            ReadBmp(stream, bitmap, &alpha, unmasked);
            TouchPixels(bitmap);
            if (!alpha.Empty() && !IsAlphaPlaneOf(alpha, bitmap.Width(), bitmap.Height())) {
                __builtin_trap();
            }
            if (IsSmall(bitmap)) {
                TMemoryStream rewritten;
                WriteBmp(bitmap, rewritten, alpha.Empty() ? nullptr : &alpha);
            }
        } catch (const Exception&) {
            // A file the reader refuses reads the same way with either rule.
            break;
        }
    }
    return 0;
}
