/*
 * Decides from a PNG header how each unfiltered row becomes a bitmap row, and provides the row
 * converters. CheckImageFormat picks a gray, RGB or palette format, each pairing a target bit
 * count, PNG bits per pixel, a reported depth and a converter. Interlaced images then get
 * interlace placers. The converters write colour in bitmap layout and send alpha to a separate
 * 8-bit plane as 255 - alpha. ConvertPAlpha builds that plane for palette pictures from a
 * per-index table.
 */
#include "PngConvert.h"

#include <algorithm>

#include "Bitmap.h"
#include "PngSwizzle.h"
#include "PngTypes.h"

namespace {

constexpr uint8_t kOpaque = 0xFF;

// The alpha bitmap stores 255 - alpha.
inline uint8_t Transparency(uint8_t alpha) { return uint8_t(kOpaque - alpha); }

// A 5-6-5 word from 8-bit red, green and blue, stored low byte first.
inline void StoreHighColor(uint8_t* target, uint8_t red, uint8_t green, uint8_t blue) {
    // Takes the top 5, 6 and 5 bits. For (255, 128, 0): 31<<11 | 32<<5 | 0 = 0xFC00, stored as
    // 0x00 then 0xFC.
    const unsigned word = unsigned(red >> 3) << 11 | unsigned(green >> 2) << 5 | unsigned(blue >> 3);
    target[0] = uint8_t(word);
    target[1] = uint8_t(word >> 8);
}

// Two 2-bit pixels (a nibble of the PNG row) as two 4-bit pixels (a byte of the bitmap row).
constexpr uint8_t SpreadTwoBitPair(unsigned pair) { return uint8_t((pair >> 2) << 4 | (pair & 3)); }

// Indexed by one nibble of a 2-bit row. Nibble 13 (pixels 3 and 1) gives 0x31.
constexpr std::array<uint8_t, 16> kSpreadTwoBitPair{
    SpreadTwoBitPair(0),  SpreadTwoBitPair(1),  SpreadTwoBitPair(2),  SpreadTwoBitPair(3),
    SpreadTwoBitPair(4),  SpreadTwoBitPair(5),  SpreadTwoBitPair(6),  SpreadTwoBitPair(7),
    SpreadTwoBitPair(8),  SpreadTwoBitPair(9),  SpreadTwoBitPair(10), SpreadTwoBitPair(11),
    SpreadTwoBitPair(12), SpreadTwoBitPair(13), SpreadTwoBitPair(14), SpreadTwoBitPair(15),
};

constexpr int kBitDepth1 = 1;
constexpr int kBitDepth2 = 2;
constexpr int kBitDepth4 = 4;
constexpr int kBitDepth8 = 8;
constexpr int kBitDepth16 = 16;
constexpr int kColorSamples = 3;
constexpr int kHighColorBits = 16;
constexpr int kTrueColorBits = 24;
constexpr int kSignificantRedBits = 5;
constexpr int kSignificantBlueBits = 5;
constexpr int kSignificantGreen555 = 5;
constexpr int kSignificantGreen565 = 6;
constexpr int kReportedDepth555 = 15;
constexpr int kReportedDepth565 = 16;

TPNGImageFormat Format(int targetBits, int pngBits, int sourceDepth, TRowConverter converter) {
    TPNGImageFormat format;
    format.TargetBitCount = targetBits;
    format.PngBitsPerPixel = pngBits;
    format.SourceBitDepth = sourceDepth;
    format.Converter = converter;
    return format;
}

TPNGImageFormat GrayFormat(const TPNGImageHeader& header) {
    const int depth = header.BitDepth;
    // Gray with alpha is accepted only at 8 and 16 bits; lower depths throw.
    if (header.HasAlphaChannel) {
        switch (depth) {
            case kBitDepth8:
                // Gray plus alpha takes 16 PNG bits per pixel, and the gray byte goes to an 8-bit
                // bitmap.
                return Format(8, 16, depth, ChangeGray8A);
            case kBitDepth16:
                // Each 16-bit sample keeps only its high byte, for gray and for alpha alike.
                return Format(8, 32, depth, ChangeGray16A);
            case kBitDepth1:
            case kBitDepth2:
            case kBitDepth4:
                throw EVAROVE("Read Header(PNG): not Use AlphaChannel");
            default:
                throw EVAROVE("Read Header(PNG): Error Bitdepth");
        }
    }
    switch (depth) {
        case kBitDepth1:
            return Format(1, 1, depth, ConvertNone);
        case kBitDepth2:
            // 2-bit gray is widened to a 4-bit bitmap by Change2to4.
            return Format(4, 2, depth, Change2to4);
        case kBitDepth4:
            return Format(4, 4, depth, ConvertNone);
        case kBitDepth8:
            return Format(8, 8, depth, ConvertNone);
        case kBitDepth16:
            return Format(8, 16, depth, ChangeGray16);
        default:
            throw EVAROVE("Read Header(PNG): Error Bitdepth");
    }
}

// Green's significant bits when sBIT marks the picture as 5-5-5 or 5-6-5, else 0.
int HighColorGreenBits(uint32_t significantBits) {
    // Unpacks sBIT as TPNGImageHeader packs it; the alpha byte is not looked at.
    const int red = int(significantBits & 0xFF);
    const int green = int((significantBits >> 8) & 0xFF);
    const int blue = int((significantBits >> 16) & 0xFF);
    // sBIT 5,6,5 returns 6 (reported depth 16), 5,5,5 returns 5 (reported 15), and 8,8,8 returns
    // 0, which stays on the 24-bit path.
    if (red == kSignificantRedBits && blue == kSignificantBlueBits &&
        (green == kSignificantGreen555 || green == kSignificantGreen565)) {
        return green;
    }
    return 0;
}

TPNGImageFormat RGBFormat(const TPNGImageHeader& header) {
    const int depth = header.BitDepth;
    const int samples = header.HasAlphaChannel ? kColorSamples + 1 : kColorSamples;
    if (depth == kBitDepth8) {
        // 16-bit samples always take the 24-bit path: the 16-bit converters read 8-bit samples only.
        const int greenBits = header.KeepHighColor ? HighColorGreenBits(header.SignificantBits) : 0;
        if (greenBits != 0) {
            // The bitmap is 16-bit; the PNG pixel is still 24 or 32 bits.
            const int reported = greenBits == kSignificantGreen555 ? kReportedDepth555 : kReportedDepth565;
            return Format(kHighColorBits, samples * depth, reported,
                          header.HasAlphaChannel ? RGBAtoBGRA16 : RGBtoBGR16);
        }
        return Format(kTrueColorBits, samples * depth, kColorSamples * depth,
                      header.HasAlphaChannel ? RGBAtoBGRA32 : RGBtoBGR24);
    }
    if (depth == kBitDepth16) {
        // 16-bit samples go to a 24-bit bitmap. The PNG pixel is 48 or 64 bits and the reported
        // depth is 48.
        return Format(kTrueColorBits, samples * depth, kColorSamples * depth,
                      header.HasAlphaChannel ? RGBAtoBGRA64 : RGBtoBGR48);
    }
    throw EVAROVE("Read Header(PNG): Error BitDepth");
}

TPNGImageFormat PaletteFormat(const TPNGImageHeader& header) {
    const int depth = header.BitDepth;
    switch (depth) {
        case kBitDepth1:
        case kBitDepth4:
        case kBitDepth8:
            // 1-, 4- and 8-bit index rows already match the bitmap and pass through unchanged.
            return Format(depth, depth, depth, ConvertNone);
        case kBitDepth2:
            return Format(4, 2, depth, Change2to4);
        default:
            throw EVAROVE("Read Header(PNG): Error BitDepth");
    }
}

// Palette index of pixel x of a 1-, 4- or 8-bit row.
inline uint8_t PaletteIndex(const uint8_t* row, int x, int bits) {
    switch (bits) {
        case 1:
            // Bit 7 is the leftmost pixel: x = 10 reads byte 1, shifted right by 5.
            return uint8_t((row[x >> 3] >> (7 - (x & 7))) & 1);
        case 4:
            // The even pixel is in the high nibble.
            return uint8_t((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
        default:
            return row[x];
    }
}

}  // namespace

// Returning source makes the placer read the PNG row directly, with no copy.
const uint8_t* ConvertNone(const uint8_t* source, uint8_t*, uint8_t*, int) { return source; }

const uint8_t* Change2to4(const uint8_t* source, uint8_t* converted, uint8_t*, int pixels) {
    // Each output byte holds two pixels, so 5 pixels give 3 bytes. Output byte i comes from one
    // nibble of source byte i>>1: the high nibble for even i.
    const int outBytes = (pixels + 1) / 2;
    for (int i = 0; i < outBytes; ++i) {
        const uint8_t packed = source[i >> 1];
        converted[i] = kSpreadTwoBitPair[(i & 1) ? packed & 0x0F : packed >> 4];
    }
    return converted;
}

const uint8_t* ChangeGray16(const uint8_t* source, uint8_t* converted, uint8_t*, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        // The samples are big-endian, so the high byte is at 2i.
        converted[i] = source[2 * i];
    }
    return converted;
}

const uint8_t* ChangeGray8A(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        converted[i] = source[2 * i];
        // The gray byte is at 2i and the alpha at 2i+1; the alpha is stored inverted.
        alpha[i] = Transparency(source[2 * i + 1]);
    }
    return converted;
}

