#pragma once

#include <cstdint>
#include <optional>

// extent × numerator / denominator, the product first and the quotient truncated toward zero, in
// 64 bits so that no product of a picture's extent and a typed number overflows: for a size in
// percent (denominator 100) and for the other side of a proportional size. Nothing when the
// denominator is not positive (a picture without width or height) or the product leaves 64 bits.
std::optional<int64_t> ScaledExtent(int64_t extent, int64_t numerator, int64_t denominator);
