/*
 * Converts one bitmap row, or one Adam7 pass row, into PNG row bytes. ChooseWriterLineConverter
 * picks a converter from the source bit count and the grey and alpha flags, and returns it as a
 * plain function pointer that the writer calls with a TWriterLineSource naming the columns to
 * take. Packed 1- and 4-bit sources are copied or repacked, 8-bit indexes are copied or mapped,
 * and 15-, 16-, 24- and 32-bit colour is unpacked to RGB or grey. Alpha is stored inverted, so it
 * is flipped back and written after each pixel.
 */
#include "VarovestreamWriterPixels.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "PixelAccess.h"
#include "PngSwizzle.h"

namespace {
constexpr int kBitsPerByte = 8;
constexpr uint8_t kInvertedBits = 0xFF;
constexpr int kNibbleBits = 4;
constexpr uint8_t kLowNibble = 0x0F;
constexpr uint32_t kFiveBits = 0x1F;
constexpr uint32_t kSixBits = 0x3F;

using TUnitStep = std::integral_constant<int, 1>;

// A row taken from column 0 with step 1 is the whole bitmap row, so its bytes can be copied at
// once; pass rows start later or step wider.
bool IsWholeRow(const TWriterLineSource& source) { return source.FirstColumn == 0 && source.ColumnStep == 1; }

int PackedBytes(int pixels, int bits) {
    // Rounds up to whole bytes, in 64 bits: 13 pixels of 4 bits are 52 bits, and (52 + 7) / 8
    // gives 7 bytes.
    return int((int64_t(pixels) * bits + kBitsPerByte - 1) / kBitsPerByte);
}

// Runs body with the column step as a compile-time 1 for whole rows, so those loops vectorise.
template <typename Body>
void WithColumnStep(const TWriterLineSource& source, Body body) {
    // TUnitStep converts to 1 wherever body adds the step, so the same generic lambda serves both
    // cases.
    if (source.ColumnStep == 1) {
        body(TUnitStep{});
    } else {
        body(source.ColumnStep);
    }
}

// Picks pixels of 1 or 4 bits and packs them from the most significant end; a final partial byte
// is padded with zero bits.
void PackPixels(uint8_t* out, const TWriterLineSource& source, int bits) {
    // perByte is 8 at 1 bit and 2 at 4 bits; packed collects the picked pixels until a whole byte
    // is filled.
    const int perByte = kBitsPerByte / bits;
    const uint32_t mask = (1u << bits) - 1;
    uint32_t packed = 0;
    int filled = 0;
    for (int k = 0; k < source.Count; ++k) {
        const int x = source.FirstColumn + k * source.ColumnStep;
        // Pixel x lies in byte x / perByte, counted from the top bits: at 4 bits, x = 5 is in byte
        // 2 with shift 8 - 4 × 2 = 0, the low nibble.
        const int shift = kBitsPerByte - bits * (x % perByte + 1);
        packed = (packed << bits) | ((source.Pixels[x / perByte] >> shift) & mask);
        if (++filled == perByte) {
            *out++ = uint8_t(packed);
            packed = 0;
            filled = 0;
        }
    }
    // Left-aligns the leftover pixels: a single 4-bit pixel left over is shifted up by 4, which
    // leaves the low nibble zero.
    if (filled > 0) {
        *out = uint8_t(packed << (bits * (perByte - filled)));
    }
}

// The source bits or nibbles unchanged: whole rows at once, pass rows picked pixel by pixel.
void CopyPackedRow(uint8_t* out, const TWriterLineSource& source, int bits) {
    if (IsWholeRow(source)) {
        // RowBytes includes the fill bytes, so out must have room for the whole bitmap row and not
        // just Count pixels.
        std::memcpy(out, source.Pixels, size_t(source.RowBytes));
    } else {
        PackPixels(out, source, bits);
    }
}

void LineBits(uint8_t* out, const TWriterLineSource& source) { CopyPackedRow(out, source, 1); }

// Grey 1-bit rows: the bits, inverted when the palette runs from light to dark.
void LineBitsGray(uint8_t* out, const TWriterLineSource& source) {
    CopyPackedRow(out, source, 1);
    // Only the bytes that hold Count pixels are inverted: 10 pixels give 2 bytes.
    if (source.GrayMap[0] == kInvertedBits) {
        const int bytes = PackedBytes(source.Count, 1);
        for (int i = 0; i < bytes; ++i) {
            out[i] = uint8_t(~out[i]);
        }
    }
}

void LineNibbles(uint8_t* out, const TWriterLineSource& source) { CopyPackedRow(out, source, kNibbleBits); }

void LineNibblesGray(uint8_t* out, const TWriterLineSource& source) {
    CopyPackedRow(out, source, kNibbleBits);
    const uint8_t* map = source.GrayMap;
    const int bytes = PackedBytes(source.Count, kNibbleBits);
    // Each byte holds two 4-bit indexes, and each goes through GrayMap on its own, keeping only
    // its low 4 bits: byte 0x3A becomes map[3] in the high nibble and map[10] in the low nibble.
    for (int i = 0; i < bytes; ++i) {
        const uint8_t pair = out[i];
        out[i] = uint8_t((map[pair >> kNibbleBits] & kLowNibble) << kNibbleBits |
                         (map[pair & kLowNibble] & kLowNibble));
    }
}

void LineIndex(uint8_t* out, const TWriterLineSource& source) {
    if (IsWholeRow(source)) {
        std::memcpy(out, source.Pixels, size_t(source.RowBytes));
        return;
    }
    // Pass rows pick every ColumnStep-th byte, since each pixel is one byte.
    const uint8_t* pixel = source.Pixels + source.FirstColumn;
    for (int k = 0; k < source.Count; ++k, pixel += source.ColumnStep) {
        out[k] = *pixel;
    }
}

// The palette index of pixel x of a 1-, 4- or 8-bit row.
template <int kBits>
uint8_t IndexAt(const uint8_t* row, int x) {
    if constexpr (kBits == kBitsPerByte) {
        return row[x];
    } else {
        constexpr int perByte = kBitsPerByte / kBits;
        // Uses the same bit order as PackPixels: at 1 bit, x = 3 reads bit 4 of byte 0.
        const int shift = kBitsPerByte - kBits * (x % perByte + 1);
        return uint8_t((row[x / perByte] >> shift) & ((1u << kBits) - 1));
    }
}

// Palette rows with alpha: an 8-bit grey level or the colour of each index, then its alpha.
template <int kBits, bool kGray>
void LineIndexWithAlpha(uint8_t* out, const TWriterLineSource& source) {
    uint8_t* target = out;
    // Each pixel gives 2 bytes (grey, alpha) or 4 bytes (red, green, blue, alpha), and Alpha has
    // one byte per pixel at any kBits. Alpha holds 255 - alpha, so ~ restores it: a stored 55
    // gives 200.
    for (int k = 0; k < source.Count; ++k) {
        const int x = source.FirstColumn + k * source.ColumnStep;
        const uint8_t index = IndexAt<kBits>(source.Pixels, x);
        if constexpr (kGray) {
            *target++ = source.GrayMap[index];
        } else {
            // PaletteColours has 3 bytes per index, red first, so index 5 starts at byte 15.
            const uint8_t* colour = source.PaletteColours + 3 * size_t(index);
            target[0] = colour[0];
            target[1] = colour[1];
            target[2] = colour[2];
            target += 3;
        }
        *target++ = uint8_t(~source.Alpha[x]);
    }
}

template <int kBits>
TWriterLineConverter ChooseIndexWithAlpha(bool gray) {
    return gray ? LineIndexWithAlpha<kBits, true> : LineIndexWithAlpha<kBits, false>;
}

template <bool kAlpha>
void LineIndexGray(uint8_t* out, const TWriterLineSource& source) {
    const uint8_t* map = source.GrayMap;
    if constexpr (!kAlpha) {
        // With an identity map and a unit step the indexes already are the grey levels, so Count
        // bytes from FirstColumn on are copied directly. Alpha rows cannot take this path because
        // alpha is interleaved.
        if (source.GrayMapIsIdentity && source.ColumnStep == 1) {
            std::memcpy(out, source.Pixels + source.FirstColumn, size_t(source.Count));
            return;
        }
    }
    WithColumnStep(source, [&](auto step) {
        const uint8_t* pixel = source.Pixels + source.FirstColumn;
        // Alpha is offset only when it is written, so a null Alpha never has an offset added to
        // it.
        const uint8_t* alpha = source.Alpha + (kAlpha ? source.FirstColumn : 0);
        uint8_t* target = out;
        for (int k = 0; k < source.Count; ++k, pixel += step) {
            *target++ = map[*pixel];
            if constexpr (kAlpha) {
                *target++ = uint8_t(~*alpha);
                alpha += step;
            }
        }
    });
}

template <int kSourceBits>
constexpr int kSourceBytes = kSourceBits == 32   ? 4
                             : kSourceBits == 24 ? 3
                                                 : 2;

struct TRGB {
    uint8_t Red;
    uint8_t Green;
    uint8_t Blue;
};

// Red, green and blue of one pixel; 5- and 6-bit channels widened so that full stays full.
template <int kSourceBits>
TRGB ReadRGB(const uint8_t* pixel) {
    if constexpr (kSourceBits == 15 || kSourceBits == 16) {
        // The two bytes form a little-endian word: 15 bits are 5-5-5 with red at bit 10, 16 bits
        // are 5-6-5 with red at bit 11, and blue is always the lowest 5 bits.
        const uint32_t word = uint32_t(pixel[0]) | uint32_t(pixel[1]) << kBitsPerByte;
        if constexpr (kSourceBits == 15) {
            return {Expand5((word >> 10) & kFiveBits), Expand5((word >> 5) & kFiveBits),
                    Expand5(word & kFiveBits)};
        } else {
            return {Expand5((word >> 11) & kFiveBits), Expand6((word >> 5) & kSixBits),
                    Expand5(word & kFiveBits)};
        }
    } else {
        // 24- and 32-bit pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is
        // not read.
        return {pixel[2], pixel[1], pixel[0]};
    }
}

template <int kSourceBits, bool kGray, bool kAlpha>
void LineDirect(uint8_t* out, const TWriterLineSource& source) {
    // Whole rows of 24-bit colour are the same red-blue swap as on reading.
    if constexpr (kSourceBits == 24 && !kGray && !kAlpha) {
        // Pass rows with a wider step, and grey or alpha output, take the general loop below
        // instead.
        if (source.ColumnStep == 1) {
            const uint8_t* first = source.Pixels + ptrdiff_t(source.FirstColumn) * kSourceBytes<kSourceBits>;
            SwapRedBlue24(first, out, source.Count);
            return;
        }
    }
    WithColumnStep(source, [&](auto step) {
        const ptrdiff_t pixelStep = ptrdiff_t(step) * kSourceBytes<kSourceBits>;
        const uint8_t* pixel = source.Pixels + ptrdiff_t(source.FirstColumn) * kSourceBytes<kSourceBits>;
        const uint8_t* alpha = source.Alpha + (kAlpha ? source.FirstColumn : 0);
        uint8_t* target = out;
        for (int k = 0; k < source.Count; ++k, pixel += pixelStep) {
            const TRGB rgb = ReadRGB<kSourceBits>(pixel);
            // The grey weights 77, 150 and 29 add up to 256, so white (255, 255, 255) stays 255
            // after the shift by 8.
            if constexpr (kGray) {
                *target++ = PNGLuminance(rgb.Red, rgb.Green, rgb.Blue);
            } else {
                target[0] = rgb.Red;
                target[1] = rgb.Green;
                target[2] = rgb.Blue;
                target += 3;
            }
            if constexpr (kAlpha) {
                *target++ = uint8_t(~*alpha);
                alpha += step;
            }
        }
    });
}

template <int kSourceBits>
TWriterLineConverter ChooseDirect(bool gray, bool alpha) {
    if (gray) {
        return alpha ? LineDirect<kSourceBits, true, true> : LineDirect<kSourceBits, true, false>;
    }
    return alpha ? LineDirect<kSourceBits, false, true> : LineDirect<kSourceBits, false, false>;
}
}  // namespace

TWriterLineConverter ChooseWriterLineConverter(int sourceBitCount, bool gray, bool alpha) {
    switch (sourceBitCount) {
        case 1:
            if (alpha) {
                return ChooseIndexWithAlpha<1>(gray);
            }
            return gray ? LineBitsGray : LineBits;
        case 4:
            if (alpha) {
                return ChooseIndexWithAlpha<kNibbleBits>(gray);
            }
            return gray ? LineNibblesGray : LineNibbles;
        case 8:
            // 8-bit palette rows with alpha become colour plus alpha; without alpha they stay
            // indexes.
            if (!gray) {
                return alpha ? ChooseIndexWithAlpha<kBitsPerByte>(false) : LineIndex;
            }
            return alpha ? LineIndexGray<true> : LineIndexGray<false>;
        case 15:
            return ChooseDirect<15>(gray, alpha);
        case 16:
            return ChooseDirect<16>(gray, alpha);
        case 32:
            return ChooseDirect<32>(gray, alpha);
        // Any bit count not listed above is handled as 24-bit colour.
        default:
            return ChooseDirect<24>(gray, alpha);
    }
}
