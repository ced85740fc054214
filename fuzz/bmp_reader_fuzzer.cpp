// Feeds arbitrary bytes to the BMP reader: it must either decode or raise our exception.
#include "Bitmap.h"
#include "BmpCodec.h"
#include "Exception.h"
#include "MemoryStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, int64_t(size));
    stream.SetPosition(0);
    TBitmap bitmap;
    try {
        ReadBmp(stream, bitmap);
        // Touch every decoded pixel so that a wrong row size or buffer shows under the sanitizers.
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                (void)bitmap.Pixel(x, y);
            }
        }
        TMemoryStream rewritten;
        WriteBmp(bitmap, rewritten);
    } catch (const Exception&) {
    }
    return 0;
}
