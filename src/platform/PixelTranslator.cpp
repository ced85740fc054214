#include "PixelTranslator.h"

#include "PixelAccess.h"

#include <algorithm>

int StorageKind(TPixelFormat format)
{
    switch (format) {
    case pfDevice:
    case pfCustom: return pf24bit;
    default: return format;
    }
}

namespace {

// A palette target whose palette begins with every source entry keeps the indices.
bool PaletteKeepsIndices(const TPaletteEntries& from, const TPaletteEntries& to)
{
    return from.size() <= to.size() && std::equal(from.begin(), from.end(), to.begin());
}

} // namespace

TPixelTranslator::TPixelTranslator(TPixelFormat from, const TPaletteEntries& fromPalette, TPixelFormat to,
                                   const TPaletteEntries& toPalette)
    : from_(from), to_(to)
{
    if (IsPaletteFormat(to)) {
        matcher_ = std::make_unique<TPaletteMatcher>(toPalette);
    }
    if (IsPaletteFormat(from)) {
        if (IsPaletteFormat(to) && PixelFormatBits(from) <= PixelFormatBits(to) &&
            PaletteKeepsIndices(fromPalette, toPalette)) {
            mode_ = Mode::Identity;
            return;
        }
        mode_ = Mode::Table;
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

TColor TPixelTranslator::DirectColorOf(uint32_t raw) const { return DirectRawToColor(from_, raw); }

uint32_t TPixelTranslator::ColorToDirectRawOf(TColor color) const { return ColorToDirectRaw(to_, color); }

uint32_t TPixelTranslator::ColorToRaw(TColor color)
{
    return IsPaletteFormat(to_) ? matcher_->Index(color) : ColorToDirectRawOf(color);
}

void TranslateSpan(const uint8_t* source, int sourceBits, int sourceX, uint8_t* target, int targetBits, int targetX,
                   int count, TPixelTranslator& translate)
{
    if (translate.Identity() && sourceBits == targetBits) {
        CopyRawSpan(target, targetX, source, sourceX, count, targetBits);
        return;
    }
    for (int i = 0; i < count; ++i) {
        SetRawPixel(target, targetBits, targetX + i, translate(GetRawPixel(source, sourceBits, sourceX + i)));
    }
}
