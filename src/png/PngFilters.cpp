#include "PngFilters.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define TESSARD_FILTERS_SSE41 1
#include <smmintrin.h>
#endif

namespace {
constexpr int kMaxBytesPerPixel = 8;
constexpr int kHistogramSize = 256;
// Separate counters for neighbouring bytes, so runs of one value do not wait on each other's stores.
constexpr int kHistogramLanes = 4;
// A line with at most this many distinct byte values compresses well whatever follows.
constexpr int kDecisiveDistinctValues = 8;
// ... and so does one whose most frequent value fills this percentage of it.
constexpr int kDecisiveTopPercent = 90;
constexpr double kLengthDivisor = 1.5;
constexpr double kSmallPixelDistinctWeight = 1500.0;
constexpr double kDistinctWeight = 1000.0;
constexpr double kTopCountWeight = 1000.0;
constexpr int kBitsPerByte = 8;

// ---- Unfiltering: each routine undoes one filter type for a fixed number of bytes per pixel. ----

// The scalar routines start at byte from, so that they also finish what a vector routine left.
template <int Bpp>
void UnfilterSub(uint8_t* row, int length, int from) {
    for (int i = std::max(from, Bpp); i < length; ++i) {
        row[i] = uint8_t(row[i] + row[i - Bpp]);
    }
}

void UnfilterUp(uint8_t* row, const uint8_t* previous, int length) {
    for (int i = 0; i < length; ++i) {
        row[i] = uint8_t(row[i] + previous[i]);
    }
}

template <int Bpp>
void UnfilterAverage(uint8_t* row, const uint8_t* previous, int length, int from) {
    const int head = std::min(Bpp, length);
    for (int i = from; i < head; ++i) {
        row[i] = uint8_t(row[i] + (previous[i] >> 1));
    }
    for (int i = std::max(from, Bpp); i < length; ++i) {
        row[i] = uint8_t(row[i] + ((row[i - Bpp] + previous[i]) >> 1));
    }
}

template <int Bpp>
void UnfilterPaeth(uint8_t* row, const uint8_t* previous, int length, int from) {
    const int head = std::min(Bpp, length);
    // Left of the row a and c are 0, so the predictor is b.
    for (int i = from; i < head; ++i) {
        row[i] = uint8_t(row[i] + previous[i]);
    }
    for (int i = std::max(from, Bpp); i < length; ++i) {
        row[i] = uint8_t(row[i] + Paeth(row[i - Bpp], previous[i], previous[i - Bpp]));
    }
}

#if defined(__SSE2__)
// Pixels go one per step (each depends on the one to its left) through the low bytes of an SSE
// register. A pixel is loaded with the bytes behind it up to 4 or 8, so that loads keep their
// natural size; the lanes of those extra bytes compute values that are never stored (lanes do not
// mix). Stores write the pixel's own bytes only: a store overlapping the next pixel's load would
// stall that load. The routines stop where a whole load no longer fits and return that index; the
// scalar routine finishes the row.
template <int Bpp>
struct PixelLanes {
    static constexpr int kWidth = Bpp <= 4 ? 4 : 8;

    static __m128i Load(const uint8_t* p) {
        if constexpr (kWidth == 4) {
            uint32_t value;
            std::memcpy(&value, p, sizeof value);
            return _mm_cvtsi32_si128(int(value));
        } else {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        }
    }

