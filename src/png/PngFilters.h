#pragma once

#include <cstdint>
#include <cstdlib>

// PNG scanline filter types as stored in a row's type byte.
enum TPNGRowFilter : uint8_t {
    kRowFilterNone,
    kRowFilterSub,
    kRowFilterUp,
    kRowFilterAverage,
    kRowFilterPaeth
};
constexpr int kRowFilterCount = 5;

// Bytes per complete pixel (at least 1) of a PNG pixel of bitsPerPixel bits.
constexpr int FilterBytesPerPixel(int bitsPerPixel) { return bitsPerPixel <= 8 ? 1 : (bitsPerPixel + 7) / 8; }

// The PNG predictor: of a (left), b (above) and c (above left), the one nearest to a + b - c,
// preferring a, then b. Written without branches: on photographic rows they would mispredict.
inline uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
    // With p = a + b - c: |p - a| = |b - c|, |p - b| = |a - c|, |p - c| = |(b - c) + (a - c)|.
    const int pa = std::abs(int(b) - int(c));
    const int pb = std::abs(int(a) - int(c));
    const int pc = std::abs(int(a) + int(b) - 2 * int(c));
    const int bOrC = pb <= pc ? b : c;
    return uint8_t(((pa <= pb) & (pa <= pc)) ? a : bOrC);
}

// Undoes filter on row (length bytes, type byte excluded) in place, with previous the unfiltered
// row above (zeros for the first row). bytesPerPixel 1..8. False for an unknown filter.
bool UnfilterRow(int filter, uint8_t* row, const uint8_t* previous, int length, int bytesPerPixel);

// Writes the filter's type byte and the filtered bytes of raw (length bytes) to out (length + 1).
void FilterRow(TPNGRowFilter filter, const uint8_t* raw, const uint8_t* previous, int length,
               int bytesPerPixel, uint8_t* out);

// Histogram score of a filtered line (type byte included): decisive lines end the choice at once;
// otherwise a higher value compresses better. histogram, when given, receives the 256 counts.
struct TLineScore {
    bool Decisive = false;
    int64_t Value = 0;
};
TLineScore ScoreLine(const uint8_t* line, int length, int bitsPerPixel, uint32_t* histogram);
