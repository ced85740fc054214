// Cutting a sheet into cell files and putting them back: empty cells, partial cells, names, files that
// exist, and round trips over pixel formats and forms of transparency.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AlphaPlane.h"
#include "EmptyCell.h"
#include "Exception.h"
#include "PictureFiles.h"
#include "PictureSeen.h"
#include "PixelAccess.h"
#include "SheetJoin.h"
#include "SheetSlice.h"
#include "TestFolder.h"

namespace fs = std::filesystem;

namespace {

// Picks how Sheet makes some pixels see-through: not at all, through a separate alpha plane with
// an opacity per pixel, or by marking one colour as transparent.
enum class TForm { Opaque, Alpha, TransparentColour };

// Gives eight distinct colours for i in 0..7, since their red values differ. For example, i = 0
// gives (7, 255, 0) and i = 3 gives (127, 186, 9); at i = 7 the red value 287 wraps to 31 in
// uint8_t.
TColor Colour(int i) { return RGBColor(uint8_t(i * 40 + 7), uint8_t(255 - i * 23), uint8_t(i * i)); }

// A sheet whose pixel (x, y) has Colour((x + 3y) mod 8); with alpha its opacity varies from pixel to
// pixel (in palette sheets from colour to colour, as palette files hold it), with a transparent
// colour Colour(3) is transparent. Palette sheets hold the eight colours.
TPicture Sheet(TPixelFormat format, TForm form, int width, int height) {
    // The palette is given while the bitmap is still 0 x 0 and the size is set afterwards, in the
    // same order as the palette bitmap in the empty-cell test.
    TBitmap pixels(0, 0, format);
    if (IsPaletteFormat(format)) {
        TPaletteEntries palette;
        // Never pushes more entries than the format's palette can hold, so formats with small
        // palettes get fewer than eight colours. The fourth byte of each quad is left 0.
        for (int i = 0; i < std::min(8, PaletteCapacity(format)); ++i) {
            palette.push_back(TRGBQuad{GetBValue(Colour(i)), GetGValue(Colour(i)), GetRValue(Colour(i)), 0});
        }
        pixels.SetPalette(palette);
    }
    pixels.SetSize(width, height);
    // Only the Alpha form gets a plane, starting fully opaque. The other forms pass a default
    // TBitmap, so the picture has no alpha.
    TBitmap alpha = form == TForm::Alpha ? NewAlphaPlane(width, height, kAlphaOpaque) : TBitmap();
    // The pattern must only use indices that exist in the palette, so colours matches the
    // palette's size. Direct formats always cycle through 8.
    const int colours = IsPaletteFormat(format) ? std::min(8, PaletteCapacity(format)) : 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For example, (x, y) = (5, 2) gives 11 % 8 = 3, so Colour(3), which is the
            // transparent one in the TransparentColour form.
            const int colour = (x + 3 * y) % colours;
            pixels.SetPixel(x, y, Colour(colour));
            if (form == TForm::Alpha) {
                // In palette sheets the opacity depends only on the colour index: index 3 gives
                // 210, and index 4 gives 280, which wraps to 24. This way every palette entry has
                // a single opacity. Direct sheets vary it by position: (2, 1) gives 130.
                const int opacity = IsPaletteFormat(format) ? colour * 70 : x * 50 + y * 30;
                // The plane stores PlaneValueOf(opacity), and SeenAt turns the stored value back
                // with OpacityOf.
                alpha.ScanLine(y)[x] = PlaneValueOf(uint8_t(opacity % 256));
            }
        }
    }
    if (form == TForm::TransparentColour) {
        pixels.SetTransparent(true);
        // The colour is read back from pixel (3, 0), index 3 mod colours, so it equals whatever
        // Pixel returns for that entry in every format.
        pixels.SetTransparentColor(pixels.Pixel(3, 0));
    }
    return TPicture(std::move(pixels), std::move(alpha));
}

