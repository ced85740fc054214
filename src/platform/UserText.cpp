/*
 * Builds user texts from a source pattern and argument texts, and renders them by filling each %N
 * place in one left-to-right pass. Text() renders every argument first, so nested texts fill their
 * own places before being inserted.
 */
#include "UserText.h"

namespace {

constexpr char kPlaceMark = '%';
constexpr char kFirstPlace = '1';
constexpr char kLastPlace = '9';

}  // namespace

TUserText TUserText::Translatable(const char* context, const char* source) {
    TUserText text(source);
    text.context_ = context;
    return text;
}

TUserText& TUserText::Arg(TUserText value) & {
    args_.push_back(std::move(value));
    return *this;
}

// Returns by value so that a chain on a temporary, such as USER_TEXT(...).Arg(a).Arg(b), yields an
// owned text rather than a reference to a dying object.
TUserText TUserText::Arg(TUserText value) && {
    args_.push_back(std::move(value));
    return std::move(*this);
}

std::string TUserText::Text() const {
    std::vector<std::string> values;
    values.reserve(args_.size());
    for (const TUserText& arg : args_) {
        values.push_back(arg.Text());
    }
    return FillPlaces(source_, values);
}

std::string FillPlaces(std::string_view pattern, const std::vector<std::string>& values) {
    std::string filled;
    filled.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A '%' at the pattern's end sees '\0', which is no digit, so it is copied as it stands.
        const char digit = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == kPlaceMark && digit >= kFirstPlace && digit <= kLastPlace) {
            const size_t index = size_t(digit - kFirstPlace);
            if (index < values.size()) {
                filled += values[index];
                // Skips the digit too; only one digit is read, so "%10" becomes the first value
                // followed by '0'.
                ++i;
                continue;
            }
        }
        filled += pattern[i];
    }
    return filled;
}