    static void Store(uint8_t* p, __m128i pixel) {
        const uint64_t value = uint64_t(_mm_cvtsi128_si64(pixel));
        std::memcpy(p, &value, Bpp);
    }
};

template <int Bpp>
int UnfilterSubSse2(uint8_t* row, int length) {
    using Lanes = PixelLanes<Bpp>;
    __m128i a = _mm_setzero_si128();
    int i = 0;
    for (; i + Lanes::kWidth <= length; i += Bpp) {
        a = _mm_add_epi8(Lanes::Load(row + i), a);
        Lanes::Store(row + i, a);
    }
    return i;
}

// Works on the complements of the pixels: the rounding-down average is the complement of the
// rounding-up average of the complements, and the complement of x + ~y is y - x, so the step from
// one pixel to the next is two instructions instead of four.
template <int Bpp>
int UnfilterAverageSse2(uint8_t* row, const uint8_t* previous, int length) {
    using Lanes = PixelLanes<Bpp>;
    const __m128i ones = _mm_set1_epi8(-1);
    __m128i notA = ones;
    int i = 0;
    if constexpr (Bpp == 3) {
        // Three-byte pixels are stored four bytes at a time, the fourth on the next pixel's first
        // byte, which was loaded before the store; the next store puts that byte right.
        if (Lanes::kWidth <= length) {
            __m128i x = Lanes::Load(row);
            for (; i + Bpp + Lanes::kWidth <= length; i += Bpp) {
                const __m128i next = Lanes::Load(row + i + Bpp);
                const __m128i notB = _mm_xor_si128(Lanes::Load(previous + i), ones);
                notA = _mm_sub_epi8(_mm_avg_epu8(notA, notB), x);
                const auto pixel = uint32_t(_mm_cvtsi128_si32(_mm_xor_si128(notA, ones)));
                std::memcpy(row + i, &pixel, sizeof pixel);
                x = next;
            }
            // The last store's fourth byte is the first of the pixel the scalar routine takes on.
            row[i] = uint8_t(_mm_cvtsi128_si32(x));
        }
        return i;
    }
    for (; i + Lanes::kWidth <= length; i += Bpp) {
        const __m128i notB = _mm_xor_si128(Lanes::Load(previous + i), ones);
        notA = _mm_sub_epi8(_mm_avg_epu8(notA, notB), Lanes::Load(row + i));
        Lanes::Store(row + i, _mm_xor_si128(notA, ones));
    }
    return i;
}

__m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

__m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// The Paeth predictor of 16-bit lanes holding bytes.
__m128i PaethPredictor16(__m128i a, __m128i b, __m128i c) {
    // With p = a + b - c: |p - a| = |b - c|, |p - b| = |a - c|, |p - c| = |(b - c) + (a - c)|.
    const __m128i bc = _mm_sub_epi16(b, c);
    const __m128i ac = _mm_sub_epi16(a, c);
    const __m128i pa = Abs16(bc);
    const __m128i pb = Abs16(ac);
    const __m128i pc = Abs16(_mm_add_epi16(bc, ac));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i bOrC = Select(_mm_cmpgt_epi16(pb, pc), c, b);
    return Select(notA, bOrC, a);
}

// Works on 16-bit lanes throughout, so that the step from one pixel to the next carries no
// unpacking or packing.
template <int Bpp>
int UnfilterPaethSse2(uint8_t* row, const uint8_t* previous, int length) {
    using Lanes = PixelLanes<Bpp>;
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero;
    __m128i c = zero;
    int i = 0;
    for (; i + Lanes::kWidth <= length; i += Bpp) {
        const __m128i b = _mm_unpacklo_epi8(Lanes::Load(previous + i), zero);
        const __m128i x = _mm_unpacklo_epi8(Lanes::Load(row + i), zero);
        // Adding bytes wraps each low byte and leaves the high bytes zero.
        a = _mm_add_epi8(x, PaethPredictor16(a, b, c));
        Lanes::Store(row + i, _mm_packus_epi16(a, a));
        c = b;
    }
    return i;
}
#endif

#if defined(TESSARD_FILTERS_SSE41)
bool HasSse41() {
    static const bool has = __builtin_cpu_supports("sse4.1");
    return has;
}

// The Paeth routine with the absolute values and selections of SSSE3 and SSE4.1 where the
// processor has them: each is one instruction instead of two or three, and they lie on the chain
// from one pixel to the next. |b - c| does not depend on the pixel to the left and leaves the chain.
template <int Bpp>
__attribute__((target("sse4.1"))) int UnfilterPaethSse41(uint8_t* row, const uint8_t* previous, int length) {
    using Lanes = PixelLanes<Bpp>;
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero;
    __m128i c = zero;
    int i = 0;
    for (; i + Lanes::kWidth <= length; i += Bpp) {
        const __m128i b = _mm_unpacklo_epi8(Lanes::Load(previous + i), zero);
        const __m128i x = _mm_unpacklo_epi8(Lanes::Load(row + i), zero);
        const __m128i bc = _mm_sub_epi16(b, c);
        const __m128i ac = _mm_sub_epi16(a, c);
        const __m128i pa = _mm_abs_epi16(bc);
        const __m128i pb = _mm_abs_epi16(ac);
        const __m128i pc = _mm_abs_epi16(_mm_add_epi16(bc, ac));
        const __m128i bOrC = _mm_blendv_epi8(b, c, _mm_cmpgt_epi16(pb, pc));
        const __m128i notA = _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc));
        a = _mm_add_epi8(x, _mm_blendv_epi8(a, bOrC, notA));
        Lanes::Store(row + i, _mm_packus_epi16(a, a));
        c = b;
    }
    return i;
}
#endif

