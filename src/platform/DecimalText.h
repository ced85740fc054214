#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The value of a decimal integer typed by the user: an optional sign and digits, with blanks around
// them; nothing for anything else, including numbers beyond 64 bits.
std::optional<int64_t> DecimalNumber(const std::string& text);