// Compares what a viewer sees rather than raw pixels. An alpha plane and a transparent colour, or
// two pixel formats, pass as long as every pixel looks the same. The ASSERT stops at the first
// mismatch but only returns from this helper.
void ExpectSameSeen(const TPicture& actual, const TPicture& expected, const std::string& what) {
    ASSERT_EQ(actual.Width(), expected.Width()) << what;
    ASSERT_EQ(actual.Height(), expected.Height()) << what;
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            ASSERT_EQ(SeenAt(actual, x, y), SeenAt(expected, x, y)) << what << " at " << x << "," << y;
        }
    }
}

// Counts every entry in the folder, subfolders and dot files included.
size_t FileCount(const std::string& folder) {
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// All other slice settings (name template, file format, skip and partial flags) keep the
// TSliceOptions defaults.
TSliceOptions Options(const TTestFolder& folder, const TSheetGrid& grid) {
    TSliceOptions options;
    options.Grid = grid;
    options.Folder = folder.Path();
    options.SheetName = "sheet";
    return options;
}

// Plans and writes with a fresh control that is never cancelled, so every job must be written. The
// plan is returned so callers can compare its counts with the join.
TSlicePlan Slice(const TPicture& sheet, const TSliceOptions& options) {
    TSliceControl control;
    const TSlicePlan plan = PlanSlice(sheet, options);
    WriteCells(sheet, plan, options.Format, control);
    EXPECT_EQ(control.Written, int64_t(plan.Jobs.size()));
    return plan;
}

// Copies only the fields that name and place the cell files, so the join looks for exactly the
// files the slice wrote. Columns and Rows keep their defaults.
TJoinOptions JoinOptionsOf(const TSliceOptions& slice) {
    TJoinOptions options;
    options.Grid = slice.Grid;
    options.NameTemplate = slice.NameTemplate;
    options.Folder = slice.Folder;
    options.SheetName = slice.SheetName;
    return options;
}

TEST(EmptyCellTest, EmptyMeansAllTransparentOrAllOneColour) {
    TBitmap pixels(4, 2, pf24bit);
    pixels.SetPixel(1, 0, Colour(1));
    // Every pixel starts fully transparent; the pixels keep the bitmap's initial colour, which is
    // white where none is set.
    TBitmap alpha = NewAlphaPlane(4, 2, kAlphaTransparent);
    alpha.ScanLine(1)[3] = 254;  // one pixel barely visible
    const TPicture withAlpha(pixels, alpha);
    // Rects are left, top, right, bottom, with the right and bottom edges excluded.
    EXPECT_TRUE(IsEmptyCell(withAlpha, {0, 0, 2, 2})) << "transparent pixels of any colour";
    EXPECT_FALSE(IsEmptyCell(withAlpha, {2, 0, 4, 2})) << "one pixel not fully transparent";
    EXPECT_TRUE(IsEmptyCell(withAlpha, {2, 0, 4, 1})) << "the same pixels without it";

    const TPicture opaque(pixels);
    EXPECT_TRUE(IsEmptyCell(opaque, {2, 0, 4, 2})) << "all white";
    EXPECT_FALSE(IsEmptyCell(opaque, {0, 0, 2, 1})) << "two colours";

    // The same colour with different opacities is not a background.
    TBitmap halfAlpha = NewAlphaPlane(4, 2, kAlphaOpaque);
    // Pixel (3, 0) becomes half opaque, so the white right half has two different opacities.
    halfAlpha.ScanLine(0)[3] = 128;
    EXPECT_FALSE(IsEmptyCell(TPicture(pixels, halfAlpha), {2, 0, 4, 2}));

    // Palette indices that hold the same colour are the same colour.
    TBitmap palette(0, 0, pf8bit);
    // Entries 0 and 1 hold the same colour; entry 2 differs.
    palette.SetPalette({TRGBQuad{1, 2, 3, 0}, TRGBQuad{1, 2, 3, 0}, TRGBQuad{9, 9, 9, 0}});
    palette.SetSize(2, 1);
    palette.ScanLine(0)[0] = 0;
    palette.ScanLine(0)[1] = 1;
    EXPECT_TRUE(IsEmptyCell(TPicture(palette), {0, 0, 2, 1}));
    palette.ScanLine(0)[1] = 2;
    EXPECT_FALSE(IsEmptyCell(TPicture(palette), {0, 0, 2, 1}));
}

TEST(SlicePlanTest, PartialAndEmptyCellsAreLeftOutOrCut) {
    TTestFolder folder;
    // 70 x 30 with 16 x 16 cells from (3, 0): four whole cells across and one cut at the right, one
    // row whole and one cut at the bottom; the cell at row 0, column 1 is fully transparent.
    TPicture sheet = Sheet(pf24bit, TForm::Alpha, 70, 30);
    // Copies the sheet's plane but clears x 19..34 and y 0..15. That is column 1, which starts at
    // offset 3 plus one cell width of 16.
    TBitmap clear = NewAlphaPlane(70, 30, kAlphaOpaque);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 70; ++x) {
            clear.ScanLine(y)[x] =
                x >= 19 && x < 35 && y < 16 ? kAlphaTransparent : sheet.Alpha().ScanLine(y)[x];
        }
    }
    sheet = TPicture(sheet.Pixels(), clear);
    TSliceOptions options = Options(folder, TSheetGrid{16, 16, 3, 0, 0, 0});
    options.NameTemplate = "{row}_{col}";
    struct Case {
        bool skipEmpty, partial;
        size_t jobs;
        int64_t empty, partialLeftOut;
    };
    // Across, 70 - 3 = 67 = 4 * 16 + 3 gives four whole columns and a cut one 3 pixels wide. Down,
    // 30 = 16 + 14 gives a whole row and a cut one. That makes 10 cells: 4 are whole, and 6 are
    // cut (one in row 0 and five in row 1). Skipping removes the one clear cell.
    const Case cases[] = {
        {false, false, 4, 0, 6},
        {true, false, 3, 1, 6},
        {false, true, 10, 0, 0},
        {true, true, 9, 1, 0},
    };
    for (const Case& c : cases) {
        options.SkipEmpty = c.skipEmpty;
        options.Partial = c.partial;
        const TSlicePlan plan = PlanSlice(sheet, options);
        EXPECT_EQ(plan.Jobs.size(), c.jobs) << c.skipEmpty << c.partial;
        EXPECT_EQ(plan.EmptySkipped, c.empty) << c.skipEmpty << c.partial;
        EXPECT_EQ(plan.PartialLeftOut, c.partialLeftOut) << c.skipEmpty << c.partial;
    }
    // A partial cell's file holds the part inside the picture.
    const TSlicePlan plan = PlanSlice(sheet, options);
    EXPECT_EQ(plan.Jobs.back().Path, folder.PathOf("1_4.png"));
    EXPECT_EQ(plan.Jobs.back().Rect, (TRect{67, 16, 70, 30}));
    Slice(sheet, options);
    const TPicture corner = ReadPngPicture(folder.PathOf("1_4.png"));
    EXPECT_EQ(corner.Width(), 3);
    EXPECT_EQ(corner.Height(), 14);
    ExpectSameSeen(corner, sheet.CopyRect(Rect(67, 16, 70, 30)), "partial cell");
    EXPECT_FALSE(fs::exists(folder.PathOf("0_1.png"))) << "the empty cell";
}

