#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Bitmap.h"
#include "GldSystemInfo.h"
#include "PaletteHandle.h"
#include "Types.h"

// A colour-table entry in bitmap-file order: blue, green, red, reserved.
using TGLDPalRGB = TRGBQuad;

// Most entries a colour table holds.
constexpr int kMaxColorTableEntries = 256;

namespace sfunc_detail {
constexpr std::array<uint8_t, 512> MakeAbs256Table() {
    std::array<uint8_t, 512> table{};
    for (int i = 0; i < 512; ++i) {
        table[i] = uint8_t(i < 256 ? i : (512 - i) & 0xFF);
    }
    return table;
}
template <size_t N, typename F>
constexpr std::array<uint32_t, N> MakeBitTable(F entry) {
    std::array<uint32_t, N> table{};
    for (size_t i = 0; i < N; ++i) {
        table[i] = entry(uint32_t(i));
    }
    return table;
}
}  // namespace sfunc_detail

// abs256tbl[(a - b) & 0x1FF] is |a - b| for two bytes a and b.
inline constexpr std::array<uint8_t, 512> abs256tbl = sfunc_detail::MakeAbs256Table();
inline constexpr std::array<uint32_t, 32> BitOr =
    sfunc_detail::MakeBitTable<32>([](uint32_t i) { return 1u << i; });
// Mask of pixel i within a byte of a 1-bit row, most significant bit first.
inline constexpr std::array<uint32_t, 8> BitROr =
    sfunc_detail::MakeBitTable<8>([](uint32_t i) { return 0x80u >> i; });
inline constexpr std::array<uint32_t, 32> BitAnd =
    sfunc_detail::MakeBitTable<32>([](uint32_t i) { return ~(1u << i); });
inline constexpr std::array<uint32_t, 8> BitRAnd =
    sfunc_detail::MakeBitTable<8>([](uint32_t i) { return ~(0x80u >> i); });
// The low i bits set.
inline constexpr std::array<uint32_t, 8> BitBAnd =
    sfunc_detail::MakeBitTable<8>([](uint32_t i) { return (1u << i) - 1; });

// Bytes of a bitmap row including the fill up to a multiple of 4. The caller guarantees the result
// fits an int; sizes from a file go through CheckedLineSize first.
int GetLineSize(int width, int bitsPerPixel);
// GetLineSize for untrusted sizes: nothing when the width is negative or the result exceeds an int.
std::optional<int> CheckedLineSize(int64_t width, int bitsPerPixel);
// GetLineSize x |height|.
int64_t GetDIBMemLen(int width, int height, int bitsPerPixel);

// Reads up to 256 entries into table (blue, green, red, 0) and returns their count; leaves table
// alone and returns 0 when the palette has no entries.
int GetPaletteColorTable(const TPaletteHandle& palette, TGLDPalRGB* table);
// Index of the entry nearest to color by the sum of channel differences; on equal distance the
// lowest index. 0 when count <= 0.
int GetNearestPaletteEntryIndex(const tagPALETTEENTRY* entries, TColor color, int count);
int GetNearestColorTableIndex(const TGLDPalRGB* table, TColor color, int count);
// -1 when the palette has no entries.
int GetNearestPaletteIndex(const TPaletteHandle& palette, TColor color);
// -1 when the palette has no entries.
TColor GetNearestPaletteColor(const TPaletteHandle& palette, TColor color);
// -1 when the entry does not exist.
TColor GetPaletteColor(const TPaletteHandle& palette, int index);
// A palette of count entries of table (count clamped to 0..256).
TPaletteHandle CreatePaletteHandle(const TGLDPalRGB* table, int count);
// Equally spaced greys from black to white: 2, 4 or 16 entries for 1, 2 or 4 bits, else 256.
// table must hold 256 entries. Returns the number of entries.
int CreateGrayScalePalette(TGLDPalRGB* table, int bitsPerPixel);

// The part of a bitmap information header that GetMaxColor reads.
struct TGLDBitmapInfoHeader {
    int BitCount = 0;
    uint32_t ClrUsed = 0;
};

// Colours a bit count can address: 2^bits up to 8 bits, else 0.
int GetMaxColorSub(int bitsPerPixel);
int GetMaxColor(const TGLDBitmapInfoHeader& header);

// Copies count pixels from pixel first of a 1-, 4-, 8-, 24- or 32-bit row to the start of dest;
// 1- and 4-bit pixels are packed from the most significant end, a final partial byte padded with
// zero bits. Other bit counts copy nothing.
void CopyPixelLine(uint8_t* dest, const uint8_t* source, int bitsPerPixel, int count, int first);

// Exchanges red and blue.
TColor SwapBR(TColor color);
int ConvertInchToMeter(int pixelsPerInch);
// 16.16 fixed-point product.
int32_t FixMul(int32_t a, int32_t b);
// Shift that brings the highest set bit of a non-zero mask to bit 7 (0 for a zero mask).
int GetMaskShift(uint32_t mask);
// True unless the second rectangle lies wholly beside, above or below the first; touching counts.
bool CheckRect(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);
// a - b of two tick counts, correct across a wrap of the counter.
int32_t CmpTime(uint32_t a, uint32_t b);

// Copies a rectangle of source into target at (x, y), clipped to both bitmaps.
void DrawBitmapHandle(TBitmap& target, int x, int y, const TBitmap& source, int sourceX, int sourceY,
                      int width, int height);
// The folder part of path followed by the name of the first file matching path (which may hold
// wildcards); just the folder part when nothing matches.
std::string GetLongFileName(const std::string& path);
// The screen has no system palette here.
void ClearSystemPalette();
// Writes the text to standard error under the caption "デバッグ中".
void DebugMes(const std::string& text);