// Which filters go through the SSE2 routines: Average and Sub from 3 bytes per pixel, Paeth from 2
// (below that the scalar loops are as fast).
template <int Bpp>
struct UseSse2 {
#if defined(__SSE2__)
    static constexpr bool kSub = Bpp >= 3;
    static constexpr bool kAverage = Bpp >= 3;
    static constexpr bool kPaeth = Bpp >= 2;
#else
    static constexpr bool kSub = false;
    static constexpr bool kAverage = false;
    static constexpr bool kPaeth = false;
#endif
};

template <int Bpp>
bool UnfilterRowFor(int filter, uint8_t* row, const uint8_t* previous, int length) {
    int done = 0;
    switch (filter) {
        case kRowFilterNone:
            return true;
        case kRowFilterSub:
#if defined(__SSE2__)
            if constexpr (UseSse2<Bpp>::kSub) {
                done = UnfilterSubSse2<Bpp>(row, length);
            }
#endif
            UnfilterSub<Bpp>(row, length, done);
            return true;
        case kRowFilterUp:
            UnfilterUp(row, previous, length);
            return true;
        case kRowFilterAverage:
#if defined(__SSE2__)
            if constexpr (UseSse2<Bpp>::kAverage) {
                done = UnfilterAverageSse2<Bpp>(row, previous, length);
            }
#endif
            UnfilterAverage<Bpp>(row, previous, length, done);
            return true;
        case kRowFilterPaeth:
#if defined(__SSE2__)
            if constexpr (UseSse2<Bpp>::kPaeth) {
#if defined(TESSARD_FILTERS_SSE41)
                done = HasSse41() ? UnfilterPaethSse41<Bpp>(row, previous, length)
                                  : UnfilterPaethSse2<Bpp>(row, previous, length);
#else
                done = UnfilterPaethSse2<Bpp>(row, previous, length);
#endif
            }
#endif
            UnfilterPaeth<Bpp>(row, previous, length, done);
            return true;
        default:
            return false;
    }
}

// ---- Filtering: differences against the raw neighbours; no dependency between bytes. ----

#if defined(__SSE2__)
// Paeth differences of 8 bytes per step from byte Bpp on; returns where it stopped.
template <int Bpp>
int FilterPaethSse2(const uint8_t* raw, const uint8_t* previous, int length, uint8_t* out) {
    constexpr int kStep = 8;
    const __m128i zero = _mm_setzero_si128();
    const auto load = [zero](const uint8_t* p) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    };
    int i = Bpp;
    for (; i + kStep <= length; i += kStep) {
        const __m128i predictor =
            PaethPredictor16(load(raw + i - Bpp), load(previous + i), load(previous + i - Bpp));
        const __m128i difference = _mm_sub_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(raw + i)),
                                                _mm_packus_epi16(predictor, predictor));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), difference);
    }
    return i;
}
#endif

template <int Bpp>
void FilterRowFor(TPNGRowFilter filter, const uint8_t* raw, const uint8_t* previous, int length,
                  uint8_t* out) {
    const int head = std::min(Bpp, length);
    switch (filter) {
        case kRowFilterSub:
            std::memcpy(out, raw, size_t(head));
            for (int i = Bpp; i < length; ++i) {
                out[i] = uint8_t(raw[i] - raw[i - Bpp]);
            }
            return;
        case kRowFilterUp:
            for (int i = 0; i < length; ++i) {
                out[i] = uint8_t(raw[i] - previous[i]);
            }
            return;
        case kRowFilterAverage:
            for (int i = 0; i < head; ++i) {
                out[i] = uint8_t(raw[i] - (previous[i] >> 1));
            }
            for (int i = Bpp; i < length; ++i) {
                out[i] = uint8_t(raw[i] - ((raw[i - Bpp] + previous[i]) >> 1));
            }
            return;
        case kRowFilterPaeth: {
            for (int i = 0; i < head; ++i) {
                out[i] = uint8_t(raw[i] - previous[i]);
            }
            int from = Bpp;
#if defined(__SSE2__)
            from = FilterPaethSse2<Bpp>(raw, previous, length, out);
#endif
            for (int i = from; i < length; ++i) {
                out[i] = uint8_t(raw[i] - Paeth(raw[i - Bpp], previous[i], previous[i - Bpp]));
            }
            return;
        }
        case kRowFilterNone:
            std::memcpy(out, raw, size_t(length));
            return;
    }
}