TEST(SlicePlanTest, NamesMustTellTheCellsApart) {
    TTestFolder folder;
    const TPicture sheet = Sheet(pf24bit, TForm::Opaque, 64, 64);
    TSliceOptions options = Options(folder, TSheetGrid{32, 32, 0, 0, 0, 0});
    // On a 2 x 2 grid both rows give "sheet_0" and "sheet_1", so the plan must refuse it and quote
    // the first clashing file name.
    options.NameTemplate = "{name}_{col}";
    try {
        PlanSlice(sheet, options);
        ADD_FAILURE() << "two cells share a name";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("\"sheet_0.png\""), std::string::npos) << error.what();
    }
    // One row needs only the column.
    EXPECT_EQ(PlanSlice(Sheet(pf24bit, TForm::Opaque, 64, 32), options).Jobs.size(), 2u);

    // An unknown placeholder is refused with its own exception type. A missing folder, a cell
    // width of 0, and 1025 x 1024 one-pixel cells (1,049,600 in all) each raise Exception.
    options.NameTemplate = "{bad}";
    EXPECT_THROW(PlanSlice(sheet, options), ECellNameTemplate);
    options.NameTemplate = kDefaultCellNameTemplate;
    options.Folder = folder.PathOf("missing");
    EXPECT_THROW(PlanSlice(sheet, options), Exception);
    options.Folder = folder.Path();
    options.Grid.CellWd = 0;
    EXPECT_THROW(PlanSlice(sheet, options), Exception);
    options.Grid = TSheetGrid{1, 1, 0, 0, 0, 0};
    EXPECT_THROW(PlanSlice(Sheet(pf24bit, TForm::Opaque, 1025, 1024), options), Exception)
        << "too many cells";
}

