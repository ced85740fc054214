/*
 * Bitmap-row, palette and small arithmetic helpers used by the PNG codec. They cover row and image
 * byte sizes (with a checked form for widths from a file), reading palettes and finding nearest
 * colours, grey palettes, and packing 1- and 4-bit pixels. The functions keep no shared state;
 * each works only on its arguments and the file's constants. The palette functions convert between
 * TPaletteHandle entries in red-green-blue order and colour tables in blue-green-red order.
 */
#include "Sfunc.h"

#include <glob.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iostream>
#include <utility>

#include "NearestColor.h"
#include "PixelAccess.h"

namespace {
// 16 fractional bits: FixMul(0x18000, 0x20000), that is 1.5 x 2.0, gives 0x300000000 >> 16 =
// 0x30000, that is 3.0.
constexpr int kFixedPointShift = 16;
// GetMaskShift moves a mask right while it is at or above 256 and left while it is below 128, so
// the mask ends in 128..255 with its top set bit at bit 7.
constexpr uint32_t kMaskTopByte = 256;
constexpr uint32_t kMaskTopBit = 128;
// Pixels per metre = ppi x 10000 / 254, truncated: 96 ppi gives 960000 / 254 = 3779.
constexpr int kCentiMillimetresPerInch = 254;
constexpr int kCentiMillimetresPerMetre = 10000;
// The largest bit count with a palette: GetMaxColorSub returns 0 above it, and
// CreateGrayScalePalette uses it for any unsupported count.
constexpr int kMaxPaletteBits = 8;
constexpr char kDebugCaption[] = "デバッグ中";

TColor EntryColor(const tagPALETTEENTRY& entry) { return RGBColor(entry.peRed, entry.peGreen, entry.peBlue); }

// Packs count pixels of pixelBits (1 or 4) bits from pixel first on, most significant end first.
void PackSubBytePixels(uint8_t* dest, const uint8_t* source, int pixelBits, int count, int first) {
    const int perByte = 8 / pixelBits;
    const uint32_t pixelMask = (1u << pixelBits) - 1;
    uint32_t accumulator = 0;
    int filled = 0;
    for (int i = 0; i < count; ++i) {
        // Worked in int64_t so that first + i cannot overflow an int.
        const int64_t pixel = int64_t(first) + i;
        // Bit position of the pixel inside its source byte: with 4 bits, pixel 3 lies in byte 1 at
        // shift 8 - 4 x (1 + 1) = 0, the low nibble; with 1 bit, pixel 0 lies at shift 7.
        const int shift = 8 - pixelBits * int(pixel % perByte + 1);
        // New pixels enter at the low end and earlier ones move up, so once perByte pixels are in,
        // the first of them holds the most significant bits.
        accumulator = (accumulator << pixelBits) | ((source[pixel / perByte] >> shift) & pixelMask);
        if (++filled == perByte) {
            *dest++ = uint8_t(accumulator);
            accumulator = 0;
            filled = 0;
        }
    }
    // A partial last byte is shifted so that its pixels start at the top: 3 four-bit pixels leave
    // 1 pixel in the second byte, which is shifted left by 4.
    if (filled > 0) {
        *dest = uint8_t(accumulator << (pixelBits * (perByte - filled)));
    }
}
}  // namespace

int GetLineSize(int width, int bitsPerPixel) { return int(DibRowBytes(width, bitsPerPixel)); }

std::optional<int> CheckedLineSize(int64_t width, int bitsPerPixel) {
    // This bound keeps width x 64 bits within INT_MAX. Larger widths, and bit counts outside
    // 0..64, give nothing before any size is computed.
    constexpr int64_t kMaxWidth = int64_t(INT_MAX) / 64;
    if (width < 0 || width > kMaxWidth || bitsPerPixel < 0 || bitsPerPixel > 64) {
        return std::nullopt;
    }
    const int64_t size = DibRowBytes(width, bitsPerPixel);
    if (size > INT_MAX) {
        return std::nullopt;
    }
    return int(size);
}

