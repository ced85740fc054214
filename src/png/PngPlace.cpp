/*
 * Places converted PNG rows into bitmap scan lines. A whole row is one block copy, and an Adam7
 * pass row goes pixel by pixel to Offset + k x Step, through a placer that InterlacedPlacer picks
 * by bit count or through the combined red-blue swap. The Adam7 helpers work from kAdam7Passes:
 * pixels and rows per pass, whether a pass has no pixels, and whether each pass pixel's right
 * neighbour is placed later. That last answer lets the red-blue placer write past a pixel.
 */
#include "PngPlace.h"

#include <cstring>

#include "PngSwizzle.h"

namespace {

constexpr int kBitsPerByte = 8;
constexpr int kNibblesPerByte = 2;
constexpr uint8_t kHighNibble = 0xF0;
constexpr uint8_t kLowNibble = 0x0F;
constexpr int kNibbleShift = 4;

// Copies bytesPerPixel bytes per pixel to Offset + k x Step.
template <int bytesPerPixel>
void PlaceBytes(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement) {
    uint8_t* target = scanLine + placement.Offset;
    // When Step equals the pixel size, the pass pixels are adjacent, so one memcpy of Pixels x
    // bytesPerPixel bytes replaces the loop; Pixels 0 skips the call.
    if (placement.Step == bytesPerPixel) {
        if (placement.Pixels > 0) {
            std::memcpy(target, row, size_t(placement.Pixels) * bytesPerPixel);
        }
        return;
    }
    for (int k = 0; k < placement.Pixels; ++k) {
        std::memcpy(target, row, bytesPerPixel);
        row += bytesPerPixel;
        target += placement.Step;
    }
}

// The pass pixel (x, y) belongs to.
int Adam7PassOf(int x, int y) {
    // Passes are tried from 0 to 6 and the first match wins; every pixel with non-negative
    // coordinates matches one, so kAdam7PassCount comes back only when none does.
    for (int pass = 0; pass < kAdam7PassCount; ++pass) {
        const TAdam7Pass& p = kAdam7Passes[size_t(pass)];
        if (x >= p.FirstColumn && (x - p.FirstColumn) % p.ColumnStep == 0 && y >= p.FirstRow &&
            (y - p.FirstRow) % p.RowStep == 0) {
            return pass;
        }
    }
    return kAdam7PassCount;
}

}  // namespace

void SetPixels_Normal(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement) {
    // A picture 0 pixels wide has no scan line memory at all.
    if (row != scanLine && placement.RowBytes > 0) {
        std::memcpy(scanLine, row, size_t(placement.RowBytes));
    }
}

void SetPixels_Inter1(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement) {
    int x = placement.Offset;
    for (int k = 0; k < placement.Pixels; ++k, x += placement.Step) {
        // Pixels are packed most significant bit first: pass pixel k is bit 7 - k % 8 of byte k /
        // 8, and column x is bit 7 - x % 8 of byte x / 8, so x = 10 is mask 0x20 in byte 1.
        const uint8_t sourceMask = uint8_t(0x80 >> (k % kBitsPerByte));
        const uint8_t targetMask = uint8_t(0x80 >> (x % kBitsPerByte));
        uint8_t& target = scanLine[x / kBitsPerByte];
        // Only the target bit is set or cleared, so pixels of other passes sharing the byte stay
        // as they were.
        if (row[k / kBitsPerByte] & sourceMask) {
            target |= targetMask;
        } else {
            target &= uint8_t(~targetMask);
        }
    }
}

void SetPixels_Inter4(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement) {
    int x = placement.Offset;
    for (int k = 0; k < placement.Pixels; ++k, x += placement.Step) {
        const uint8_t source = row[k / kNibblesPerByte];
        // Even k reads the high nibble and odd k the low one; the target byte keeps its other
        // nibble, so x = 5 writes the low nibble of byte 2.
        const uint8_t nibble =
            (k % kNibblesPerByte == 0) ? uint8_t(source >> kNibbleShift) : uint8_t(source & kLowNibble);
        uint8_t& target = scanLine[x / kNibblesPerByte];
        if (x % kNibblesPerByte == 0) {
            target = uint8_t((target & kLowNibble) | (nibble << kNibbleShift));
        } else {
            target = uint8_t((target & kHighNibble) | nibble);
        }
    }
}