TEST(SlicePlanTest, ExistingFilesAreFoundAndCanBeKept) {
    TTestFolder folder;
    const TPicture sheet = Sheet(pf24bit, TForm::Opaque, 64, 32);
    // The default template numbers cells as sheet_0000, sheet_0001, and so on, so this file takes
    // the place of the second cell.
    TTestFolder::WriteText(folder.PathOf("sheet_0001.png"), "mine");
    TSlicePlan plan = PlanSlice(sheet, Options(folder, TSheetGrid{32, 32, 0, 0, 0, 0}));
    // Existing holds the indices of the jobs whose files are already there. KeepExisting drops
    // those jobs and counts them in ExistingKept, so the write leaves "mine" untouched.
    ASSERT_EQ(plan.Existing, std::vector<size_t>{1});
    plan.KeepExisting();
    EXPECT_EQ(plan.ExistingKept, 1);
    ASSERT_EQ(plan.Jobs.size(), 1u);
    TSliceControl control;
    WriteCells(sheet, plan, TPictureFileKind::Png, control);
    EXPECT_EQ(TTestFolder::Contents(folder.PathOf("sheet_0001.png")), "mine");
    EXPECT_TRUE(fs::exists(folder.PathOf("sheet_0000.png")));
}

TEST(SliceJoinTest, JoinGivesBackTheSheetPixelForPixel) {
    struct Case {
        TPixelFormat format;
        TForm form;
        TPictureFileKind cells;
        TSheetGrid grid;
        bool partial;
    };
    // A 1-pixel border between cells, an offset margin, cut cells at both ends.
    const TSheetGrid bordered{7, 5, 1, 1, 1, 1};
    // The first cell starts at (-3, -2), so the sheet holds only its lower right part; partial
    // cells are on in every case that uses this grid.
    const TSheetGrid cut{8, 6, -3, -2, 0, 0};
    const Case cases[] = {
        {pf24bit, TForm::Opaque, TPictureFileKind::Png, bordered, false},
        {pf24bit, TForm::Alpha, TPictureFileKind::Png, bordered, false},
        {pf32bit, TForm::Alpha, TPictureFileKind::Png, cut, true},
        {pf8bit, TForm::Opaque, TPictureFileKind::Png, bordered, true},
        {pf8bit, TForm::Alpha, TPictureFileKind::Png, cut, true},
        {pf4bit, TForm::Opaque, TPictureFileKind::Png, cut, true},
        {pf1bit, TForm::Opaque, TPictureFileKind::Bmp, bordered, false},
        {pf24bit, TForm::TransparentColour, TPictureFileKind::Png, cut, true},
        {pf16bit, TForm::Opaque, TPictureFileKind::Bmp, cut, true},
        {pf8bit, TForm::TransparentColour, TPictureFileKind::Bmp, bordered, true},
        {pf24bit, TForm::Alpha, TPictureFileKind::Bmp, cut, true},
    };
    for (const Case& c : cases) {
        const std::string what = "format " + std::to_string(PixelFormatBits(c.format)) + " form " +
                                 std::to_string(int(c.form)) +
                                 (c.cells == TPictureFileKind::Png ? " png" : " bmp");
        TTestFolder folder;
        const TPicture sheet = Sheet(c.format, c.form, 37, 23);
        TSliceOptions options = Options(folder, c.grid);
        options.Format = c.cells;
        options.Partial = c.partial;
        const TSlicePlan plan = Slice(sheet, options);

        // Every cell file keeps the sheet's pixel format where the file format has it.
        const TPicture first = c.cells == TPictureFileKind::Png
                                   ? ReadPngPicture(folder.PathOf("sheet_0001.png"))
                                   : ReadBmpPicture(folder.PathOf("sheet_0001.bmp"));
        // The palette check is skipped only for BMP cells of a sheet with transparency, because
        // such cells become direct colour.
        if (IsPaletteFormat(c.format) && !(c.cells == TPictureFileKind::Bmp && sheet.HasTransparency())) {
            EXPECT_EQ(first.PixelFormat(), c.format) << what << ": palette sheets give palette cells";
            EXPECT_EQ(first.Pixels().Palette(), sheet.Pixels().Palette()) << what;
        }

        TJoinOptions join = JoinOptionsOf(options);
        // The appended ".bmp" makes the join read the BMP cells this case wrote, as in the
        // header-size test.
        if (c.cells == TPictureFileKind::Bmp) {
            join.NameTemplate += ".bmp";
        }
        // Pixels the slice left out (the border, the margin, partial cells) come from the like sheet.
        const TJoinResult result = JoinCells(join, &sheet);
        EXPECT_EQ(result.Missing, plan.PartialLeftOut) << what;
        ExpectSameSeen(result.Sheet, sheet, what + " like");
        // BMP keeps no palette with transparency: those cells and their sheet become direct colour.
        if (first.PixelFormat() == sheet.PixelFormat()) {
            EXPECT_EQ(result.Sheet.PixelFormat(), sheet.PixelFormat()) << what;
        }
    }
}

