#pragma once

#include <array>
#include <cstdint>

// Where the pixels of one converted pass row go in a scan line: pixel k lands at Offset + k x Step
// (bytes for the 16-, 24-bit and alpha placers, pixels for the 1-, 4- and 8-bit ones).
struct TRowPlacement {
    int Pixels = 0;
    int Offset = 0;
    int Step = 1;
    // Bytes of a whole row, copied at once when the row is not interlaced.
    int RowBytes = 0;
    // The byte after each pixel but the last belongs to a pixel of a pass still to come, so a placer
    // may write it over.
    bool NextPixelLater = false;
};

using TRowPlacer = void (*)(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement);

// Whole rows: one block copy, nothing when the converter already wrote into the scan line.
void SetPixels_Normal(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement);
// The alpha row is placed the same way (RowBytes = width).
inline constexpr TRowPlacer SetPixels_Normal_A = SetPixels_Normal;

// Adam7 pass rows: only the pass's pixels of the line change.
void SetPixels_Inter1(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement);
void SetPixels_Inter4(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement);
void SetPixels_Inter8(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement);
void SetPixels_Inter16(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement);
void SetPixels_Inter24(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement);
// 8-bit red-green-blue pass rows straight from the PNG row: the colour swap and the placement in one step.
void SetPixels_InterRGBtoBGR24(uint8_t* scanLine, const uint8_t* row, const TRowPlacement& placement);
// One alpha byte per pixel, placed like 8-bit pixels.
inline constexpr TRowPlacer SetPixels_InterA = SetPixels_Inter8;

// The Adam7 pass placer for a target bit count (1, 4, 8, 16 or 24).
TRowPlacer InterlacedPlacer(int targetBitCount);

struct TAdam7Pass {
    int FirstColumn;
    int ColumnStep;
    int FirstRow;
    int RowStep;
};

inline constexpr int kAdam7PassCount = 7;
inline constexpr std::array<TAdam7Pass, kAdam7PassCount> kAdam7Passes{{
    {0, 8, 0, 8},
    {4, 8, 0, 8},
    {0, 4, 4, 8},
    {2, 4, 0, 4},
    {0, 2, 2, 4},
    {1, 2, 0, 2},
    {0, 1, 1, 2},
}};

// Pixels per row and rows of pass 0..6 of an image of width x height.
int Adam7PassPixels(int pass, int width);
int Adam7PassRows(int pass, int height);
// True when pixel x + 1 of every pixel x of the pass belongs to a later pass.
bool Adam7NextPixelLater(int pass);
// A pass is skipped when the picture is too narrow or too low to have pixels in it.
bool Adam7PassSkipped(int pass, int width, int height);
// Rows of all seven passes, counting those of passes skipped for lack of columns.
int64_t Adam7TotalRows(int height);
