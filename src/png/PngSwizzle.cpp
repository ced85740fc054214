#include "PngSwizzle.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define TESSARD_SWIZZLE_SSSE3 1
#include <tmmintrin.h>
#endif

namespace {

constexpr int kRgbBytes = 3;
constexpr int kRgbaBytes = 4;
constexpr uint8_t kOpaque = 0xFF;

void SwapRedBlue24Scalar(const uint8_t* rgb, uint8_t* bgr, int first, int pixels) {
    for (int i = first; i < pixels; ++i) {
        bgr[kRgbBytes * i] = rgb[kRgbBytes * i + 2];
        bgr[kRgbBytes * i + 1] = rgb[kRgbBytes * i + 1];
        bgr[kRgbBytes * i + 2] = rgb[kRgbBytes * i];
    }
}

void SwapRedBlue24EveryOtherScalar(const uint8_t* rgb, uint8_t* bgr, int first, int pixels) {
    for (int i = first; i < pixels; ++i) {
        bgr[2 * kRgbBytes * i] = rgb[kRgbBytes * i + 2];
        bgr[2 * kRgbBytes * i + 1] = rgb[kRgbBytes * i + 1];
        bgr[2 * kRgbBytes * i + 2] = rgb[kRgbBytes * i];
    }
}

void SwapRedBlue24SpreadScalar(const uint8_t* rgb, uint8_t* bgr, int first, int pixels, int stepBytes) {
    for (int i = first; i < pixels; ++i) {
        uint8_t* const target = bgr + ptrdiff_t(stepBytes) * i;
        target[0] = rgb[kRgbBytes * i + 2];
        target[1] = rgb[kRgbBytes * i + 1];
        target[2] = rgb[kRgbBytes * i];
    }
}

void SplitRedBlueAlpha32Scalar(const uint8_t* rgba, uint8_t* bgr, uint8_t* transparency, int first,
                               int pixels) {
    for (int i = first; i < pixels; ++i) {
        bgr[kRgbBytes * i] = rgba[kRgbaBytes * i + 2];
        bgr[kRgbBytes * i + 1] = rgba[kRgbaBytes * i + 1];
        bgr[kRgbBytes * i + 2] = rgba[kRgbaBytes * i];
        transparency[i] = uint8_t(kOpaque - rgba[kRgbaBytes * i + 3]);
    }
}

#if defined(TESSARD_SWIZZLE_SSSE3)
// Byte shuffles are not in the x86-64 baseline: these routines are compiled for SSSE3 and chosen
// only when the processor has it.
constexpr int kVectorBytes = 16;
constexpr int kPixelsPerStep = 4;

bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// Four pixels per step: 16 bytes are loaded and stored, of which 12 are the step's own, so a step
// runs only while 16 bytes fit in both rows; the scalar loop finishes the rest.
__attribute__((target("ssse3"))) int SwapRedBlue24Ssse3(const uint8_t* rgb, uint8_t* bgr, int pixels) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    int i = 0;
    for (; kRgbBytes * i + kVectorBytes <= kRgbBytes * pixels; i += kPixelsPerStep) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + kRgbBytes * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + kRgbBytes * i), _mm_shuffle_epi8(in, order));
    }
    return i;
}

// Four pixels per step into 24 target bytes, stored as 16 and 8 bytes with the bytes between the
// pixels stored back unchanged; the steps touch separate bytes, so no load waits for the store
// before it. A step runs only while its 16 source and 24 target bytes fit in the rows.
__attribute__((target("ssse3"))) int SwapRedBlue24EveryOtherSsse3(const uint8_t* rgb, uint8_t* bgr,
                                                                  int pixels) {
    constexpr int kTargetStepBytes = 24;
    constexpr int kHalfVectorBytes = 8;
    const __m128i lowOrder = _mm_setr_epi8(2, 1, 0, -1, -1, -1, 5, 4, 3, -1, -1, -1, 8, 7, 6, -1);
    const __m128i lowKeep = _mm_setr_epi8(0, 0, 0, -1, -1, -1, 0, 0, 0, -1, -1, -1, 0, 0, 0, -1);
    const __m128i highOrder = _mm_setr_epi8(-1, -1, 11, 10, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i highKeep = _mm_setr_epi8(-1, -1, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0);
    // The target ends with the last pixel's three bytes.
    const int targetBytes = pixels > 0 ? 2 * kRgbBytes * (pixels - 1) + kRgbBytes : 0;
    int i = 0;
    for (; kRgbBytes * i + kVectorBytes <= kRgbBytes * pixels &&
           2 * kRgbBytes * i + kTargetStepBytes <= targetBytes;
         i += kPixelsPerStep) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + kRgbBytes * i));
        uint8_t* const target = bgr + 2 * kRgbBytes * i;
        __m128i* const low = reinterpret_cast<__m128i*>(target);
        __m128i* const high = reinterpret_cast<__m128i*>(target + kVectorBytes);
        const __m128i lowKept = _mm_and_si128(_mm_loadu_si128(low), lowKeep);
        const __m128i highKept = _mm_and_si128(_mm_loadl_epi64(high), highKeep);
        _mm_storeu_si128(low, _mm_or_si128(lowKept, _mm_shuffle_epi8(in, lowOrder)));
        _mm_storel_epi64(high, _mm_or_si128(highKept, _mm_shuffle_epi8(in, highOrder)));
    }
    static_assert(kVectorBytes + kHalfVectorBytes == kTargetStepBytes);
    return i;
}