// Columns start at 1, 11 and 21 (21 + 8 = 29), and rows at 2, 9 and 16 (16 + 6 = 22), so all nine
// cells are whole and fill the sheet exactly.
TEST(SliceJoinTest, JoinOfWholeCellsMakesABlankSheetOfTheirSize) {
    TTestFolder folder;
    const TPicture sheet = Sheet(pf8bit, TForm::Alpha, 29, 22);
    TSliceOptions options = Options(folder, TSheetGrid{8, 6, 1, 2, 2, 1});
    options.NameTemplate = "r{row}c{col}";
    Slice(sheet, options);
    fs::remove(folder.PathOf("r1c2.png"));  // a missing cell stays blank

    TJoinOptions join = JoinOptionsOf(options);
    join.Columns = 3;
    join.Rows = 3;
    // With no like sheet, the size comes from Columns and Rows: offset plus cells plus the gaps
    // between them, with no gap after the last. That gives 1 + 24 + 4 = 29 and 2 + 18 + 2 = 22.
    const TJoinResult result = JoinCells(join, nullptr);
    EXPECT_EQ(result.Placed, 8);
    EXPECT_EQ(result.Missing, 1);
    ASSERT_EQ(result.Sheet.Width(), 1 + 3 * 8 + 2 * 2);
    ASSERT_EQ(result.Sheet.Height(), 2 + 3 * 6 + 2 * 1);
    const TSheetLayout layout(options.Grid, result.Sheet.Width(), result.Sheet.Height());
    for (int y = 0; y < result.Sheet.Height(); ++y) {
        for (int x = 0; x < result.Sheet.Width(); ++x) {
            bool inCell = false;
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 3; ++column) {
                    const TRect r = layout.CellRect(row, column);
                    // A pixel counts only inside a cell other than the removed row 1, column 2.
                    // The margins, gaps and removed cell must all come out fully transparent.
                    inCell = inCell || (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom &&
                                        !(row == 1 && column == 2));
                }
            }
            const TSeen seen = SeenAt(result.Sheet, x, y);
            if (inCell) {
                ASSERT_EQ(seen, SeenAt(sheet, x, y)) << x << "," << y;
            } else {
                ASSERT_EQ(seen.Opacity, 0) << "blank at " << x << "," << y;
            }
        }
    }
}

