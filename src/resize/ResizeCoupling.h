#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ResizeChoices.h"

// What the coupling needs to know besides the typed text.
struct TCouplingState {
    bool RatioFixed = false;
    TResizeUnit Unit = TResizeUnit::Pixels;
    int PictureWidth = 0;
    int PictureHeight = 0;
};

// The text the other box gets when the user types text into box with the ratio fixed: in pixels the
// other side in the picture's proportions, in percent the same number. Nothing, leaving the other
// box alone, for a text that is empty, not an integer or zero, and in pixels for a picture without
// the typed box's extent.
std::optional<std::string> CoupledText(TSizeBox box, const std::string& text, const TCouplingState& state);

// Keeps the width and height proportional while the user types. Writing the other box changes that
// box's text, whose change comes back here while the write is under way and is ignored, so that
// the value the user typed is never rewritten from its own echo.
class TResizeCoupling {
public:
    using TWrite = std::function<void(const std::string& text)>;

    // The user changed box to text; writeOther writes the other box.
    void Changed(TSizeBox box, const std::string& text, const TCouplingState& state,
                 const TWrite& writeOther);

private:
    bool writing_ = false;
};
