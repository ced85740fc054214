// The data files that describe a sheet to game engines: trimmed cells, the Tiled tileset, the JSON
// atlas and the paths they name the sheet by. Their readers (Tiled, a frames-hash reader) check them
// end to end in the tool's tests; these cover the edges.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AlphaPlane.h"
#include "Exception.h"
#include "SheetAtlas.h"
#include "SheetCells.h"
#include "SheetDataFiles.h"
#include "TestFolder.h"
#include "TiledTileset.h"

namespace {

// A 6 x 5 alpha plane, fully transparent but for the pixels given.
TBitmap Plane(const std::vector<TPoint>& visible) {
    TBitmap plane = NewAlphaPlane(6, 5, kAlphaTransparent);
    for (const TPoint& p : visible) {
        // The cases below therefore show that VisibleBounds counts any alpha other than
        // kAlphaTransparent as visible, not only opaque pixels.
        plane.ScanLine(p.Y)[p.X] = kAlphaTransparent - 1;  // barely visible
    }
    return plane;
}

TEST(VisibleBounds, IsTheBoxOfThePixelsNotFullyTransparent) {
    const TRect whole = Rect(0, 0, 6, 5);
    struct TCase {
        const char* what;
        std::vector<TPoint> visible;
        TRect within;
        TRect expected;
    };
    // Bounds are half-open: the pixel at (3, 2) gives Rect(3, 2, 4, 3), and no visible pixel gives
    // an empty TRect. In the last case (0, 0) lies outside the rectangle looked at, so only (2, 2)
    // and (3, 1) count, giving x 2 to 4 and y 1 to 3.
    const TCase cases[] = {
        {"nothing visible", {}, whole, TRect{}},
        {"one pixel", {{3, 2}}, whole, Rect(3, 2, 4, 3)},
        {"the corners", {{0, 0}, {5, 4}}, whole, whole},
        {"a diagonal", {{4, 1}, {1, 3}}, whole, Rect(1, 1, 5, 4)},
        {"outside the rectangle looked at", {{0, 0}, {5, 4}}, Rect(1, 1, 5, 4), TRect{}},
        {"within a rectangle", {{0, 0}, {2, 2}, {3, 1}}, Rect(1, 1, 5, 4), Rect(2, 1, 4, 3)},
    };
    for (const TCase& c : cases) {
        const TBitmap plane = Plane(c.visible);
        EXPECT_EQ(VisibleBounds(&plane, c.within), c.expected) << c.what;
    }
    // Without alpha every pixel is visible.
    EXPECT_EQ(VisibleBounds(nullptr, Rect(1, 1, 5, 4)), Rect(1, 1, 5, 4));
}

TEST(ChooseCells, TrimmedCellsKeepTheirCellAndAnEmptyOneItsFirstPixel) {
    TBitmap plane = Plane({{1, 1}, {2, 2}});
    TPicture sheet(TBitmap(6, 5, pf24bit), std::move(plane));
    TCellChoice choice;
    // 3 x 5 cells over the 6 x 5 sheet give two cells side by side; the visible pixels (1, 1) and
    // (2, 2) both fall in the first.
    choice.Grid = {3, 5, 0, 0, 0, 0};
    choice.SheetName = "s";
    choice.Trim = true;
    choice.Extension = TPictureFileKind::Png;
    const TChosenCells chosen = ChooseCells(sheet, choice);
    ASSERT_EQ(chosen.Cells.size(), 2u);
    EXPECT_EQ(chosen.Cells[0].Name, "s_0000.png");
    EXPECT_EQ(chosen.Cells[0].Cell, Rect(0, 0, 3, 5));
    // The trimmed rectangle is the box of the visible pixels. The second cell has none, so its
    // rectangle shrinks to the one pixel at its top-left corner, (3, 0).
    EXPECT_EQ(chosen.Cells[0].Rect, Rect(1, 1, 3, 3));
    EXPECT_EQ(chosen.Cells[1].Cell, Rect(3, 0, 6, 5));
    EXPECT_EQ(chosen.Cells[1].Rect, Rect(3, 0, 4, 1));

    // With SkipEmpty the second cell is dropped and counted in EmptySkipped instead. With no
    // extension the name is the sheet name and the four-digit index alone.
    choice.SkipEmpty = true;
    choice.Extension.reset();
    const TChosenCells skipped = ChooseCells(sheet, choice);
    ASSERT_EQ(skipped.Cells.size(), 1u);
    EXPECT_EQ(skipped.Cells[0].Name, "s_0000");
    EXPECT_EQ(skipped.EmptySkipped, 1);
}

TEST(TiledTileset, RefusesGridsWithoutOneMarginAndOneSpacing) {
    struct TCase {
        TSheetGrid grid;
        const char* refusal;  // nullptr: a tileset
    };
    const TCase cases[] = {
        {{16, 8, 2, 2, 1, 1}, nullptr},
        {{16, 8, 0, 1, 0, 0}, "the grid's offsets differ (0 across, 1 down); a Tiled tileset has one margin"},
        {{16, 8, 0, 0, 2, 0},
         "the grid's spacings differ (2 across, 0 down); a Tiled tileset has one spacing"},
        {{16, 8, -3, -3, 0, 0}, "the grid's offset is negative; a Tiled tileset's margin is not"},
    };
    // A grid passes only with equal, non-negative offsets and equal spacings; each refusal's
    // wording is compared exactly.
    for (const TCase& c : cases) {
        const std::optional<TUserText> refusal = TilesetRefusal(c.grid);
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refusal) << refusal->Text();
        } else {
            ASSERT_TRUE(refusal) << c.refusal;
            EXPECT_EQ(refusal->Text(), c.refusal);
        }
    }
}