// Cells edited with colours the sheet's palette lacks: the joined sheet grows to direct colour and
// keeps every cell's colour exactly, with the palette sheet's pixels where no cell covers it.
TEST(SliceJoinTest, CellsWithColoursThePaletteLacksWidenTheSheet) {
    for (const TPixelFormat format : {pf4bit, pf8bit}) {
        SCOPED_TRACE("palette bits " + std::to_string(PixelFormatBits(format)));
        TTestFolder folder;
        const TPicture like = Sheet(format, TForm::Opaque, 20, 10);
        // On 20 x 10 this gives two cells, at x 1..8 and 11..18, both at y 1..8. The second is the
        // one inEdited tests.
        const TSheetGrid grid{8, 8, 1, 1, 2, 0};
        TSliceOptions options = Options(folder, grid);
        Slice(like, options);
        // The second cell repainted in colours one step apart, far more than a palette of the sheet holds.
        TBitmap edited(8, 8, pf24bit);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Red varies with x and green with y, so the 64 pixels all have different colours.
                edited.SetPixel(x, y, RGBColor(uint8_t(100 + x), uint8_t(50 + y), uint8_t(x * 8 + y)));
            }
        }
        WritePngPicture(TPicture(edited), folder.PathOf("sheet_0001.png"));

        const TJoinResult result = JoinCells(JoinOptionsOf(options), &like);
        EXPECT_FALSE(IsPaletteFormat(result.Sheet.PixelFormat()));
        ASSERT_EQ(result.Sheet.Width(), like.Width());
        ASSERT_EQ(result.Sheet.Height(), like.Height());
        for (int y = 0; y < like.Height(); ++y) {
            for (int x = 0; x < like.Width(); ++x) {
                const bool inEdited = x >= 11 && x < 19 && y >= 1 && y < 9;
                // Every pixel outside the edited cell, the first cell and the borders included,
                // must equal the like sheet's colour.
                const TColor wanted = inEdited ? edited.Pixel(x - 11, y - 1) : like.Pixels().Pixel(x, y);
                ASSERT_EQ(result.Sheet.Pixels().Pixel(x, y), wanted) << x << "," << y;
            }
        }
    }
}

TEST(SliceJoinTest, JoinRefusesCellsOfTheWrongSizeAndEmptyFolders) {
    TTestFolder folder;
    TJoinOptions join;
    join.Grid = TSheetGrid{8, 8, 0, 0, 0, 0};
    join.Folder = folder.Path();
    join.SheetName = "sheet";
    join.Columns = 2;
    join.Rows = 1;
    EXPECT_THROW(JoinCells(join, nullptr), Exception) << "no cell file";

    // Only sheet_0001 exists, which is enough to get past "no cell file". Its size is then checked
    // against the 8 x 8 cell and refused with both sizes in the message.
    WritePngPicture(Sheet(pf24bit, TForm::Opaque, 8, 7), folder.PathOf("sheet_0001.png"));
    try {
        JoinCells(join, nullptr);
        ADD_FAILURE() << "a 8 x 7 cell was accepted";
    } catch (const Exception& error) {
        EXPECT_NE(
            std::string(error.what()).find("sheet_0001.png: the picture is 8 x 7 pixels; the cell is 8 x 8"),
            std::string::npos)
            << error.what();
    }
    // Without a like sheet, a cell would start before the sheet's left edge, so the join refuses
    // it.
    join.Grid.OffsetX = -1;
    EXPECT_THROW(JoinCells(join, nullptr), Exception) << "whole cells from a negative offset";
    join.Grid.OffsetX = 0;
    // 2^26 columns of 8 pixels make a sheet 2^29 pixels wide, which the join refuses.
    join.Columns = 1 << 26;
    EXPECT_THROW(JoinCells(join, nullptr), Exception) << "too large";
}

