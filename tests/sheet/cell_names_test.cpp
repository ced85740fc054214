// Names of cell files: the template's fields, its errors and the formats' extensions.
#include <gtest/gtest.h>

#include <string>

#include "CellNames.h"

namespace {

TEST(CellNamesTest, TemplateFillsEveryField) {
    // The fields are name, row, col and index, as "r{row}c{col}" giving "r2c11" shows. ":0W" pads
    // to W digits, and "{{" and "}}" give literal braces.
    const TCellNameFields fields{"hero", 2, 11, 27};
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"{name}_{index}", "hero_27"},
        {"{name}_{index:04}", "hero_0027"},
        {"r{row}c{col}", "r2c11"},
        {"{row:03}-{col:01}", "002-11"},
        {"{col:02}{{x}}", "11{x}"},
        {"tile", "tile"},
        {"{index:019}", "0000000000000000027"},
        {"{name}{name}", "herohero"},
        {"日本語_{index}", "日本語_27"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TCellNameTemplate(c.text).Format(fields), c.expected) << c.text;
    }
    // A number wider than its padding keeps every digit.
    EXPECT_EQ(TCellNameTemplate("{index:02}").Format({"", 0, 0, 12345}), "12345");
}

TEST(CellNamesTest, BadTemplatesSayWhatIsWrong) {
    struct Case {
        const char* text;
        const char* message;
    };
    // A width must begin with 0 and lie from 1 to 19, as "{index:01}" and "{index:019}" above
    // show. "4", "00", "020" and "0x" are refused, and so is any width on {name}.
    const Case cases[] = {
        {"{nmae}", "unknown field {nmae}"},
        {"{index", "unclosed \"{\""},
        {"a}b", "unmatched \"}\""},
        {"sub/{index}", "holds a \"/\""},
        {"{name:04}", "only {row}, {col} and {index} take a width"},
        {"{index:4}", "take a width"},
        {"{index:00}", "take a width"},
        {"{index:020}", "take a width"},
        {"{index:0x}", "take a width"},
        {"", "empty"},
    };
    for (const Case& c : cases) {
        try {
            TCellNameTemplate names(c.text);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const ECellNameTemplate& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.text << ": " << error.what();
        }
    }
}

TEST(CellNamesTest, ExtensionsFollowTheFormat) {
    // The format's extension is added unless the name already ends in it, in any case. A different
    // extension stays and gets the right one appended.
    EXPECT_EQ(CellFileName("a_1", TPictureFileKind::Png), "a_1.png");
    EXPECT_EQ(CellFileName("a_1.PNG", TPictureFileKind::Png), "a_1.PNG");
    EXPECT_EQ(CellFileName("a_1.png", TPictureFileKind::Bmp), "a_1.png.bmp");
    EXPECT_EQ(CellFormatOfName("x.Bmp"), TPictureFileKind::Bmp);
    EXPECT_EQ(CellFormatOfName("x.png"), TPictureFileKind::Png);
    EXPECT_EQ(CellFormatOfName("x.gif"), std::nullopt);
    // A bare "png" has no dot before it, so it names no format.
    EXPECT_EQ(CellFormatOfName("png"), std::nullopt);

    // SheetStem drops the folders and the last extension, but a name starting with a dot stays
    // whole.
    EXPECT_EQ(SheetStem("/art/sheets/hero.walk.png"), "hero.walk");
    EXPECT_EQ(SheetStem("tiles"), "tiles");
    EXPECT_EQ(SheetStem("/art/.hidden"), ".hidden");
}

}  // namespace
