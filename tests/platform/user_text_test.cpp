#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "Exception.h"
#include "SystemError.h"
#include "UserText.h"

namespace {

TEST(UserTextTest, FillsEachPlaceOnceWithItsValue) {
    struct Case {
        const char* pattern;
        std::vector<std::string> values;
        const char* expected;
    };
    const Case cases[] = {
        {"%1 × %2 ピクセル", {"640", "480"}, "640 × 480 ピクセル"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"%1%1", {"x"}, "xx"},
        // A value is never read for places again.
        {"%1 and %2", {"%2", "b"}, "%2 and b"},
        // Places without a value, and marks that are no place, stay as they are.
        {"%1 of %3", {"a"}, "a of %3"},
        {"幅 50 %", {"a"}, "幅 50 %"},
        {"100%", {}, "100%"},
        {"%0 %a %%1", {"v"}, "%0 %a %v"},
        {"", {"v"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FillPlaces(c.pattern, c.values), c.expected) << c.pattern;
    }
}

TEST(UserTextTest, KeepsItsSourceAndValuesUntilShown) {
    const char* const context = "Test";
    const char* const source = "外部ソフト %1 を起動できません。\n%2";
    TUserText reason = USER_TEXT("Test", "理由 %1");
    reason.Arg("42");
    const TUserText text = USER_TEXT(context, source).Arg("paint").Arg(std::move(reason));

    EXPECT_EQ(text.Context(), context);
    EXPECT_EQ(text.Source(), source);
    ASSERT_EQ(text.Args().size(), 2u);
    EXPECT_EQ(text.Args()[0].Context(), nullptr);
    EXPECT_EQ(text.Args()[0].Source(), "paint");
    EXPECT_STREQ(text.Args()[1].Context(), "Test");
    EXPECT_EQ(text.Text(), "外部ソフト paint を起動できません。\n理由 42");

    // A value shown as it stands is never filled, even when it looks like a pattern.
    EXPECT_EQ(TUserText("50 %1").Text(), "50 %1");
}

TEST(UserTextTest, ExceptionsCarryTheirTextAndGiveItInTheSourceLanguage) {
    const EStreamError ours(
        USER_TEXT("FileError", "Cannot write \"%1\": %2").Arg("/a b").Arg(SystemErrorText(EACCES)));
    EXPECT_STREQ(ours.what(), "Cannot write \"/a b\": Permission denied");
    EXPECT_STREQ(MessageOf(ours).Context(), "FileError");
    EXPECT_STREQ(MessageOf(ours).Args()[1].Context(), "SystemError");

    const std::runtime_error other("plain");
    EXPECT_EQ(MessageOf(other).Context(), nullptr);
    EXPECT_EQ(MessageOf(other).Text(), "plain");
}

// The translatable reasons are the C library's own words, so a message reads the same untranslated.
TEST(UserTextTest, SystemReasonsAreTheCLibrarysWords) {
    for (int error : {ENOENT, ENOTDIR, EISDIR, EEXIST, EACCES, EPERM, EROFS, ENOSPC, EDQUOT, EFBIG,
                      ENAMETOOLONG, ELOOP, EIO, ENOMEM, EMFILE, ENOEXEC, ETXTBSY, EPIPE}) {
        EXPECT_EQ(SystemErrorText(error).Text(), std::strerror(error)) << error;
    }
    EXPECT_NE(SystemErrorText(EACCES).Context(), nullptr);
    EXPECT_EQ(SystemErrorText(EPIPE).Context(), nullptr);
}

}  // namespace
