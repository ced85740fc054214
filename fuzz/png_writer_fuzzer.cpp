// Writes bitmaps of every pixel format, size and palette with every writer option, the bitmap and
// the options taken from the fuzzer's bytes, and reads every output back with our reader: the
// writer must never fail on a valid bitmap, and what it writes must decode to the same size (and,
// for true-colour pictures written in colour, to the same pixels).
#include <cstdlib>

#include "Bitmap.h"
#include "Exception.h"
#include "FuzzInput.h"
#include "MemoryStream.h"
#include "Varove.h"
#include "VarovestreamReader.h"

namespace {

constexpr int kMaxSide = 96;
const TPixelFormat kFormats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
const TVAROVEFilterType kFilters[] = {gpfNone, gpfSub, gpfUp, gpfAvg, gpfPaeth, gpfJust};
const TVAROVECompressLevel kLevels[] = {gplNone, gplSpeed, gplDefault, gplBest};

TColor AnyColor(TFuzzInput& input) { return RGBColor(input.Byte(), input.Byte(), input.Byte()); }

TBitmap AnyBitmap(TFuzzInput& input) {
    const int width = int(input.Below(kMaxSide)) + 1;
    const int height = int(input.Below(kMaxSide)) + 1;
    TBitmap bitmap(width, height, kFormats[input.Below(std::size(kFormats))]);
    if (bitmap.BitCount() <= 8 && input.Flag()) {
        TPaletteEntries palette(input.Below(1u << bitmap.BitCount()) + 1);
        for (TRGBQuad& entry : palette) {
            entry = TRGBQuad{input.Byte(), input.Byte(), input.Byte(), 0};
        }
        bitmap.SetPalette(palette);
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int i = 0; i < bitmap.RowBytes(); ++i) {
            row[i] = input.Byte();
        }
    }
    return bitmap;
}

[[noreturn]] void Finding() { std::abort(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    TBitmap picture = AnyBitmap(input);
    TBitmap alpha(picture.Width(), picture.Height(), pf8bit);
    TVAROVE png;
    png.SetImage(&picture);
    png.FilterType = kFilters[input.Below(std::size(kFilters))];
    png.CompressLevel = kLevels[input.Below(std::size(kLevels))];
    png.InterlaceType = input.Flag() ? gptAdam7 : gptNone;
    png.GrayScale = input.Flag();
    png.SetIDATSize(int(input.Below(TVAROVE::kMaxIDATSize - TVAROVE::kMinIDATSize)) + TVAROVE::kMinIDATSize);
    if (input.Flag()) {
        for (int y = 0; y < alpha.Height(); ++y) {
            for (int x = 0; x < alpha.Width(); ++x) {
                alpha.ScanLine(y)[x] = input.Byte();
            }
        }
        png.SetABmp(&alpha);
        png.HasAlpha = true;
    }
    if (input.Flag()) png.SetTransColor(AnyColor(input));
    if (input.Flag()) png.BGColor = AnyColor(input);
    if (input.Flag()) png.Comment = std::string(input.Below(40), char(input.Byte()));
    png.Gamma = input.Flag() ? input.Below(300000) / 100000.0 : 0;
    png.UseSystemTime = false;

    TMemoryStream written;
    try {
        png.SaveToStream(written);
    } catch (const Exception&) {
        Finding();  // every bitmap made here is a valid picture
    }
    written.SetPosition(0);
    TBitmap decoded;
    TVAROVEReadStream reader;
    try {
        reader.LoadFromStream(decoded, written, 0);
    } catch (const Exception&) {
        Finding();
    }
    if (decoded.Width() != picture.Width() || decoded.Height() != picture.Height()) {
        Finding();
    }
    if (picture.BitCount() == 24 && !png.GrayScale) {
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                if (decoded.Pixel(x, y) != picture.Pixel(x, y)) {
                    Finding();
                }
            }
        }
    }
    return 0;
}