int64_t GetDIBMemLen(int width, int height, int bitsPerPixel) {
    // A negative height counts by its magnitude; negating in int64_t keeps INT_MIN from
    // overflowing.
    return DibRowBytes(width, bitsPerPixel) * (height < 0 ? -int64_t(height) : int64_t(height));
}

int GetPaletteColorTable(const TPaletteHandle& palette, TGLDPalRGB* table) {
    // The entries are read into a fixed 256-entry array, so table must have room for up to 256
    // entries. The count GetPaletteEntries returns decides how many are converted, each with its
    // reserved byte set to 0.
    tagPALETTEENTRY entries[kMaxColorTableEntries];
    const int count = palette.GetPaletteEntries(0, kMaxColorTableEntries, entries);
    for (int i = 0; i < count; ++i) {
        table[i] = TGLDPalRGB{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    }
    return count;
}

int GetNearestPaletteEntryIndex(const tagPALETTEENTRY* entries, TColor color, int count) {
    return NearestEntryIndex(entries, count, color, EntryColor);
}

int GetNearestColorTableIndex(const TGLDPalRGB* table, TColor color, int count) {
    return NearestEntryIndex(table, count, color, PaletteEntryColor);
}

int GetNearestPaletteIndex(const TPaletteHandle& palette, TColor color) {
    // This guard is needed because the entry search returns 0, not -1, when the count is not
    // positive.
    if (palette.Count() <= 0) {
        return -1;
    }
    // Only the first 256 entries are searched, even when the palette holds more.
    return GetNearestPaletteEntryIndex(palette.Entries().data(), color,
                                       std::min(palette.Count(), kMaxColorTableEntries));
}

TColor GetNearestPaletteColor(const TPaletteHandle& palette, TColor color) {
    const int index = GetNearestPaletteIndex(palette, color);
    return index < 0 ? clNone : EntryColor(palette.Entries()[size_t(index)]);
}

TColor GetPaletteColor(const TPaletteHandle& palette, int index) {
    tagPALETTEENTRY entry;
    // An index outside the palette reads no entry, so the result is clNone.
    return palette.GetPaletteEntries(index, 1, &entry) == 1 ? EntryColor(entry) : clNone;
}

TPaletteHandle CreatePaletteHandle(const TGLDPalRGB* table, int count) {
    // A negative count gives an empty palette, and a count above 256 keeps the first 256; table
    // must hold that many entries.
    const int used = std::clamp(count, 0, kMaxColorTableEntries);
    std::vector<tagPALETTEENTRY> entries(static_cast<size_t>(used));
    for (int i = 0; i < used; ++i) {
        entries[size_t(i)] = tagPALETTEENTRY{table[i].Red, table[i].Green, table[i].Blue, 0};
    }
    return TPaletteHandle(std::move(entries));
}

int CreateGrayScalePalette(TGLDPalRGB* table, int bitsPerPixel) {
    // Any other bit count, 8 and 24 included, gives 256 greys.
    const int bits =
        (bitsPerPixel == 1 || bitsPerPixel == 2 || bitsPerPixel == 4) ? bitsPerPixel : kMaxPaletteBits;
    const int count = 1 << bits;
    // The step between grey levels is 255 for 1 bit, 85 for 2 bits, 17 for 4 bits and 1 for 8
    // bits, so the last entry is always exactly 255.
    const int step = 255 / (count - 1);
    for (int i = 0; i < count; ++i) {
        const uint8_t level = uint8_t(i * step);
        table[i] = TGLDPalRGB{level, level, level, 0};
    }
    return count;
}

int GetMaxColorSub(int bitsPerPixel) {
    // Negative bit counts and counts above 8 address no palette colours.
    return (bitsPerPixel >= 0 && bitsPerPixel <= kMaxPaletteBits) ? 1 << bitsPerPixel : 0;
}

int GetMaxColor(const TGLDBitmapInfoHeader& header) {
    // A non-zero ClrUsed takes priority over the bit count; it is clamped so that it fits an int.
    if (header.ClrUsed != 0) {
        return int(std::min<uint32_t>(header.ClrUsed, INT_MAX));
    }
    return GetMaxColorSub(header.BitCount);
}

void CopyPixelLine(uint8_t* dest, const uint8_t* source, int bitsPerPixel, int count, int first) {
    // A negative first would index before the start of the row, so nothing is copied.
    if (count <= 0 || first < 0) {
        return;
    }
    switch (bitsPerPixel) {
        case 1:
        case 4:
            PackSubBytePixels(dest, source, bitsPerPixel, count, first);
            return;
        case 8:
        case 24:
        case 32: {
            // Whole-byte pixels are contiguous, so one memcpy starting at byte first x
            // bytesPerPixel copies the span; 24 bits means 3 bytes per pixel.
            const size_t bytesPerPixel = size_t(bitsPerPixel / 8);
            std::memcpy(dest, source + size_t(first) * bytesPerPixel, size_t(count) * bytesPerPixel);
            return;
        }
        default:
            return;
    }
}

TColor SwapBR(TColor color) {
    const uint32_t value = uint32_t(color);
    // Bits 8-15 and 24-31 stay in place while the low and third bytes swap: 0x00112233 becomes
    // 0x00332211.
    return TColor((value & 0xFF00FF00u) | ((value & 0xFFu) << 16) | ((value >> 16) & 0xFFu));
}

int ConvertInchToMeter(int pixelsPerInch) {
    // The product is taken in int64_t so that a large ppi does not overflow before the division.
    return int(int64_t(pixelsPerInch) * kCentiMillimetresPerMetre / kCentiMillimetresPerInch);
}

int32_t FixMul(int32_t a, int32_t b) { return int32_t(uint32_t((int64_t(a) * b) >> kFixedPointShift)); }

int GetMaskShift(uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    // Example: 0xF800 shifts right 8 times to 0xF8, giving 8; 0x1F shifts left 3 times to 0xF8,
    // giving -3.
    while (mask >= kMaskTopByte) {
        mask >>= 1;
        ++shift;
    }
    while (mask < kMaskTopBit) {
        mask <<= 1;
        --shift;
    }
    return shift;
}

bool CheckRect(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2) {
    // Edges are compared in int64_t so that x + w cannot overflow. Rectangles that only touch,
    // such as x2 == x1 + w1, still count as overlapping.
    const bool right = int64_t(x2) > int64_t(x1) + w1;
    const bool left = int64_t(x2) + w2 < x1;
    const bool below = int64_t(y2) > int64_t(y1) + h1;
    const bool above = int64_t(y2) + h2 < y1;
    return !(right || left || below || above);
}

// Unsigned subtraction wraps, so a tick taken just after the counter wraps still compares as
// later: CmpTime(5, 0xFFFFFFFB) is 10.
int32_t CmpTime(uint32_t a, uint32_t b) { return int32_t(a - b); }

void DrawBitmapHandle(TBitmap& target, int x, int y, const TBitmap& source, int sourceX, int sourceY,
                      int width, int height) {
    target.CopyRect(Rect(x, y, x + width, y + height), source,
                    Rect(sourceX, sourceY, sourceX + width, sourceY + height));
}

std::string GetLongFileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // The folder part keeps its trailing '/', so the found name can be appended directly; a path
    // without '/' has an empty folder part.
    std::string result = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    glob_t matches{};
    // Hidden files match too, but not the folder's own entries "." and "..".
    if (glob(path.c_str(), GLOB_PERIOD, nullptr, &matches) == 0) {
        for (size_t i = 0; i < matches.gl_pathc; ++i) {
            const std::string match = matches.gl_pathv[i];
            const size_t nameStart = match.find_last_of('/');
            const std::string name = nameStart == std::string::npos ? match : match.substr(nameStart + 1);
            if (name != "." && name != "..") {
                result += name;
                // Only the first acceptable match is used.
                break;
            }
        }
    }
    globfree(&matches);
    return result;
}

void ClearSystemPalette() {}

void DebugMes(const std::string& text) { std::cerr << kDebugCaption << ": " << text << '\n'; }
