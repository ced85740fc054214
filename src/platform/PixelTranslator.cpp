/*
 * Chooses and runs the raw-value conversion of TPixelTranslator. The constructor fixes one of four
 * modes from both formats and palettes. Translate and TranslateMapped then reach TranslateEach,
 * which picks the mode's conversion once and sends both bit counts to a template loop built for
 * that pair.
 */
#include "PixelTranslator.h"

#include <algorithm>

#include "PixelAccess.h"

// pfDevice and pfCustom are stored as 24-bit pixels, so a translator between either of them and
// pf24bit gets Identity mode.
int StorageKind(TPixelFormat format) {
    switch (format) {
        case pfDevice:
        case pfCustom:
            return pf24bit;
        default:
            return format;
    }
}

namespace {

// A palette target whose palette begins with every source entry keeps the indices.
bool PaletteKeepsIndices(const TPaletteEntries& from, const TPaletteEntries& to) {
    // An empty from passes. For example, with from as [black, white] and a 16-entry to that starts
    // with black and white, index 1 is white in both.
    return from.size() <= to.size() && std::equal(from.begin(), from.end(), to.begin());
}

}  // namespace

TPixelTranslator::TPixelTranslator(TPixelFormat from, const TPaletteEntries& fromPalette, TPixelFormat to,
                                   const TPaletteEntries& toPalette)
    : from_(from), to_(to) {
    if (IsPaletteFormat(to)) {
        // Built before the mode is chosen because the Table branch below converts through
        // ColorToRaw, which needs the matcher for a palette target.
        matcher_ = std::make_unique<TPaletteMatcher>(toPalette);
    }
    if (IsPaletteFormat(from)) {
        // Indices carry over only when every source index also fits the target, e.g. 1-bit into
        // 8-bit; 8-bit into 4-bit always goes through the table.
        if (IsPaletteFormat(to) && PixelFormatBits(from) <= PixelFormatBits(to) &&
            PaletteKeepsIndices(fromPalette, toPalette)) {
            mode_ = Mode::Identity;
            return;
        }
        mode_ = Mode::Table;
        // One entry per addressable index (2, 16 or 256). Indices past fromPalette read as black,
        // and FromTable returns blackRaw_ for any value past the table.
        for (uint32_t index = 0; index < uint32_t(PaletteCapacity(from)); ++index) {
            table_.push_back(ColorToRaw(PaletteRawToColor(fromPalette, index)));
        }
        blackRaw_ = ColorToRaw(clBlack);
        return;
    }
    if (IsPaletteFormat(to)) {
        mode_ = Mode::DirectToPalette;
    } else if (StorageKind(from) == StorageKind(to)) {
        mode_ = Mode::Identity;
    } else {
        mode_ = Mode::DirectToDirect;
    }
}

uint32_t TPixelTranslator::ColorToRaw(TColor color) {
    // matcher_ exists exactly when to_ is a palette format, because the constructor creates it
    // only then.
    return IsPaletteFormat(to_) ? matcher_->Index(color) : ColorToDirectRaw(to_, color);
}

namespace {

// The pixel loop with both bit counts fixed at compile time, so the row accessors reduce to
// plain loads and stores. Target pixel targetX + i comes from source pixel sourceX(i).
template <int SourceBits, int TargetBits, typename SourceX, typename Convert>
void TranslateFixed(const uint8_t* source, SourceX sourceX, uint8_t* target, int targetX, int count,
                    Convert& convert) {
    for (int i = 0; i < count; ++i) {
        SetRawPixel(target, TargetBits, targetX + i, convert(GetRawPixel(source, SourceBits, sourceX(i))));
    }
}

template <int SourceBits, typename SourceX, typename Convert>
void TranslateToBits(int targetBits, const uint8_t* source, SourceX sourceX, uint8_t* target, int targetX,
                     int count, Convert& convert) {
    // Any count other than 1, 4, 8, 16 and 24 is written as 32 bits.
    switch (targetBits) {
        case 1:
            TranslateFixed<SourceBits, 1>(source, sourceX, target, targetX, count, convert);
            return;
        case 4:
            TranslateFixed<SourceBits, 4>(source, sourceX, target, targetX, count, convert);
            return;
        case 8:
            TranslateFixed<SourceBits, 8>(source, sourceX, target, targetX, count, convert);
            return;
        case 16:
            TranslateFixed<SourceBits, 16>(source, sourceX, target, targetX, count, convert);
            return;
        case 24:
            TranslateFixed<SourceBits, 24>(source, sourceX, target, targetX, count, convert);
            return;
        default:
            TranslateFixed<SourceBits, 32>(source, sourceX, target, targetX, count, convert);
            return;
    }
}

template <typename SourceX, typename Convert>
void TranslateBits(int sourceBits, int targetBits, const uint8_t* source, SourceX sourceX, uint8_t* target,
                   int targetX, int count, Convert convert) {
    switch (sourceBits) {
        case 1:
            TranslateToBits<1>(targetBits, source, sourceX, target, targetX, count, convert);
            return;
        case 4:
            TranslateToBits<4>(targetBits, source, sourceX, target, targetX, count, convert);
            return;
        case 8:
            TranslateToBits<8>(targetBits, source, sourceX, target, targetX, count, convert);
            return;
        case 16:
            TranslateToBits<16>(targetBits, source, sourceX, target, targetX, count, convert);
            return;
        case 24:
            TranslateToBits<24>(targetBits, source, sourceX, target, targetX, count, convert);
            return;
        default:
            TranslateToBits<32>(targetBits, source, sourceX, target, targetX, count, convert);
            return;
    }
}

}  // namespace

void TPixelTranslator::Translate(const uint8_t* source, int sourceBits, int sourceX, uint8_t* target,
                                 int targetBits, int targetX, int count) {
    // Identity with unequal bit counts, such as kept indices from 1 bit into 8 bits, cannot copy
    // bytes and goes pixel by pixel instead.
    if (mode_ == Mode::Identity && sourceBits == targetBits) {
        CopyRawSpan(target, targetX, source, sourceX, count, targetBits);
        return;
    }
    TranslateEach(
        source, sourceBits, [sourceX](int i) { return sourceX + i; }, target, targetBits, targetX, count);
}

void TPixelTranslator::TranslateMapped(const uint8_t* source, int sourceBits, const int* sourceX,
                                       uint8_t* target, int targetBits, int targetX, int count) {
    // Always per pixel, even in Identity, because the mapped positions need not be consecutive;
    // e.g. sourceX {0, 0, 1, 1} doubles two pixels.
    TranslateEach(
        source, sourceBits, [sourceX](int i) { return sourceX[i]; }, target, targetBits, targetX, count);
}

template <typename SourceX>
void TPixelTranslator::TranslateEach(const uint8_t* source, int sourceBits, SourceX sourceX, uint8_t* target,
                                     int targetBits, int targetX, int count) {
    const auto span = [&](auto convert) {
        TranslateBits(sourceBits, targetBits, source, sourceX, target, targetX, count, convert);
    };
    // The switch runs once per span, and each branch builds the loops with its own conversion
    // lambda.
    switch (mode_) {
        case Mode::Identity:
            span([](uint32_t raw) { return raw; });
            return;
        case Mode::Table:
            span([this](uint32_t raw) { return FromTable(raw); });
            return;
        case Mode::DirectToDirect:
            span([this](uint32_t raw) { return DirectToDirect(raw); });
            return;
        case Mode::DirectToPalette:
            span([this](uint32_t raw) { return DirectToPalette(raw); });
            return;
    }
}
