#pragma once

#include <cstdint>

// Grey level of a colour, shared by the pixel rows and the bKGD / tRNS / grey-map values.
constexpr uint8_t PNGLuminance(uint32_t red, uint32_t green, uint32_t blue) {
    return uint8_t((77 * red + 150 * green + 29 * blue) >> 8);
}

// One bitmap row as the writer converts it: every ColumnStep-th pixel from FirstColumn on, Count
// pixels in all (one Adam7 pass row, or the whole row with 0 and 1).
struct TWriterLineSource {
    const uint8_t* Pixels = nullptr;
    // The alpha bitmap's row (255 - alpha per pixel), or null when no alpha is written.
    const uint8_t* Alpha = nullptr;
    int FirstColumn = 0;
    int ColumnStep = 1;
    int Count = 0;
    // Bytes of the whole bitmap row, fill bytes included; whole rows of 1, 4 and 8 bits are copied at once.
    int RowBytes = 0;
    // Palette index to grey level (1 bit: entry 0 is 255 when the bits are inverted).
    const uint8_t* GrayMap = nullptr;
    // GrayMap gives every index its own value: rows of 8-bit grey are copied as they are.
    bool GrayMapIsIdentity = false;
    // Red, green and blue of each palette index, for palette rows written as colour with alpha.
    const uint8_t* PaletteColours = nullptr;
};

// Writes the PNG row bytes (no filter-type byte) of source to out.
using TWriterLineConverter = void (*)(uint8_t* out, const TWriterLineSource& source);

// The converter for a source bit count (1, 4, 8, 15, 16, 24 or 32), grey output and alpha output.
// With alpha, palette sources are written as 8-bit grey levels or as colours, each with alpha.
TWriterLineConverter ChooseWriterLineConverter(int sourceBitCount, bool gray, bool alpha);
