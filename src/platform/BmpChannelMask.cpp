#include "BmpChannelMask.h"

#include <algorithm>
#include <bit>

namespace {
constexpr int kChannelBits = 8;
constexpr uint32_t kChannelMax = 255;
}  // namespace

TBmpChannelMask::TBmpChannelMask(uint32_t mask) : mask_(mask) {
    if (mask != 0) {
        shift_ = std::countr_zero(mask);
        width_ = std::popcount(mask);
        maxValue_ = (uint64_t(1) << width_) - 1;
    }
}

uint8_t TBmpChannelMask::Extract(uint32_t pixel) const {
    if (maxValue_ == 0) {
        return 0;
    }
    // A mask with holes can give values above its bit count; clamp rather than wrap.
    const uint64_t value = std::min<uint64_t>((pixel & mask_) >> shift_, maxValue_);
    if (width_ >= kChannelBits) {
        return uint8_t(value >> (width_ - kChannelBits));
    }
    return uint8_t(value * kChannelMax / maxValue_);
}
