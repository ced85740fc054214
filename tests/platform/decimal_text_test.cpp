/*
 * Checks that DecimalNumber accepts only an optionally signed run of decimal digits with blanks
 * around it. Inner blanks, units, hexadecimal, fractions, a lone sign and a value one past
 * INT64_MAX give nothing.
 */
#include <gtest/gtest.h>

#include <optional>

#include "DecimalText.h"

namespace {

TEST(DecimalTextTest, ReadsASignedIntegerWithBlanksAroundItAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<int64_t> expected;
    };
    const Case cases[] = {
        {"640", 640},
        {" \t640 ", 640},
        {"+7", 7},
        {"-7", -7},
        {"0", 0},
        {"9223372036854775807", INT64_MAX},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"+", std::nullopt},
        {"+-7", std::nullopt},
        {"6 40", std::nullopt},
        {"640px", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"9223372036854775808", std::nullopt},
    };
    for (const Case& c : cases) {
        // The text is printed in quotes so that a failing blank-only case shows its blanks.
        EXPECT_EQ(DecimalNumber(c.text), c.expected) << '"' << c.text << '"';
    }
}

}  // namespace
