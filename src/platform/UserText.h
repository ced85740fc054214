#pragma once

#include <string>
#include <string_view>
#include <vector>

// Makes a text to translate out of a string literal. The translation tools read this macro as
// QT_TRANSLATE_NOOP, so the literal lands in the translation files under context.
#define USER_TEXT(context, source) TUserText::Translatable(context, source)
// Marks a string literal for the translation tools and leaves it as it is: for a constant whose
// translation is looked up later with TUserText::Translatable(context, constant).
#define USER_TEXT_NOOP(context, source) source

// A text for the user, kept in its source language until a window shows it in the user's own: a
// source text with places %1 ... %9, and the values for them, each itself a text to translate or one
// shown as it stands (a file name, a number). Libraries without Qt hand such texts to the window.
class TUserText {
public:
    TUserText() = default;
    // A value shown as it stands in every language.
    explicit TUserText(std::string value) : source_(std::move(value)) {}
    // context and source must be string literals (or constants marked with USER_TEXT_NOOP), for the
    // translation tools to find them; the text keeps context's pointer and a copy of source.
    static TUserText Translatable(const char* context, const char* source);

    // Fills the next place: %1 with the first value given, %2 with the second...
    TUserText& Arg(TUserText value) &;
    TUserText Arg(TUserText value) &&;
    TUserText& Arg(std::string value) & { return Arg(TUserText(std::move(value))); }
    TUserText Arg(std::string value) && { return std::move(*this).Arg(TUserText(std::move(value))); }

    // Null for a value shown as it stands.
    const char* Context() const { return context_; }
    const std::string& Source() const { return source_; }
    const std::vector<TUserText>& Args() const { return args_; }

    // The text in its source language with the values in their places.
    std::string Text() const;

private:
    const char* context_ = nullptr;
    std::string source_;
    std::vector<TUserText> args_;
};

// pattern with each place %1 ... %9 replaced by the value of that number, in one pass, so a value
// holding "%2" stays as it is. A place without a value and a '%' before anything else stay too.
std::string FillPlaces(std::string_view pattern, const std::vector<std::string>& values);