// Four pixels per step, each stored as four bytes, the fourth landing on the next pass's pixel. A
// step runs only while its 16 source bytes fit in the row and its last pixel is not the row's last.
__attribute__((target("ssse3"))) int SwapRedBlue24SpreadSsse3(const uint8_t* rgb, uint8_t* bgr, int pixels,
                                                              int stepBytes) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const ptrdiff_t step = stepBytes;
    int i = 0;
    for (; kRgbBytes * i + kVectorBytes <= kRgbBytes * pixels && i + kPixelsPerStep < pixels;
         i += kPixelsPerStep) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + kRgbBytes * i));
        const __m128i out = _mm_shuffle_epi8(in, order);
        const auto low = uint64_t(_mm_cvtsi128_si64(out));
        const auto high = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(out, out)));
        uint8_t* const target = bgr + step * i;
        const uint32_t pixel[kPixelsPerStep] = {uint32_t(low), uint32_t(low >> 32), uint32_t(high),
                                                uint32_t(high >> 32)};
        for (int k = 0; k < kPixelsPerStep; ++k) {
            std::memcpy(target + step * k, &pixel[k], sizeof pixel[k]);
        }
    }
    return i;
}

__attribute__((target("ssse3"))) int SplitRedBlueAlpha32Ssse3(const uint8_t* rgba, uint8_t* bgr,
                                                              uint8_t* transparency, int pixels) {
    // Blue-green-red of the four pixels in bytes 0-11, their alphas in 12-15.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15);
    int i = 0;
    for (; kRgbBytes * i + kVectorBytes <= kRgbBytes * pixels; i += kPixelsPerStep) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + kRgbaBytes * i));
        const __m128i out = _mm_shuffle_epi8(in, order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + kRgbBytes * i), out);
        const uint32_t alphas = ~uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(out, 12)));
        std::memcpy(transparency + i, &alphas, sizeof alphas);
    }
    return i;
}
#endif

}  // namespace

void SwapRedBlue24(const uint8_t* rgb, uint8_t* bgr, int pixels) {
    int done = 0;
#if defined(TESSARD_SWIZZLE_SSSE3)
    if (HasSsse3()) {
        done = SwapRedBlue24Ssse3(rgb, bgr, pixels);
    }
#endif
    SwapRedBlue24Scalar(rgb, bgr, done, pixels);
}

void SwapRedBlue24EveryOther(const uint8_t* rgb, uint8_t* bgr, int pixels) {
    int done = 0;
#if defined(TESSARD_SWIZZLE_SSSE3)
    if (HasSsse3()) {
        done = SwapRedBlue24EveryOtherSsse3(rgb, bgr, pixels);
    }
#endif
    SwapRedBlue24EveryOtherScalar(rgb, bgr, done, pixels);
}

void SwapRedBlue24Spread(const uint8_t* rgb, uint8_t* bgr, int pixels, int stepBytes) {
    int done = 0;
#if defined(TESSARD_SWIZZLE_SSSE3)
    if (HasSsse3()) {
        done = SwapRedBlue24SpreadSsse3(rgb, bgr, pixels, stepBytes);
    }
#endif
    SwapRedBlue24SpreadScalar(rgb, bgr, done, pixels, stepBytes);
}

void SplitRedBlueAlpha32(const uint8_t* rgba, uint8_t* bgr, uint8_t* transparency, int pixels) {
    int done = 0;
#if defined(TESSARD_SWIZZLE_SSSE3)
    if (HasSsse3()) {
        done = SplitRedBlueAlpha32Ssse3(rgba, bgr, transparency, pixels);
    }
#endif
    SplitRedBlueAlpha32Scalar(rgba, bgr, transparency, done, pixels);
}
