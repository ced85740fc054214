#pragma once

#include <cstddef>
#include <cstdint>

#include "SpiInterface.h"

// The picture a plug-in hands over, under construction: a device-independent bitmap, top row first, of 24-bit
// pixels (blue, green, red), white until rows are written, or for a picture with transparency of
// 32-bit pixels (blue, green, red, alpha) with the version-4 header and an alpha mask, white and
// fully transparent until rows are written.
// How the pixels of a new picture start.
enum class TDibStart {
    White,           // white (and transparent with alpha)
    EveryRowWritten  // undefined: the plug-in writes every pixel of every row
};

class TPluginDib {
public:
    // False when the size is not positive, is past kSpiMaxPixels or the memory is not there.
    bool Create(int width, int height, bool withAlpha = false, TDibStart start = TDibStart::White);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool WithAlpha() const { return bytesPerPixel_ == kBytesPerAlphaPixel; }
    // 3, or 4 with alpha.
    int BytesPerPixel() const { return bytesPerPixel_; }
    // Row y counted from the top: Width() pixels of BytesPerPixel() bytes each.
    uint8_t* Row(int y) const;
    // Gives both blocks to the caller (the host), which frees them.
    void Release(HGLOBAL* bitmapInfo, HGLOBAL* bits);

    static constexpr int kBytesPerColourPixel = 3;
    static constexpr int kBytesPerAlphaPixel = 4;

private:
    TGlobalHandle info_;
    TGlobalHandle bits_;
    int width_ = 0;
    int height_ = 0;
    int bytesPerPixel_ = kBytesPerColourPixel;
    size_t rowBytes_ = 0;
};
