/*
 * Validates the two size boxes and turns them into a pixel size, or into a refusal that names the
 * wrong box. ReadBox parses each box and converts it to pixels, OutOfRange checks each box alone,
 * and then the product of the two is checked against kMaxPicturePixels. Width comes before height
 * at each stage, so a refused width hides any fault in the height.
 */
#include "ResizeRequest.h"

#include <optional>

#include "Bitmap.h"
#include "DecimalText.h"
#include "ScaledExtent.h"

namespace {

constexpr int64_t kPercentWhole = 100;
constexpr int64_t kSmallestExtent = 1;

// A box's number as typed and the pixels it asks for; no pixels when they pass 64 bits.
struct TBoxValue {
    TSizeBox Box;
    int64_t Typed;
    std::optional<int64_t> Pixels;
};

// Each sentence is whole for each box, so that a translation can word it as its language needs.

// "幅 640 ピクセル", "幅 50 %（160 ピクセル）".
TUserText Described(const TBoxValue& value, TResizeUnit unit) {
    const bool width = value.Box == TSizeBox::Width;
    const std::string typed = std::to_string(value.Typed);
    if (unit == TResizeUnit::Pixels) {
        return (width ? USER_TEXT("ResizeRequest", "幅 %1 ピクセル")
                      : USER_TEXT("ResizeRequest", "高さ %1 ピクセル"))
            .Arg(typed);
    }
    // Without a pixel count (an overflowed percent), only the typed percent is named.
    if (!value.Pixels) {
        return (width ? USER_TEXT("ResizeRequest", "幅 %1 %") : USER_TEXT("ResizeRequest", "高さ %1 %"))
            .Arg(typed);
    }
    return (width ? USER_TEXT("ResizeRequest", "幅 %1 %（%2 ピクセル）")
                  : USER_TEXT("ResizeRequest", "高さ %1 %（%2 ピクセル）"))
        .Arg(typed)
        .Arg(std::to_string(*value.Pixels));
}

TUserText LimitNote() {
    return USER_TEXT("ResizeRequest", "幅 × 高さは %1 ピクセルまでです。")
        .Arg(std::to_string(kMaxPicturePixels));
}

TUserText Unreadable(TSizeBox box, const std::string& text) {
    const bool width = box == TSizeBox::Width;
    // An empty box gets a prompt to enter a value instead of a not-an-integer message.
    if (text.empty()) {
        return width ? USER_TEXT("ResizeRequest", "幅を入力してください。")
                     : USER_TEXT("ResizeRequest", "高さを入力してください。");
    }
    return (width ? USER_TEXT("ResizeRequest", "幅「%1」は整数ではありません。")
                  : USER_TEXT("ResizeRequest", "高さ「%1」は整数ではありません。"))
        .Arg(text);
}

std::variant<TBoxValue, TSizeRefusal> ReadBox(TSizeBox box, const std::string& text, TResizeUnit unit,
                                              int extent) {
    const std::optional<int64_t> typed = DecimalNumber(text);
    if (!typed) {
        return TSizeRefusal{box, Unreadable(box, text)};
    }
    const std::optional<int64_t> pixels =
        unit == TResizeUnit::Percent ? ScaledExtent(extent, *typed, kPercentWhole) : typed;
    return TBoxValue{box, *typed, pixels};
}

// A value below one pixel; a value too large even for a picture one pixel high or wide.
std::optional<TSizeRefusal> OutOfRange(const TBoxValue& value, TResizeUnit unit) {
    // Both the typed number and its pixels must be at least 1: 0 % fails the first test, and 1 %
    // of a 50-pixel side gives 0 pixels and fails the second.
    if (value.Typed < kSmallestExtent || (value.Pixels && *value.Pixels < kSmallestExtent)) {
        return TSizeRefusal{value.Box,
                            USER_TEXT("ResizeRequest", "%1は小さすぎます。1 ピクセル以上にしてください。")
                                .Arg(Described(value, unit))};
    }
    // Empty pixels mean the percent product overflowed, so it is reported as too large.
    if (!value.Pixels || *value.Pixels > kMaxPicturePixels) {
        return TSizeRefusal{
            value.Box,
            USER_TEXT("ResizeRequest", "%1は大きすぎます。%2").Arg(Described(value, unit)).Arg(LimitNote())};
    }
    return std::nullopt;
}

}  // namespace

std::variant<TNewSize, TSizeRefusal> CheckResizeRequest(const std::string& widthText,
                                                        const std::string& heightText, TResizeUnit unit,
                                                        int pictureWidth, int pictureHeight) {
    const auto width = ReadBox(TSizeBox::Width, widthText, unit, pictureWidth);
    if (const auto* refusal = std::get_if<TSizeRefusal>(&width)) {
        return *refusal;
    }
    const auto height = ReadBox(TSizeBox::Height, heightText, unit, pictureHeight);
    if (const auto* refusal = std::get_if<TSizeRefusal>(&height)) {
        return *refusal;
    }
    const TBoxValue& w = std::get<TBoxValue>(width);
    const TBoxValue& h = std::get<TBoxValue>(height);
    for (const TBoxValue* value : {&w, &h}) {
        if (const std::optional<TSizeRefusal> refusal = OutOfRange(*value, unit)) {
            return *refusal;
        }
    }
    // Both fit the limit alone, so their product fits 64 bits.
    if (*w.Pixels * *h.Pixels > kMaxPicturePixels) {
        // Names the box with more pixels, or the width when both are equal.
        const TSizeBox larger = *w.Pixels >= *h.Pixels ? TSizeBox::Width : TSizeBox::Height;
        return TSizeRefusal{larger, USER_TEXT("ResizeRequest", "%1 × %2 ピクセルは大きすぎます。%3")
                                        .Arg(std::to_string(*w.Pixels))
                                        .Arg(std::to_string(*h.Pixels))
                                        .Arg(LimitNote())};
    }
    // Both values lie between 1 and kMaxPicturePixels here.
    return TNewSize{int(*w.Pixels), int(*h.Pixels)};
}
