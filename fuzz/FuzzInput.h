#pragma once

#include <cstddef>
#include <cstdint>

// Takes values off the front of a fuzzer's input; an exhausted input gives zeros.
class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t Below(uint32_t bound) {
        const uint32_t value = uint32_t(Byte()) | uint32_t(Byte()) << 8 | uint32_t(Byte()) << 16;
        return bound == 0 ? 0 : value % bound;
    }
    bool Flag() { return (Byte() & 1) != 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
