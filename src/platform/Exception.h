#pragma once

#include <stdexcept>
#include <string>

// Root of every exception the program raises itself; the message is shown to the user as it stands.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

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
