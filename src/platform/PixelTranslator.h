#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "NearestColor.h"
#include "PixelAccess.h"

// Turns raw pixel values of one pixel format and palette into those of another through their
// colours (nearest palette entry for a palette target).
class TPixelTranslator {
public:
    TPixelTranslator(TPixelFormat from, const TPaletteEntries& fromPalette, TPixelFormat to,
                     const TPaletteEntries& toPalette);

    // Translates count pixels of a source row starting at sourceX into a target row from targetX.
    void Translate(const uint8_t* source, int sourceBits, int sourceX, uint8_t* target, int targetBits,
                   int targetX, int count);
    // Translates count pixels into a target row from targetX, pixel i from source pixel sourceX[i].
    void TranslateMapped(const uint8_t* source, int sourceBits, const int* sourceX, uint8_t* target,
                         int targetBits, int targetX, int count);

    // Translates one raw value.
    uint32_t operator()(uint32_t raw) {
        switch (mode_) {
            case Mode::Identity:
                return raw;
            case Mode::Table:
                return FromTable(raw);
            case Mode::DirectToDirect:
                return DirectToDirect(raw);
            case Mode::DirectToPalette:
                return DirectToPalette(raw);
        }
        return raw;
    }

private:
    enum class Mode { Identity, Table, DirectToDirect, DirectToPalette };

    uint32_t FromTable(uint32_t raw) const { return raw < table_.size() ? table_[raw] : blackRaw_; }
    uint32_t DirectToDirect(uint32_t raw) const {
        return ColorToDirectRaw(to_, DirectRawToColor(from_, raw));
    }
    uint32_t DirectToPalette(uint32_t raw) { return matcher_->Index(DirectRawToColor(from_, raw)); }
    uint32_t ColorToRaw(TColor color);
    template <typename SourceX>
    void TranslateEach(const uint8_t* source, int sourceBits, SourceX sourceX, uint8_t* target,
                       int targetBits, int targetX, int count);

    TPixelFormat from_;
    TPixelFormat to_;
    Mode mode_ = Mode::Identity;
    std::unique_ptr<TPaletteMatcher> matcher_;
    std::vector<uint32_t> table_;
    uint32_t blackRaw_ = 0;
};

// The stored layout of a format: formats that share it hold identical bytes for a colour.
int StorageKind(TPixelFormat format);
