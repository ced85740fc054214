// Paste at actual size, checked pixel by pixel against the piece: placed unscaled at the selection's
// top-left (the picture's without one), clipped to the picture, with the piece's transparency, as one
// undoable step.
#include <gtest/gtest.h>

#include "../model/PictureTestSupport.h"
#include "AlphaPlane.h"
#include "Document.h"

using namespace picture_test;

namespace {

// Pieces up to 50 by 35 are pasted onto this 40 by 30 picture, so some cases are clipped.
constexpr int kWidth = 40;
constexpr int kHeight = 30;

// Opacity of pixel (x, y) of a picture: 255 where it has no alpha plane.
uint8_t OpacityAt(const TPicture& picture, int x, int y) {
    // The byte in the alpha plane is read through PlaneValueOf; a picture without a plane counts
    // as fully opaque, so opaque and alpha pictures compare alike.
    return picture.HasAlpha() ? PlaneValueOf(picture.Alpha().ScanLine(y)[x]) : 255;
}

// Each case pastes a 32-bit piece with alpha and then checks every pixel and its opacity against
// either the piece or the start.
TEST(PasteActualSizeTest, PlacesThePieceUnscaledClippedWithItsAlpha) {
    struct Case {
        const char* Name;
        TForm PictureForm;
        bool Select;
        TRect Selection;
        int PieceWd, PieceHt;
        // The expected top-left is the selection's, or (0, 0) with no selection, whatever the
        // selection's size.
        int X, Y;  // where the piece's top-left lands
    };
    // The 7 by 5 piece lands whole at (8, 4) though the selection there is only 2 by 2. At (36,
    // 27) only 4 by 3 of it fits. A 50 by 35 piece covers the whole picture.
    const Case cases[] = {
        {"no selection: at the top-left", TForm::Opaque, false, {}, 7, 5, 0, 0},
        {"into a selection, smaller than the piece", TForm::Opaque, true, Rect(8, 4, 10, 6), 7, 5, 8, 4},
        {"clipped at the right and bottom edges", TForm::Opaque, true, Rect(36, 27, 40, 30), 7, 5, 36, 27},
        {"larger than the picture", TForm::Alpha, false, {}, 50, 35, 0, 0},
        {"over a picture with alpha", TForm::Alpha, true, Rect(16, 16, 48, 48), 7, 5, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPicture start = TestPicture(pf24bit, c.PictureForm, kWidth, kHeight);
        const TPicture piece = TestPicture(pf32bit, TForm::Alpha, c.PieceWd, c.PieceHt);
        TDocument document;
        document.Open(start, "");
        if (c.Select) {
            document.Select(c.Selection);
        }
        document.PasteActualSize(piece);
        const TPicture& now = document.Current();
        ASSERT_EQ(now.Width(), kWidth);
        ASSERT_EQ(now.Height(), kHeight);
        // The piece has transparent pixels, so the picture takes an alpha plane.
        EXPECT_TRUE(now.HasAlpha());
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The covered test uses the piece's full size, but the loops stop at the picture's
                // edge, so clipping needs no extra rule.
                const bool covered = x >= c.X && x < c.X + c.PieceWd && y >= c.Y && y < c.Y + c.PieceHt;
                const TPicture& from = covered ? piece : start;
                const int fx = covered ? x - c.X : x;
                const int fy = covered ? y - c.Y : y;
                // Pixels and opacity are checked separately, because a colour match alone would
                // miss a lost alpha value.
                ASSERT_EQ(now.Pixels().Pixel(x, y), from.Pixels().Pixel(fx, fy)) << x << "," << y;
                ASSERT_EQ(OpacityAt(now, x, y), OpacityAt(from, fx, fy)) << x << "," << y;
            }
        }
        EXPECT_TRUE(document.Modified());
        // The paste leaves the selection as it was: present only if one was made.
        EXPECT_EQ(document.Selected(), c.Select);
        document.Undo();
        // A single Undo must bring back the start exactly, so the paste is one undo step.
        ExpectSamePicture(document.Current(), start, "undone in one step");
        EXPECT_FALSE(document.Modified());
    }
}

// Neither paste may record an edit: one piece is empty, and the other starts at (64, 64), wholly
// past the 40 by 30 picture.
TEST(PasteActualSizeTest, AnEmptyPieceOrOneOutsideThePictureChangesNothing) {
    const TPicture start = TestPicture(pf24bit, TForm::Opaque, kWidth, kHeight);
    TDocument document;
    document.Open(start, "");
    document.PasteActualSize(TPicture());
    document.Select(Rect(64, 64, 96, 96));
    document.PasteActualSize(TestPicture(pf24bit, TForm::Alpha, 4, 4));
    ExpectSamePicture(document.Current(), start, "unchanged");
    EXPECT_FALSE(document.Modified());
    // No undo step is recorded for either paste.
    EXPECT_FALSE(document.CanUndo());
}

// An opaque piece on an opaque picture keeps the picture without an alpha plane.
TEST(PasteActualSizeTest, AnOpaquePieceOnAnOpaquePictureAddsNoAlpha) {
    TDocument document;
    document.Open(TestPicture(pf24bit, TForm::Opaque, kWidth, kHeight), "");
    document.PasteActualSize(TestPicture(pf8bit, TForm::Opaque, 5, 5));
    EXPECT_FALSE(document.Current().HasAlpha());
    // Pixel (4, 4) lies inside the 5 by 5 piece placed at (0, 0), so it holds the piece's colour
    // there.
    EXPECT_EQ(document.Current().Pixels().Pixel(4, 4), TestColour((4 + 8) % 7));
}

}  // namespace
