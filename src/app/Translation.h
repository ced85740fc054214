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
