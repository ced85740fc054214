#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Corpus.h"

// A picture as an encoder takes it: the IHDR fields plus one pointer per row.
struct PngRows {
    int Width = 0;
    int Height = 0;
    PngColorType ColorType = PngColorType::Rgb;
    int BitDepth = 8;
    bool Interlaced = false;
    // Colour samples stored blue first (the bitmap order) instead of red first.
    bool BlueFirst = false;
    std::vector<PaletteColor> Palette;
    std::vector<const uint8_t*> Rows;
};

// The raw picture's own rows, red first.
PngRows RowsOf(const RawImage& image);

// The picture's samples as the decoders of this benchmark hand them out: 8 bits per sample (16-bit
// samples cut to their high byte), colour samples blue first, rows unpadded.
std::vector<uint8_t> DecodedOrderPixels(const RawImage& image);

// A decoder's output: all pixel rows in one block, not initialised before the decoder writes them.
struct DecodedPixels {
    std::unique_ptr<uint8_t[]> Data;
    size_t Size = 0;

    uint8_t* Allocate(size_t size) {
        Data.reset(new uint8_t[size]);
        Size = size;
        return Data.get();
    }
};
