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

std::string BoxName(TSizeBox box) { return box == TSizeBox::Width ? "幅" : "高さ"; }

// "幅 640 ピクセル", "幅 50 %（160 ピクセル）".
std::string Described(const TBoxValue& value, TResizeUnit unit) {
    const std::string name = BoxName(value.Box) + " " + std::to_string(value.Typed);
    if (unit == TResizeUnit::Pixels) {
        return name + " ピクセル";
    }
    if (!value.Pixels) {
        return name + " %";
    }
    return name + " %（" + std::to_string(*value.Pixels) + " ピクセル）";
}

std::string LimitNote() { return "幅 × 高さは " + std::to_string(kMaxPicturePixels) + " ピクセルまでです。"; }

std::variant<TBoxValue, TSizeRefusal> ReadBox(TSizeBox box, const std::string& text, TResizeUnit unit,
                                              int extent) {
    const std::optional<int64_t> typed = DecimalNumber(text);
    if (!typed) {
        const std::string message = text.empty() ? BoxName(box) + "を入力してください。"
                                                 : BoxName(box) + "「" + text + "」は整数ではありません。";
        return TSizeRefusal{box, message};
    }
    const std::optional<int64_t> pixels =
        unit == TResizeUnit::Percent ? ScaledExtent(extent, *typed, kPercentWhole) : typed;
    return TBoxValue{box, *typed, pixels};
}

// A value below one pixel; a value too large even for a picture one pixel high or wide.
std::optional<TSizeRefusal> OutOfRange(const TBoxValue& value, TResizeUnit unit) {
    if (value.Typed < kSmallestExtent || (value.Pixels && *value.Pixels < kSmallestExtent)) {
        return TSizeRefusal{value.Box,
                            Described(value, unit) + "は小さすぎます。1 ピクセル以上にしてください。"};
    }
    if (!value.Pixels || *value.Pixels > kMaxPicturePixels) {
        return TSizeRefusal{value.Box, Described(value, unit) + "は大きすぎます。" + LimitNote()};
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
        const TSizeBox larger = *w.Pixels >= *h.Pixels ? TSizeBox::Width : TSizeBox::Height;
        return TSizeRefusal{larger, std::to_string(*w.Pixels) + " × " + std::to_string(*h.Pixels) +
                                        " ピクセルは大きすぎます。" + LimitNote()};
    }
    return TNewSize{int(*w.Pixels), int(*h.Pixels)};
}
