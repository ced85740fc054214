/*
 * Computes the text the other size box gets when one box is typed into with the ratio fixed, and
 * writes that text without reacting to its echo. CoupledText parses the typed number and scales it
 * by the picture's proportions. Changed sets a flag around the write, so that the re-entrant call
 * caused by the write returns at once.
 */
#include "ResizeCoupling.h"

#include "DecimalText.h"
#include "ScaledExtent.h"

std::optional<std::string> CoupledText(TSizeBox box, const std::string& text, const TCouplingState& state) {
    if (!state.RatioFixed || text.empty()) {
        return std::nullopt;
    }
    const std::optional<int64_t> typed = DecimalNumber(text);
    if (!typed || *typed == 0) {
        return std::nullopt;
    }
    if (state.Unit == TResizeUnit::Percent) {
        return text;
    }
    const bool width = box == TSizeBox::Width;
    // The other side is its extent × typed / this extent: for a 640 × 480 picture, a typed width
    // of 320 gives 480 × 320 / 640 = 240.
    const std::optional<int64_t> other =
        ScaledExtent(width ? state.PictureHeight : state.PictureWidth, *typed,
                     width ? state.PictureWidth : state.PictureHeight);
    if (!other) {
        return std::nullopt;
    }
    return std::to_string(*other);
}

void TResizeCoupling::Changed(TSizeBox box, const std::string& text, const TCouplingState& state,
                              const TWrite& writeOther) {
    if (writing_) {
        return;
    }
    const std::optional<std::string> other = CoupledText(box, text, state);
    if (!other) {
        return;
    }
    // Cleared also when the write raises, so that the next change couples again.
    struct TWriting {
        bool& Flag;
        explicit TWriting(bool& flag) : Flag(flag) { Flag = true; }
        ~TWriting() { Flag = false; }
    } writing(writing_);
    writeOther(*other);
}