const uint8_t* ChangeGray16A(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        // Four bytes per pixel: the high bytes of gray and alpha sit at 4i and 4i+2.
        converted[i] = source[4 * i];
        alpha[i] = Transparency(source[4 * i + 2]);
    }
    return converted;
}

const uint8_t* RGBtoBGR16(const uint8_t* source, uint8_t* converted, uint8_t*, int pixels) {
    for (int i = 0; i < pixels; ++i, source += 3) {
        // Reads 3 bytes per pixel and writes a 2-byte word.
        StoreHighColor(converted + 2 * i, source[0], source[1], source[2]);
    }
    return converted;
}

const uint8_t* RGBtoBGR24(const uint8_t* source, uint8_t* converted, uint8_t*, int pixels) {
    SwapRedBlue24(source, converted, pixels);
    return converted;
}

const uint8_t* RGBtoBGR48(const uint8_t* source, uint8_t* converted, uint8_t*, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        // Six bytes per pixel; the high bytes of red, green and blue are at 0, 2 and 4, and they
        // are written blue first.
        converted[3 * i] = source[6 * i + 4];
        converted[3 * i + 1] = source[6 * i + 2];
        converted[3 * i + 2] = source[6 * i];
    }
    return converted;
}

const uint8_t* RGBAtoBGRA16(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels) {
    for (int i = 0; i < pixels; ++i, source += 4) {
        // Four source bytes per pixel, with alpha at offset 3.
        StoreHighColor(converted + 2 * i, source[0], source[1], source[2]);
        alpha[i] = Transparency(source[3]);
    }
    return converted;
}

