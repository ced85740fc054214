#pragma once

#include <cstdint>
#include <optional>

// Product of two sizes, or nothing when it overflows 64 bits or either factor is negative.
// Every size taken from a file goes through here before anything is allocated.
inline std::optional<int64_t> CheckedMul(int64_t a, int64_t b) {
    int64_t product = 0;
    if (a < 0 || b < 0 || __builtin_mul_overflow(a, b, &product)) {
        return std::nullopt;
    }
    return product;
}

// Sum of two sizes, or nothing when it overflows 64 bits or either term is negative.
inline std::optional<int64_t> CheckedAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (a < 0 || b < 0 || __builtin_add_overflow(a, b, &sum)) {
        return std::nullopt;
    }
    return sum;
}
