/*
 * Multiplies in 64 bits with an overflow check before dividing, so the quotient truncates toward
 * zero.
 */
#include "ScaledExtent.h"

std::optional<int64_t> ScaledExtent(int64_t extent, int64_t numerator, int64_t denominator) {
    int64_t product = 0;
    if (denominator <= 0 || __builtin_mul_overflow(extent, numerator, &product)) {
        return std::nullopt;
    }
    return product / denominator;
}
