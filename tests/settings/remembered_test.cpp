/*
 * Tests the remembered state kept in the settings file: the escaping of INI values, the
 * recent-files list, the grids remembered per picture, the main window's place and the export
 * choices. Most tests use RoundTrip, which writes with one TIniFile and reads back through a
 * second, so each result shows what actually reached the file. Tests that compare the whole file
 * text also check the order of keys, the keys that get removed and the foreign text that must
 * survive.
 */
#include "Remembered.h"

#include <gtest/gtest.h>

#include "IniEscape.h"
#include "IniFile.h"
#include "TestFolder.h"

namespace {

// Writes remembered into the file at path (keeping what it holds) and reads it back from the file.
TRemembered RoundTrip(const std::string& path, const TRemembered& remembered) {
    // The file is opened on the existing path so WriteRemembered merges into its current contents.
    // UpdateFile has to run before reading, because ReadRemembered opens a new TIniFile on the
    // same path.
    TIniFile ini(path);
    WriteRemembered(ini, remembered);
    ini.UpdateFile();
    return ReadRemembered(TIniFile(path));
}

TEST(IniEscapeTest, EveryTextReadsBackByteForByte) {
    struct Case {
        std::string Text;
        std::string Value;
    };
    // Pairs of text and escaped value. '%', quotes, apostrophes, commas and control bytes are
    // percent-encoded, and spaces only at either end. '=', ';', brackets, '#' and non-ASCII
    // letters stay as they are. For example "100%" becomes "100%25": the '%' itself is escaped, so
    // decoding can never mistake it.
    const Case cases[] = {
        {"/home/ann/sheets/tiles.png", "/home/ann/sheets/tiles.png"},
        {"/a=b;c[d]/#e.png", "/a=b;c[d]/#e.png"},
        {"/スプライト/歩く.png", "/スプライト/歩く.png"},
        {"/100%/\"q\"/'s',x.png", "/100%25/%22q%22/%27s%27%2Cx.png"},
        {" lead and trail ", "%20lead and trail%20"},
        {"line\nbreak\r\ttab\x7f", "line%0Abreak%0D%09tab%7F"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapedIniValue(c.Text), c.Value) << c.Text;
        EXPECT_EQ(UnescapedIniValue(c.Value), c.Text) << c.Value;
    }
    // Bytes that are not UTF-8 are kept as they are.
    const std::string raw = "/x\xff\xfe.png";
    EXPECT_EQ(UnescapedIniValue(EscapedIniValue(raw)), raw);
    // Malformed escapes give nullopt rather than a guess: a lone '%', one hex digit, a digit that
    // is not hex, or an escape cut off at the end.
    for (const char* broken : {"%", "%4", "%G0", "a%2"}) {
        EXPECT_EQ(UnescapedIniValue(broken), std::nullopt) << broken;
    }
    // Reading accepts lowercase hex, although writing produces uppercase ("%2C" in the cases
    // above).
    EXPECT_EQ(UnescapedIniValue("%2c"), ",");
}

TEST(RecentFilesTest, MostRecentFirstEachOnceAtMostTen) {
    TRecentFiles recent;
    // Twelve adds into a list of ten: 0 and 1 are dropped, so 11 ends up at the front and 2 at the
    // back.
    for (int i = 0; i < 12; ++i) {
        recent.Add("/p/" + std::to_string(i) + ".png");
    }
    ASSERT_EQ(recent.Files().size(), TRecentFiles::kCapacity);
    EXPECT_EQ(recent.Files().front(), "/p/11.png");
    EXPECT_EQ(recent.Files().back(), "/p/2.png");
    // Adding a path that is already listed moves it to the front instead of adding a copy, and the
    // size stays at capacity.
    recent.Add("/p/5.png");
    EXPECT_EQ(recent.Files().size(), TRecentFiles::kCapacity);
    EXPECT_EQ(recent.Files()[0], "/p/5.png");
    EXPECT_EQ(recent.Files()[1], "/p/11.png");
    EXPECT_EQ(std::count(recent.Files().begin(), recent.Files().end(), "/p/5.png"), 1);
    // An empty path is ignored and the front entry does not change.
    recent.Add("");
    EXPECT_EQ(recent.Files()[0], "/p/5.png");
    recent.Clear();
    EXPECT_TRUE(recent.Files().empty());
}

TEST(RecentFilesTest, AShorterListRemovesTheKeysItNoLongerFills) {
    TTestFolder folder;
    const std::string path = folder.PathOf("Tessard.ini");
    TRemembered remembered;
    remembered.Recent.Add("/b.png");
    remembered.Recent.Add("/a=1;[x] ü.png");
    const TRemembered read = RoundTrip(path, remembered);
    EXPECT_EQ(read.Recent.Files(), remembered.Recent.Files());
    // Keys are numbered from 1, most recent first. This value needs no escaping, so it is written
    // unchanged.
    EXPECT_EQ(TTestFolder::Contents(path), "[RecentFiles]\nFile1=/a=1;[x] ü.png\nFile2=/b.png\n");

    remembered.Recent.Clear();
    remembered.Recent.Add("/c.png");
    // Writing one file after two removes File2, instead of leaving a stale second entry behind.
    RoundTrip(path, remembered);
    EXPECT_EQ(TTestFolder::Contents(path), "[RecentFiles]\nFile1=/c.png\n");
}

// A path whose value would be cut when read is not written at all, rather than read back wrong.
TEST(RecentFilesTest, APathTooLongToReadBackIsLeftOut) {
    TTestFolder folder;
    TRemembered remembered;
    // One character more than the reading buffer holds. The writer skips this path, and the short
    // path is still written.
    remembered.Recent.Add("/" + std::string(TIniFile::kValueBufferCharacters, 'x'));
    remembered.Recent.Add("/short.png");
    const TRemembered read = RoundTrip(folder.PathOf("Tessard.ini"), remembered);
    EXPECT_EQ(read.Recent.Files(), std::vector<std::string>{"/short.png"});
}

TEST(PictureGridsTest, GridTextsRoundTripAndBadOnesAreRefused) {
    const TRememberedGrid grid{"/8", "24", -3, 5, 1, 2};
    // GridText joins the two text fields and the four numbers with commas. GridFromText reverses
    // this, and empty text fields are allowed.
    EXPECT_EQ(GridText(grid), "/8,24,-3,5,1,2");
    EXPECT_EQ(GridFromText(GridText(grid)), grid);
    EXPECT_EQ(GridFromText(",,0,0,0,0"), (TRememberedGrid{"", "", 0, 0, 0, 0}));
    // Refused: empty text, five or seven fields, a non-numeric field, "//2", a number beyond int
    // range, and a negative first field. A negative third field, like the -3 above, is accepted.
    for (const char* bad : {"", "32,32,0,0,0", "32,32,0,0,0,0,0", "3x,32,0,0,0,0", "32,//2,0,0,0,0",
                            "32,32,a,0,0,0", "32,32,0,0,0,99999999999", "-4,32,0,0,0,0"}) {
        EXPECT_EQ(GridFromText(bad), std::nullopt) << bad;
    }
}

TEST(PictureGridsTest, TheLastHundredPicturesKeepTheirGrids) {
    TPictureGrids grids;
    // 105 pictures into a capacity of 100: pictures 0 to 4 are evicted, so picture 5 is the oldest
    // one kept.
    for (int i = 0; i < 105; ++i) {
        grids.Remember("/p/" + std::to_string(i) + ".png", {std::to_string(i + 1), "16", i, 0, 0, 0});
    }
    EXPECT_EQ(grids.Entries().size(), TPictureGrids::kCapacity);
    EXPECT_EQ(grids.Find("/p/4.png"), std::nullopt);
    EXPECT_EQ(grids.Find("/p/5.png"), (TRememberedGrid{"6", "16", 5, 0, 0, 0}));
    // Remembering a known picture again replaces its grid and moves it to the front without
    // growing the list.
    grids.Remember("/p/5.png", {"/4", "/4", 0, 0, 2, 2});
    EXPECT_EQ(grids.Entries().front().Path, "/p/5.png");
    EXPECT_EQ(grids.Entries().size(), TPictureGrids::kCapacity);

    TTestFolder folder;
    TRemembered remembered;
    remembered.Grids = grids;
    const TRemembered read = RoundTrip(folder.PathOf("Tessard.ini"), remembered);
    ASSERT_EQ(read.Grids.Entries().size(), TPictureGrids::kCapacity);
    for (size_t i = 0; i < TPictureGrids::kCapacity; ++i) {
        EXPECT_EQ(read.Grids.Entries()[i].Path, grids.Entries()[i].Path);
        EXPECT_EQ(read.Grids.Entries()[i].Grid, grids.Entries()[i].Grid);
    }
}

TEST(PictureGridsTest, AnEntryWithoutAReadableGridIsPassedOver) {
    TTestFolder folder;
    const std::string path = folder.PathOf("Tessard.ini");
    // Grid2 "oops" does not parse, so /b.png is dropped. Grid4 has no Picture4 and is ignored.
    // That leaves /a.png and /c.png.
    TTestFolder::WriteText(path,
                           "[PictureGrids]\nPicture1=/a.png\nGrid1=32,32,0,0,0,0\nPicture2=/b.png\n"
                           "Grid2=oops\nPicture3=/c.png\nGrid3=8,/2,1,1,0,0\nGrid4=1,1,0,0,0,0\n");
    const TRemembered read = ReadRemembered(TIniFile(path));
    ASSERT_EQ(read.Grids.Entries().size(), 2u);
    EXPECT_EQ(read.Grids.Entries()[1].Path, "/c.png");
    EXPECT_EQ(read.Grids.Find("/c.png"), (TRememberedGrid{"8", "/2", 1, 1, 0, 0}));
}

// Our sections go beside the specified ones; unknown sections, comments and CR LF line ends stay.
TEST(RememberedTest, WindowAndExportChoicesKeepTheRestOfTheFile) {
    TTestFolder folder;
    const std::string path = folder.PathOf("Tessard.ini");
    const std::string before = "; hand-written\r\n[Path]\r\nTemp=/tmp/\r\n[Mine]\r\nKey = kept \r\n";
    TTestFolder::WriteText(path, before);
    // Without [MainWindow] or the export section, Window and Export stay empty.
    EXPECT_FALSE(ReadRemembered(TIniFile(path)).Window);
    EXPECT_FALSE(ReadRemembered(TIniFile(path)).Export);

    TRemembered remembered;
    remembered.Window = TWindowPlace{-20, 40, 800, 600, true};
    remembered.Export =
        TExportChoices{"/out, \"x\"", "{name}_{index:04}", TPictureFileKind::Bmp, true, false, true, "Tiled"};
    const TRemembered read = RoundTrip(path, remembered);
    EXPECT_EQ(read.Window, remembered.Window);
    EXPECT_EQ(read.Export, remembered.Export);
    const std::string after = TTestFolder::Contents(path);
    // The original bytes stay as a prefix of the new file, and the new sections are written with
    // the file's CR LF line ends.
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_NE(after.find("[MainWindow]\r\nLeft=-20\r\nTop=40\r\nWidth=800\r\nHeight=600\r\nMaximized=1\r\n"),
              std::string::npos)
        << after;
    // The comma and quotes in the folder are escaped. The space in the middle is not.
    EXPECT_NE(after.find("Folder=/out%2C %22x%22\r\n"), std::string::npos) << after;
}

TEST(RememberedTest, ExportChoicesTooLongToReadBackAreForgottenNotCut) {
    TTestFolder folder;
    const std::string path = folder.PathOf("Tessard.ini");
    TRemembered remembered;
    remembered.Export = TExportChoices{"/out", "{name}", TPictureFileKind::Png, false, false, false, ""};
    // A valid export is stored first, so the loop below shows that a too-long export also removes
    // the earlier one.
    ASSERT_TRUE(RoundTrip(path, remembered).Export);
    const std::string tooLong(TIniFile::kValueBufferCharacters, 'x');
    for (TExportChoices choices : {TExportChoices{"/" + tooLong, "{name}", TPictureFileKind::Png},
                                   TExportChoices{"/out", "{name}" + tooLong, TPictureFileKind::Png}}) {
        remembered.Export = choices;
        // A too-long folder or template makes the whole export forgotten, not just that field cut
        // short.
        EXPECT_FALSE(RoundTrip(path, remembered).Export) << choices.Folder.size();
    }
}

TEST(RememberedTest, AWindowPlaceWithoutAUsableSizeIsNotUsed) {
    TTestFolder folder;
    const std::string path = folder.PathOf("Tessard.ini");
    // Refused: a zero width, a missing Top, a non-numeric width, Left at int's maximum, Top at
    // int's minimum and an oversized height.
    for (const char* text : {"[MainWindow]\nLeft=1\nTop=1\nWidth=0\nHeight=300\n",
                             "[MainWindow]\nLeft=1\nWidth=400\nHeight=300\n",
                             "[MainWindow]\nLeft=1\nTop=2\nWidth=x\nHeight=300\n",
                             "[MainWindow]\nLeft=2147483647\nTop=2\nWidth=400\nHeight=300\n",
                             "[MainWindow]\nLeft=1\nTop=-2147483648\nWidth=400\nHeight=300\n",
                             "[MainWindow]\nLeft=1\nTop=2\nWidth=400\nHeight=99999999\n"}) {
        TTestFolder::WriteText(path, text);
        EXPECT_FALSE(ReadRemembered(TIniFile(path)).Window) << text;
    }
}

}  // namespace
