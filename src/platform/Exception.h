#pragma once

#include <stdexcept>
#include <string>

#include "UserText.h"

// Root of every exception the program raises itself. what() gives the message in its source
// language; a window shows Message() in the user's language.
class Exception : public std::runtime_error {
public:
    // A message shown as it stands in every language.
    explicit Exception(const std::string& message) : Exception(TUserText(message)) {}
    explicit Exception(TUserText message)
        : std::runtime_error(message.Text()), message_(std::move(message)) {}

    const TUserText& Message() const { return message_; }

private:
    TUserText message_;
};

// The message of any exception: ours as raised, any other as its what() gives it.
inline TUserText MessageOf(const std::exception& error) {
    const auto* ours = dynamic_cast<const Exception*>(&error);
    return ours != nullptr ? ours->Message() : TUserText(error.what());
}

// A stream could not be opened, read or written (short read, full disk, missing file).
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// A picture file is not a bitmap we can read, or is damaged.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};
