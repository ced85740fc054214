#pragma once

#include <string>
#include <variant>

#include "ResizeChoices.h"
#include "UserText.h"

// The new size of the picture in pixels.
struct TNewSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TNewSize&, const TNewSize&) = default;
};

// Why the typed size cannot be made, and the box that holds the wrong value.
struct TSizeRefusal {
    TSizeBox Box = TSizeBox::Width;
    TUserText Message;
};

// What the two boxes ask for: the texts read as integers, in percent of the picture's extent
// (truncated toward zero) or in pixels. Refused: a text that is not an integer, a size below one
// pixel, and a picture of more pixels than a picture may hold.
std::variant<TNewSize, TSizeRefusal> CheckResizeRequest(const std::string& widthText,
                                                        const std::string& heightText, TResizeUnit unit,
                                                        int pictureWidth, int pictureHeight);