TEST(SliceJoinTest, JoinReadsOnlyRegularCellFilesOfTheRightDeclaredSize) {
    TTestFolder folder;
    TJoinOptions join;
    join.Grid = TSheetGrid{8, 8, 0, 0, 0, 0};
    join.Folder = folder.Path();
    join.SheetName = "sheet";
    join.Columns = 1;
    join.Rows = 1;
    // Headers declaring a 16384 x 16384 picture over a few bytes: refused from the header, before
    // the decoder would take a gigabyte for it.
    const std::string pngHeader("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x40\0\0\0\x40\0\x08\x02\0\0\0", 29);
    const std::string bmpHeader("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\0\x40\0\0\0\xc0\xff\xff\x01\0\x18\0",
                                30);
    const std::string cell = folder.PathOf("sheet_0000.png");
    struct Case {
        std::string name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"sheet_0000.png", pngHeader + std::string(1000, '\0'), "the picture is 16384 x 16384 pixels"},
        {"sheet_0000.bmp", bmpHeader + std::string(1000, '\0'), "the picture is 16384 x 16384 pixels"},
    };
    for (const Case& c : cases) {
        // The default template plus the case's last four characters, ".png" or ".bmp", so the join
        // reads the file type of each case.
        join.NameTemplate = std::string(kDefaultCellNameTemplate) + c.name.substr(c.name.size() - 4);
        const std::string path = folder.PathOf(c.name);
        TTestFolder::WriteText(path, c.bytes);
        try {
            JoinCells(join, nullptr);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
        // Removes the file so the next case's folder holds only its own cell.
        fs::remove(path);
    }

    join.NameTemplate = kDefaultCellNameTemplate;
    // A FIFO at the cell's path must be refused by its type; opening it for reading would block.
    ASSERT_EQ(mkfifo(cell.c_str(), 0600), 0);
    try {
        JoinCells(join, nullptr);  // would wait for a writer forever
        ADD_FAILURE() << "a pipe was read as a cell";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos) << error.what();
    }
}

TEST(SliceWriteTest, CancelLeavesOnlyCompleteFiles) {
    TTestFolder folder;
    // With 2 x 2 cells over 256 x 256 there are 16,384 jobs, so the cancel comes while the writer
    // is still busy.
    const TPicture sheet = Sheet(pf24bit, TForm::Alpha, 256, 256);
    const TSliceOptions options = Options(folder, TSheetGrid{2, 2, 0, 0, 0, 0});
    const TSlicePlan plan = PlanSlice(sheet, options);
    TSliceControl control;
    std::thread writer([&] { WriteCells(sheet, plan, TPictureFileKind::Png, control); });
    // Spins until at least one file is complete, so both counts checked below are non-zero.
    while (control.Written == 0) {
        std::this_thread::yield();
    }
    control.Cancel = true;
    writer.join();
    const size_t files = FileCount(folder.Path());
    // Each file counted in Written is complete, and the directory holds nothing else, so both
    // counts agree.
    EXPECT_EQ(int64_t(files), control.Written.load()) << "no temporary file is left";
    EXPECT_LT(files, plan.Jobs.size());
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        // Every remaining file must decode as a whole 2-pixel-wide cell.
        EXPECT_EQ(ReadPngPicture(entry.path().string()).Width(), 2) << entry.path();
    }
}

TEST(SliceWriteTest, AFailureStopsTheWritingAndIsRaised) {
    TTestFolder folder;
    const TPicture sheet = Sheet(pf24bit, TForm::Opaque, 64, 64);
    // 64 x 64 with 8 x 8 cells gives 64 jobs, and job 5 is blocked by a folder at its path.
    const TSlicePlan plan = PlanSlice(sheet, Options(folder, TSheetGrid{8, 8, 0, 0, 0, 0}));
    // A folder where one cell's file should go cannot be replaced.
    fs::create_directory(plan.Jobs[5].Path);
    TSliceControl control;
    try {
        WriteCells(sheet, plan, TPictureFileKind::Png, control);
        ADD_FAILURE() << "no failure";
    } catch (const EStreamError& error) {
        // The raised EStreamError must name the blocked path.
        EXPECT_NE(std::string(error.what()).find(plan.Jobs[5].Path), std::string::npos) << error.what();
    }
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        // Names starting with "." are taken to be the writer's temporary files; none may remain
        // after the failure.
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "temporary file " << entry.path();
    }
}

}  // namespace