void SetPixels_Inter8(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement) {
    PlaceBytes<1>(scanLine, row, placement);
}

void SetPixels_Inter16(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement) {
    PlaceBytes<2>(scanLine, row, placement);
}

void SetPixels_Inter24(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement) {
    PlaceBytes<3>(scanLine, row, placement);
}

void SetPixels_InterRGBtoBGR24(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement) {
    constexpr int kPixelBytes = 3;
    uint8_t* target = scanLine + placement.Offset;
    // Pixels more than 3 bytes apart whose next byte belongs to a later pass may take a 4-byte
    // store each, which the spread routine uses.
    if (placement.NextPixelLater && placement.Step > kPixelBytes) {
        SwapRedBlue24Spread(row, target, placement.Pixels, placement.Step);
        return;
    }
    // With a step of 3 the pass pixels are adjacent, so the whole run is one plain swap.
    if (placement.Step == kPixelBytes) {
        SwapRedBlue24(row, target, placement.Pixels);
        return;
    }
    // The odd columns' pass holds a quarter of the pixels.
    if (placement.Step == 2 * kPixelBytes) {
        SwapRedBlue24EveryOther(row, target, placement.Pixels);
        return;
    }
    // Any other step, such as 12 bytes without NextPixelLater, swaps red and blue one pixel at a
    // time.
    for (int k = 0; k < placement.Pixels; ++k) {
        target[0] = row[2];
        target[1] = row[1];
        target[2] = row[0];
        row += kPixelBytes;
        target += placement.Step;
    }
}

// Any count other than 1, 4, 8 and 16 falls to the plain 3-byte copy, which does no colour swap.
TRowPlacer InterlacedPlacer(int targetBitCount) {
    switch (targetBitCount) {
        case 1:
            return SetPixels_Inter1;
        case 4:
            return SetPixels_Inter4;
        case 8:
            return SetPixels_Inter8;
        case 16:
            return SetPixels_Inter16;
        default:
            return SetPixels_Inter24;
    }
}

// This is the ceiling of (width - FirstColumn) / ColumnStep, computed in 64 bits: width 10 in pass
// 1 (column 4, step 8) gives (10 - 4 + 7) / 8 = 1. A width at or below FirstColumn gives 0.
int Adam7PassPixels(int pass, int width) {
    const TAdam7Pass& p = kAdam7Passes[size_t(pass)];
    return int((int64_t(width) - p.FirstColumn + p.ColumnStep - 1) / p.ColumnStep);
}

// This is the same ceiling for rows: height 10 in pass 2 (row 4, step 8) gives (10 - 4 + 7) / 8 =
// 1.
int Adam7PassRows(int pass, int height) {
    const TAdam7Pass& p = kAdam7Passes[size_t(pass)];
    return int((int64_t(height) - p.FirstRow + p.RowStep - 1) / p.RowStep);
}

bool Adam7NextPixelLater(int pass) {
    // The passes repeat every 8 columns and rows.
    constexpr int kTile = 8;
    // Each right neighbour is checked with wraparound. A neighbour in the same or an earlier pass
    // is already placed and must not be written over. Passes 0 to 4 give true because their
    // neighbours fall in pass 5; pass 5 gives false because its pixel (1, 0) neighbours (2, 0) of
    // pass 3.
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            if (Adam7PassOf(x, y) == pass && Adam7PassOf((x + 1) % kTile, y) <= pass) {
                return false;
            }
        }
    }
    return true;
}

bool Adam7PassSkipped(int pass, int width, int height) {
    // Width 4 drops pass 1, which starts at column 4, and height 1 drops passes 2, 4 and 6.
    const TAdam7Pass& p = kAdam7Passes[size_t(pass)];
    // Passes starting at column 0 or row 0 always take part, whatever the size.
    return (p.FirstColumn > 0 && width <= p.FirstColumn) || (p.FirstRow > 0 && height <= p.FirstRow);
}

int64_t Adam7TotalRows(int height) {
    int64_t total = 0;
    for (int pass = 0; pass < kAdam7PassCount; ++pass) {
        // Passes without rows add 0, so height 1 totals 4: one row each of passes 0, 1, 3 and 5.
        total += Adam7PassRows(pass, height);
    }
    return total;
}
