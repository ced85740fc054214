#pragma once

#include <QString>
#include <exception>

#include "UserText.h"

// A library's text in the user's language: the source text and each value that is a text of its own
// translated, the values put into their places.
QString Translated(const TUserText& text);

// What a window says about an exception: ours in the user's language, running out of memory in words,
// any other as its what() gives it.
QString ErrorText(const std::exception& error);

// Why a picture file could not be read, in the user's language. The codecs describe damaged data
// in English words of their own: an English window shows them, any other says it in its own words.
QString ReadFailureText(const std::exception& error);
