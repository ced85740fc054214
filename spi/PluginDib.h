#pragma once

#include <cstddef>
#include <cstdint>

#include "SpiInterface.h"

// The picture a plug-in hands over, under construction: a 24-bit device-independent bitmap, white
// until rows are written.
class TPluginDib {
public:
    // False when the size is not positive, is past kSpiMaxPixels or the memory is not there.
    bool Create(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row y counted from the top: Width() pixels of blue, green, red.
    uint8_t* Row(int y) const;
    // Gives both blocks to the caller (the host), which frees them.
    void Release(HGLOBAL* bitmapInfo, HGLOBAL* bits);

private:
    TGlobalHandle info_;
    TGlobalHandle bits_;
    int width_ = 0;
    int height_ = 0;
    size_t rowBytes_ = 0;
};

// Blue, green, red of a colour with alpha (0 transparent, 255 opaque) drawn over white.
void PutOverWhite(uint8_t* bgr, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha);