TEST(TiledTileset, CountsTheWholeTilesAsTiledCutsThemAndEscapesNames) {
    // 50 x 30 with margin 2 and spacing 1: columns at 2, 19, 36 (36 + 16 > 50), rows at 2, 11, 20.
    EXPECT_EQ(TilesetXml({16, 8, 2, 2, 1, 1}, 50, 30, "a&b \"c\"", "../art/<x>.png"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<tileset version=\"1.8\" name=\"a&amp;b &quot;c&quot;\" tilewidth=\"16\" tileheight=\"8\" "
              "spacing=\"1\" margin=\"2\" tilecount=\"6\" columns=\"2\">\n"
              " <image source=\"../art/&lt;x&gt;.png\" width=\"50\" height=\"30\"/>\n"
              "</tileset>\n");
}

TEST(AtlasJson, WritesFramesInOrderAndRefusesNamesThatAreNotUtf8) {
    TSheetAtlas atlas;
    atlas.Image = "s.png";
    atlas.Width = 4;
    atlas.Height = 2;
    // With no frames the JSON still has an empty frames object and the meta block. The version
    // text between the two checked pieces is left unchecked.
    const std::string empty = AtlasJson(atlas);
    EXPECT_TRUE(empty.starts_with("{\n  \"frames\": {},\n  \"meta\": {\"app\":\"Tessard\",\"version\":\""))
        << empty;
    EXPECT_TRUE(empty.ends_with(
        "\",\"image\":\"s.png\",\"format\":\"RGBA8888\",\"size\":{\"w\":4,\"h\":2},\"scale\":\"1\"}\n}\n"))
        << empty;

    atlas.Trimmed = true;
    // Frames keep the given order rather than being sorted, since "z" must come before "a". The
    // first frame's trimmed rectangle (1, 0)-(2, 1) inside its 2 x 2 cell at the origin gives
    // frame and spriteSourceSize x 1, y 0, w 1, h 1, with sourceSize 2 x 2.
    atlas.Frames = {{"z \"1\"", Rect(1, 0, 2, 1), Rect(0, 0, 2, 2)},
                    {"a", Rect(2, 0, 4, 2), Rect(2, 0, 4, 2)}};
    const std::string text = AtlasJson(atlas);
    EXPECT_NE(text.find("    \"z \\\"1\\\"\": {\"frame\":{\"x\":1,\"y\":0,\"w\":1,\"h\":1},\"rotated\":false,"
                        "\"trimmed\":true,\"spriteSourceSize\":{\"x\":1,\"y\":0,\"w\":1,\"h\":1},"
                        "\"sourceSize\":{\"w\":2,\"h\":2}},\n    \"a\": "),
              std::string::npos)
        << text;

    // The byte 0xFF never occurs in UTF-8, so AtlasJson must throw rather than write the name.
    atlas.Frames[1].Name = "\xff.png";
    EXPECT_THROW(AtlasJson(atlas), Exception);
}

TEST(PathFrom, NamesTheTargetFromTheFolder) {
    const TTestFolder folder;
    std::filesystem::create_directories(folder.PathOf("maps/deep"));
    std::filesystem::create_directories(folder.PathOf("art"));
    // maps/link points at art. In the last case the target is found through the link, so from art
    // it is just s.png, not a path back through maps.
    std::filesystem::create_directory_symlink(folder.PathOf("art"), folder.PathOf("maps/link"));
    struct TCase {
        std::string from;
        std::string target;
        std::string expected;
    };
    // The third case shows that a trailing slash, ".." and "." are all resolved before the
    // relative path is built.
    const TCase cases[] = {
        {"art", "art/s.png", "s.png"},
        {"maps/deep", "art/s.png", "../../art/s.png"},
        {"maps/deep/", "maps/../art/./s.png", "../../art/s.png"},
        {"art", "maps/link/s.png", "s.png"},  // through a link, as the system finds the file
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(PathFrom(folder.PathOf(c.from), folder.PathOf(c.target)), c.expected)
            << c.from << " " << c.target;
    }
    // A bare file name has "." as its folder; otherwise the folder is the parent path without a
    // trailing slash.
    EXPECT_EQ(FolderOf("a.json"), ".");
    EXPECT_EQ(FolderOf("x/y/a.json"), "x/y");
}

}  // namespace
