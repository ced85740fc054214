#pragma once

#include <cstdint>

// One colour channel of a BI_BITFIELDS pixel: extracts the masked bits and scales them to 0..255.
class TBmpChannelMask {
public:
    explicit TBmpChannelMask(uint32_t mask);
    uint8_t Extract(uint32_t pixel) const;

private:
    uint32_t mask_;
    int shift_ = 0;
    uint64_t maxValue_ = 0;  // largest value of the channel's bits; 0 for an empty mask
    int width_ = 0;
};