const uint8_t* RGBAtoBGRA32(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels) {
    SplitRedBlueAlpha32(source, converted, alpha, pixels);
    return converted;
}

const uint8_t* RGBAtoBGRA64(const uint8_t* source, uint8_t* converted, uint8_t* alpha, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        // Eight bytes per pixel; the high byte of alpha is at offset 6, and the colour goes to 3
        // bytes.
        converted[3 * i] = source[8 * i + 4];
        converted[3 * i + 1] = source[8 * i + 2];
        converted[3 * i + 2] = source[8 * i];
        alpha[i] = Transparency(source[8 * i + 6]);
    }
    return converted;
}

TPNGImageFormat CheckImageFormat(const TPNGImageHeader& header) {
    TPNGImageFormat format;
    switch (header.ColorKind) {
        case pckGray:
            format = GrayFormat(header);
            break;
        case pckRGB:
            format = RGBFormat(header);
            break;
        case pckPalette:
            format = PaletteFormat(header);
            break;
        default:
            // Image data before any header: nothing to decode.
            return format;
    }
    if (header.Interlaced) {
        // Interlace placers are chosen by the target bit count.
        format.PixelPlacer = InterlacedPlacer(format.TargetBitCount);
        format.AlphaPlacer = SetPixels_InterA;
        // Pass rows of 8-bit colour are swapped while placed instead of through a converted row.
        if (format.Converter == RGBtoBGR24) {
            // Only 8-bit RGB without alpha and off the high-colour path has this converter.
            format.Converter = ConvertNone;
            format.PixelPlacer = SetPixels_InterRGBtoBGR24;
        }
    }
    return format;
}

void ConvertPAlpha(const TBitmap& bitmap, const std::array<uint8_t, 256>& alphaTable, TBitmap& alpha) {
    const int bits = bitmap.BitCount();
    // Clamping to both sizes keeps mismatched bitmaps from being read or written out of range.
    const int width = std::min(bitmap.Width(), alpha.Width());
    const int height = std::min(bitmap.Height(), alpha.Height());
    for (int y = 0; y < height; ++y) {
        const uint8_t* indices = bitmap.ScanLine(y);
        uint8_t* target = alpha.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // An index whose table alpha is 64 stores 191 in the plane.
            target[x] = Transparency(alphaTable[PaletteIndex(indices, x, bits)]);
        }
    }
}