// Calls Body<Bpp> for the run-time bytes per pixel 1..8.
template <template <int> class Body, typename... Args>
auto DispatchBytesPerPixel(int bytesPerPixel, Args&&... args) {
    switch (bytesPerPixel) {
        case 1:
            return Body<1>::Run(args...);
        case 2:
            return Body<2>::Run(args...);
        case 3:
            return Body<3>::Run(args...);
        case 4:
            return Body<4>::Run(args...);
        case 5:
            return Body<5>::Run(args...);
        case 6:
            return Body<6>::Run(args...);
        case 7:
            return Body<7>::Run(args...);
        default:
            return Body<kMaxBytesPerPixel>::Run(args...);
    }
}

template <int Bpp>
struct UnfilterBody {
    static bool Run(int filter, uint8_t* row, const uint8_t* previous, int length) {
        return UnfilterRowFor<Bpp>(filter, row, previous, length);
    }
};

template <int Bpp>
struct FilterBody {
    static void Run(TPNGRowFilter filter, const uint8_t* raw, const uint8_t* previous, int length,
                    uint8_t* out) {
        FilterRowFor<Bpp>(filter, raw, previous, length, out);
    }
};
}  // namespace

bool UnfilterRow(int filter, uint8_t* row, const uint8_t* previous, int length, int bytesPerPixel) {
    return DispatchBytesPerPixel<UnfilterBody>(std::clamp(bytesPerPixel, 1, kMaxBytesPerPixel), filter, row,
                                               previous, length);
}

void FilterRow(TPNGRowFilter filter, const uint8_t* raw, const uint8_t* previous, int length,
               int bytesPerPixel, uint8_t* out) {
    out[0] = uint8_t(filter);
    DispatchBytesPerPixel<FilterBody>(std::clamp(bytesPerPixel, 1, kMaxBytesPerPixel), filter, raw, previous,
                                      length, out + 1);
}

TLineScore ScoreLine(const uint8_t* line, int length, int bitsPerPixel, uint32_t* histogram) {
    uint32_t lanes[kHistogramLanes][kHistogramSize] = {};
    int i = 0;
    for (; i + kHistogramLanes <= length; i += kHistogramLanes) {
        for (int lane = 0; lane < kHistogramLanes; ++lane) {
            ++lanes[lane][line[i + lane]];
        }
    }
    for (; i < length; ++i) {
        ++lanes[0][line[i]];
    }

    int distinct = 0;
    uint32_t m1 = 0;
    uint32_t m2 = 0;
    uint32_t m3 = 0;
    for (int value = 0; value < kHistogramSize; ++value) {
        const uint32_t count = lanes[0][value] + lanes[1][value] + lanes[2][value] + lanes[3][value];
        if (histogram != nullptr) {
            histogram[value] = count;
        }
        if (count == 0) {
            continue;
        }
        ++distinct;
        if (count >= m1) {
            m3 = m2;
            m2 = m1;
            m1 = count;
        } else if (count >= m2) {
            m3 = m2;
            m2 = count;
        } else if (count > m3) {
            m3 = count;
        }
    }

    TLineScore score;
    if (distinct <= kDecisiveDistinctValues || int64_t(m1) * 100 / length >= kDecisiveTopPercent) {
        score.Decisive = true;
        return score;
    }
    const double spread = double(length) / kLengthDivisor / distinct;
    double value = 0;
    if (bitsPerPixel < kBitsPerByte) {
        value = spread * kSmallPixelDistinctWeight + double(m1 + m2) / length * kTopCountWeight;
    } else {
        value = spread * kDistinctWeight + double(m1 + m2 + m3) / length * kTopCountWeight;
    }
    score.Value = int64_t(value);
    return score;
}
