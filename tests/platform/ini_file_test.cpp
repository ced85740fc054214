/*
 * Tests TIniFile, which reads a settings file into memory, serves reads and writes from there, and
 * writes the file back on UpdateFile. Section and key names match without regard to case, and only
 * the first of duplicate sections or keys counts. Writes change only their own lines, keeping
 * comments, other entries, a byte-order mark, the kind of line end and a missing final break.
 * Values are trimmed, unquoted and cut to 2047 characters, and integers may be decimal or
 * hexadecimal. A failed write throws EStreamError naming the path. Utf8Mid, which counts
 * characters rather than bytes, is tested at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "Exception.h"
#include "IniFile.h"
#include "TestFolder.h"
#include "Utf8Text.h"

namespace {

// Compared before and after UpdateFile to tell whether the file at the path was replaced.
ino_t InodeOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_ino;
}

TEST(IniFileTest, MissingFileReadsDefaultsAndIsCreatedOnUpdate) {
    TTestFolder folder;
    const std::string path = folder.PathOf("new.ini");
    TIniFile ini(path);
    // With no file, every read gives its default.
    EXPECT_EQ(ini.ReadString("Soft0", "Name", "未登録"), "未登録");
    EXPECT_EQ(ini.ReadInteger("Soft0", "Enabled", 7), 7);
    EXPECT_TRUE(ini.ReadBool("Soft0", "Enabled", true));
    ini.WriteBool("Soft0", "Enabled", true);
    ini.WriteString("Soft0", "Name", "未登録");
    ini.WriteString("Path", "Temp", "/tmp/");
    // A new file gets its sections and keys in the order they were first written, true stored as
    // 1, and LF line ends.
    ini.UpdateFile();
    EXPECT_EQ(TTestFolder::Contents(path), "[Soft0]\nEnabled=1\nName=未登録\n[Path]\nTemp=/tmp/\n");
    // A fresh reader sees exactly what was written.
    const TIniFile again(path);
    EXPECT_EQ(again.ReadString("Soft0", "Name", ""), "未登録");
    EXPECT_TRUE(again.ReadBool("Soft0", "Enabled", false));
}

// Writes touch only the lines of their keys; comments, unknown keys and sections, blank lines and
// the file's CR LF line breaks stay where they were.
TEST(IniFileTest, WritesInPlaceAndKeepsEverythingElse) {
    TTestFolder folder;
    const std::string path = folder.PathOf("kept.ini");
    TTestFolder::WriteText(path,
                           "; my settings\r\n"
                           "[Soft0]\r\n"
                           "Enabled = 0\r\n"
                           "Colour=blue\r\n"
                           "Name=old\r\n"
                           "\r\n"
                           "[Mine]\r\n"
                           "x=1\r\n"
                           "\r\n"
                           "[Path]\r\n"
                           "Susie=/opt/spi\r\n"
                           "Temp=/tmp/\r\n"
                           "Other=kept\r\n");
    TIniFile ini(path);
    // Names match without regard to case, so this replaces Name under [Soft0] and keeps the file's
    // own spelling of both names.
    ini.WriteString("soft0", "NAME", "new name");
    // "Enabled = 0" with its spaces is rewritten in the compact form "Enabled=1".
    ini.WriteBool("Soft0", "Enabled", true);
    // A new key goes after the section's last key, ahead of the blank line that closes the
    // section.
    ini.WriteString("Soft0", "File", "/usr/bin/paint");
    // A section not in the file is appended at its end.
    ini.WriteString("Soft1", "Name", "added");
    // Deleting removes the key's line. A missing key or section is ignored.
    ini.DeleteKey("Path", "Susie");
    ini.DeleteKey("Path", "Missing");
    ini.DeleteKey("Nowhere", "Temp");
    ini.UpdateFile();
    EXPECT_EQ(TTestFolder::Contents(path),
              "; my settings\r\n"
              "[Soft0]\r\n"
              "Enabled=1\r\n"
              "Colour=blue\r\n"
              "Name=new name\r\n"
              "File=/usr/bin/paint\r\n"
              "\r\n"
              "[Mine]\r\n"
              "x=1\r\n"
              "\r\n"
              "[Path]\r\n"
              "Temp=/tmp/\r\n"
              "Other=kept\r\n"
              "[Soft1]\r\n"
              "Name=added\r\n");
}

TEST(IniFileTest, ReadsNamesAndValuesAsTheProfileFunctionsDo) {
    TTestFolder folder;
    const std::string path = folder.PathOf("read.ini");
    // The leading bytes are a UTF-8 byte-order mark. It is skipped for reading and kept on
    // writing.
    TTestFolder::WriteText(path,
                           "\xEF\xBB\xBF"
                           "Loose=before any section\n"
                           "[ Soft0 ]\n"
                           "  Name  =  padded value  \n"
                           "Quoted=\"/a b/\"\n"
                           "Single='x'\n"
                           "Half=\"open\n"
                           "Name=second one is ignored\n"
                           "Empty=\n"
                           "[soft0]\n"
                           "File=a second section of the same name is ignored\n"
                           "[Last]\n"
                           "End=no line break");
    TIniFile ini(path);
    // Names and values are trimmed, and names compare without regard to case. Of the two Name
    // keys, only the first counts.
    EXPECT_EQ(ini.ReadString("SOFT0", "name", "-"), "padded value");
    // Matching quotes, double or single, are removed from around a value. An unmatched quote
    // stays, as Half shows.
    EXPECT_EQ(ini.ReadString("Soft0", "Quoted", "-"), "/a b/");
    EXPECT_EQ(ini.ReadString("Soft0", "Single", "-"), "x");
    EXPECT_EQ(ini.ReadString("Soft0", "Half", "-"), "\"open");
    EXPECT_EQ(ini.ReadString("Soft0", "Empty", "-"), "");
    // The later [soft0] matches [Soft0] by name, so its keys are ignored. A key before any section
    // belongs to none.
    EXPECT_EQ(ini.ReadString("Soft0", "File", "-"), "-");
    EXPECT_EQ(ini.ReadString("Soft0", "Loose", "-"), "-");
    EXPECT_EQ(ini.ReadString("Last", "End", "-"), "no line break");

    // The byte-order mark and the missing final line break survive a write elsewhere.
    ini.WriteString("Soft0", "Empty", "filled");
    ini.UpdateFile();
    const std::string text = TTestFolder::Contents(path);
    EXPECT_TRUE(
        text.starts_with("\xEF\xBB\xBF"
                         "Loose=before any section\n[ Soft0 ]\n"))
        << text;
    EXPECT_NE(text.find("\nEmpty=filled\n[soft0]\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("[Last]\nEnd=no line break")) << text;
}

TEST(IniFileTest, ReadsIntegersInDecimalAndHexadecimal) {
    struct Case {
        const char* text;
        int expected;
    };
    const int kDefault = -99;
    // A value is read whole: an optional sign, then decimal or 0x/0X hexadecimal digits within int
    // range. Trailing text, a second sign, overflow or an empty value give the default.
    const Case cases[] = {
        {"0", 0},
        {"1", 1},
        {"2", 2},
        {" 42 ", 42},
        {"-3", -3},
        {"+5", 5},
        {"0x1F", 31},
        {"0X10", 16},
        {"-0x10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", int(-2147483648LL)},
        {"2147483648", kDefault},
        {"0x", kDefault},
        {"abc", kDefault},
        {"1abc", kDefault},
        {"", kDefault},
        {"--1", kDefault},
        {"0x-1", kDefault},
        {"1 2", kDefault},
        {"0x1G", kDefault},
        {"$10", kDefault},
        {"99999999999999999999", kDefault},
    };
    TTestFolder folder;
    const std::string path = folder.PathOf("numbers.ini");
    TIniFile ini(path);
    for (const Case& c : cases) {
        // Each case overwrites the same key in memory, with no UpdateFile, and the read sees the
        // change at once.
        ini.WriteString("N", "Value", c.text);
        EXPECT_EQ(ini.ReadInteger("N", "Value", kDefault), c.expected) << '"' << c.text << '"';
    }
    ini.WriteString("N", "Value", "abc");
    EXPECT_FALSE(ini.ReadBool("N", "Value", false));
    // Booleans go through the same integer reading: 0x0 gives false even against a true default,
    // and 2 gives true.
    ini.WriteString("N", "Value", "0x0");
    EXPECT_FALSE(ini.ReadBool("N", "Value", true));
    ini.WriteString("N", "Value", "2");
    EXPECT_TRUE(ini.ReadBool("N", "Value", false));
}

// A value is seen through a buffer of 2048 characters; a cut never splits a character.
TEST(IniFileTest, ReadsAtMost2047CharactersOfAValue) {
    TTestFolder folder;
    TIniFile ini(folder.PathOf("long.ini"));
    ini.WriteString("S", "Ascii", std::string(3000, 'a'));
    // Of 3000 ASCII characters, 2047 come back.
    EXPECT_EQ(ini.ReadString("S", "Ascii", ""), std::string(2047, 'a'));
    std::string japanese;
    // Each 登 is three UTF-8 bytes, so 2100 of them are 6300 bytes. The cut keeps 2047 whole
    // characters, which is 6141 bytes.
    for (int i = 0; i < 2100; ++i) {
        japanese += "登";
    }
    ini.WriteString("S", "Japanese", japanese);
    const std::string read = ini.ReadString("S", "Japanese", "");
    EXPECT_EQ(read.size(), size_t(2047 * 3));
    EXPECT_EQ(read, japanese.substr(0, 2047 * 3));
    // A default passes through the same 2047-character limit.
    EXPECT_EQ(ini.ReadString("S", "Missing", std::string(2050, 'd')), std::string(2047, 'd'));
}

// The program writes back every value it read: one it did not change keeps its bytes, also when
// reading cut it or it is in quotes or not valid UTF-8.
TEST(IniFileTest, ValuesWrittenBackAsReadKeepTheirBytes) {
    TTestFolder folder;
    const std::string path = folder.PathOf("kept.ini");
    // Three values: one longer than the limit, one in quotes with a trailing blank inside them,
    // and one that is not valid UTF-8.
    const std::string text =
        "[Path]\nTemp=" + std::string(3000, 't') + "\nSusie=\"/opt/spi \"\nOther=/home/\xff\xfe/x\n";
    TTestFolder::WriteText(path, text);
    TIniFile ini(path);
    for (const char* key : {"Temp", "Susie", "Other"}) {
        // Each value written back is what the read returned, whether cut or unquoted, yet the file
        // must keep its original line. Only Added is new.
        ini.WriteString("Path", key, ini.ReadString("Path", key, ""));
    }
    ini.WriteString("Path", "Added", "new");
    ini.UpdateFile();
    EXPECT_EQ(TTestFolder::Contents(path), text + "Added=new\n");
}

// LF, CR LF and CR end lines; the file keeps its kind.
TEST(IniFileTest, EveryKindOfLineEndSeparatesLines) {
    TTestFolder folder;
    // The same path is reused, so each pass overwrites the file with one kind of line end.
    for (const std::string lineEnd : {"\n", "\r\n", "\r"}) {
        const std::string path = folder.PathOf("ends.ini");
        TTestFolder::WriteText(path, "[Soft0]" + lineEnd + "File=/usr/bin/paint" + lineEnd + "[Path]" +
                                         lineEnd + "Temp=/tmp/" + lineEnd);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("Soft0", "File", ""), "/usr/bin/paint");
        EXPECT_EQ(ini.ReadString("Path", "Temp", ""), "/tmp/");
        ini.WriteString("Path", "Temp", "/var/tmp/");
        ini.UpdateFile();
        EXPECT_EQ(TTestFolder::Contents(path), "[Soft0]" + lineEnd + "File=/usr/bin/paint" + lineEnd +
                                                   "[Path]" + lineEnd + "Temp=/var/tmp/" + lineEnd);
    }
}

TEST(IniFileTest, ValuesWithLineBreaksStayOnTheirLine) {
    TTestFolder folder;
    const std::string path = folder.PathOf("breaks.ini");
    TIniFile ini(path);
    // Each CR and LF in a value becomes a space, so "\r\n" gives two spaces and no new line or
    // section can be written.
    ini.WriteString("S", "Name", "two\nlines\r\n[Injected]");
    ini.UpdateFile();
    EXPECT_EQ(TTestFolder::Contents(path), "[S]\nName=two lines  [Injected]\n");
}

TEST(IniFileTest, UnchangedTextLeavesTheFileAlone) {
    TTestFolder folder;
    const std::string path = folder.PathOf("same.ini");
    TTestFolder::WriteText(path, "[S]\nKey=value\n");
    const ino_t before = InodeOf(path);
    TIniFile ini(path);
    // Writing the value already there leaves the text the same, so UpdateFile must keep the very
    // file, as the unchanged inode shows.
    ini.WriteString("S", "Key", "value");
    ini.UpdateFile();
    EXPECT_EQ(InodeOf(path), before);
}

TEST(IniFileTest, UpdatesTheFileBehindASymbolicLink) {
    TTestFolder folder;
    const std::string target = folder.PathOf("real.ini");
    const std::string link = folder.PathOf("link.ini");
    TTestFolder::WriteText(target, "[S]\nKey=old\n");
    std::filesystem::create_symlink(target, link);
    TIniFile ini(link);
    ini.WriteString("S", "Key", "new");
    // The update goes through the link to its target, and the link is still a link afterwards.
    ini.UpdateFile();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TTestFolder::Contents(target), "[S]\nKey=new\n");
}

// A failed write names the file and leaves what was there untouched.
TEST(IniFileTest, FailedWritesNameTheFile) {
    TTestFolder folder;
    struct Case {
        const char* what;
        std::string path;
    };
    // A folder takes the file's name, with a file inside it that must survive the failed write.
    const std::string directory = folder.PathOf("Tessard.ini");
    std::filesystem::create_directory(directory);
    TTestFolder::WriteText(directory + "/inside", "x");
    const Case cases[] = {
        {"missing folder", folder.PathOf("missing/Tessard.ini")},
        {"a folder in the file's place", directory},
    };
    for (const Case& c : cases) {
        TIniFile ini(c.path);
        // An unreadable path still gives the defaults, so the failure shows only on UpdateFile.
        EXPECT_EQ(ini.ReadString("S", "Key", "default"), "default") << c.what;
        ini.WriteString("S", "Key", "value");
        try {
            ini.UpdateFile();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EStreamError& error) {
            // The error message must contain the path.
            EXPECT_NE(std::string(error.what()).find(c.path), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
    EXPECT_EQ(TTestFolder::Contents(directory + "/inside"), "x");
}

TEST(Utf8TextTest, CountsCharactersNotBytes) {
    struct Case {
        const char* text;
        size_t first;
        size_t count;
        const char* expected;
    };
    // first and count are in characters, and first counts from 0. A count past the end stops at
    // the end, while a start past the end or a count of 0 gives empty text.
    const Case cases[] = {
        {"&1 未登録", 3, 255, "未登録"},
        {"&1 未登録", 3, 2, "未登"},
        {"&1 ab", 3, 0, ""},
        {"&1", 3, 5, ""},
        {"é€𝄞x", 1, 2, "€𝄞"},
        // A stray continuation byte and a cut-off sequence count as one character each.
        {"a\x80"
         "b\xE6\x9C",
         1, 3,
         "\x80"
         "b\xE6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8Mid(c.text, c.first, c.count), c.expected) << c.text;
    }
}

}  // namespace
