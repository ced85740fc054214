#include "PluginDib.h"

#include <cstring>
#include <utility>

namespace {

constexpr uint16_t kBitsPerPixel = 24;
constexpr int kBytesPerPixel = 3;
constexpr size_t kRowAlignment = 4;
constexpr uint8_t kWhite = 0xFF;
constexpr int kOpaque = 255;

}  // namespace

bool TPluginDib::Create(int width, int height) {
    if (width <= 0 || height <= 0 || int64_t(width) * height > kSpiMaxPixels) {
        return false;
    }
    const size_t rowBytes =
        (size_t(width) * kBytesPerPixel + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    TGlobalHandle info(GlobalAlloc(sizeof(SpiBitmapInfoHeader)));
    TGlobalHandle bits(GlobalAlloc(rowBytes * size_t(height)));
    if (info.Get() == nullptr || bits.Get() == nullptr) {
        return false;
    }
    SpiBitmapInfoHeader header{};
    header.size = sizeof header;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitCount = kBitsPerPixel;
    header.imageSize = uint32_t(bits.Size());
    std::memcpy(info.Data(), &header, sizeof header);
    std::memset(bits.Data(), kWhite, bits.Size());
    info_ = std::move(info);
    bits_ = std::move(bits);
    width_ = width;
    height_ = height;
    rowBytes_ = rowBytes;
    return true;
}

uint8_t* TPluginDib::Row(int y) const { return bits_.Data() + size_t(height_ - 1 - y) * rowBytes_; }

void TPluginDib::Release(HGLOBAL* bitmapInfo, HGLOBAL* bits) {
    *bitmapInfo = info_.Release();
    *bits = bits_.Release();
}

void PutOverWhite(uint8_t* bgr, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
    const int cover = kOpaque - alpha;
    const uint8_t channels[] = {blue, green, red};
    for (int i = 0; i < kBytesPerPixel; ++i) {
        bgr[i] = uint8_t((channels[i] * alpha + kWhite * cover + kOpaque / 2) / kOpaque);
    }
}
