// The document's operations without a window: each row runs operations on a fresh document and
// checks the picture pixel for pixel against the same edits made on a plain picture, the selection
// and whether the document counts as modified.
#include "Document.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../model/PictureTestSupport.h"

using namespace picture_test;

namespace {

// Every case opens a 40 by 30 picture, so edits near x = 40 or y = 30 reach its edges.
constexpr int kWidth = 40;
constexpr int kHeight = 30;

// Each call builds a fresh 24-bit picture with an alpha plane. The document and the expected
// picture both start from it, so they can be compared pixel for pixel.
TPicture Start() { return TestPicture(pf24bit, TForm::Alpha, kWidth, kHeight); }

// The selection as the document reports it, compared field by field through the defaulted ==.
struct TSelectionSeen {
    int X;
    int Y;
    int Wd;
    int Ht;
    friend bool operator==(const TSelectionSeen&, const TSelectionSeen&) = default;
};

// With no selection the document reports -1, -1 and the picture's size, as the cases with nothing
// selected show.
TSelectionSeen SelectionOf(const TDocument& document) {
    return {document.SelX(), document.SelY(), document.SelWd(), document.SelHt()};
}

// One row of the table: an operation on the document, the same edit made directly on a picture,
// and the selection and modified flag expected afterwards.
struct TOperationCase {
    const char* Name;
    std::function<void(TDocument&)> Run;
    // The same change made on the opened picture.
    std::function<void(TPicture&)> Expected;
    // Read after Run. Rect arguments elsewhere are left, top, right, bottom, while this is X, Y,
    // width, height.
    TSelectionSeen Selection;
    bool Modified;
};

// A 3 by 2 piece with a transparent colour. Its size differs from the picture's, so stretching and
// replacing both show up in the pixels.
const TPicture kPiece = TestPicture(pf8bit, TForm::TransparentColour, 3, 2);

// Built once and shared by every run of the test. A click at (35, 17) with the cell size untouched
// selects {32, 0, 32, 32}, so cells start 32 by 32.
const std::vector<TOperationCase>& OperationCases() {
    static const std::vector<TOperationCase> cases{
        {"nothing", [](TDocument&) {}, [](TPicture&) {}, {-1, -1, kWidth, kHeight}, false},
        {"a click selects the cell under it",
         [](TDocument& d) { d.BeginDrag(40 - 5, 17); },
         [](TPicture&) {},
         {32, 0, 32, 32},
         false},
        {"a drag left spans the cells up to the anchor",
         [](TDocument& d) {
             // With 8 by 6 cells the anchor (20, 13) lies in the cell at (16, 12), and (3, 25)
             // lies in the cell at (0, 24). The expected selection runs from x 0 to 16 and from y
             // 12 to 30: 16 wide and 18 high.
             d.SetCellSize(8, 6);
             d.BeginDrag(20, 13);
             d.DragTo(3, 25);
             d.EndDrag();
         },
         [](TPicture&) {},
         {0, 12, 16, 18},
         false},
        {"tiles one pixel apart are selected whole, with the gaps between them",
         [](TDocument& d) {
             // With 8-pixel tiles and 1-pixel gaps the tiles start every 9 pixels. (10, 3) lies in
             // the tile at (9, 0) and (27, 12) lies in the tile at (27, 9), which ends at (35,
             // 17). That gives x 9 to 35 and y 0 to 17: 26 by 17.
             d.SetCellSize(8, 8);
             d.SetSpacing(1, 1);
             d.BeginDrag(10, 3);
             d.DragTo(27, 12);
             d.EndDrag();
         },
         [](TPicture&) {},
         {9, 0, 26, 17},
         false},
        {"a fixed-size click keeps the size",
         [](TDocument& d) {
             // The 10 by 4 selection moves to the cell at (16, 8) that holds (17, 9); the fixed
             // size keeps it from becoming 8 by 8.
             d.Select(Rect(0, 0, 10, 4));
             d.SetFixedSize(true);
             d.SetCellSize(8, 8);
             d.BeginDrag(17, 9);
         },
         [](TPicture&) {},
         {16, 8, 10, 4},
         false},
        {"a new offset moves the selection to the nearest cell edges",
         [](TDocument& d) {
             // The click selects the cell at (10, 10). Offset (4, -3) puts the cell edges at x =
             // 4, 14, … and y = 7, 17, …. The nearest to 10 are 14 (4 away, against 6) and 7 (3
             // away, against 7).
             d.SetCellSize(10, 10);
             d.BeginDrag(12, 12);
             d.SetOffset(4, -3);
         },
         [](TPicture&) {},
         {14, 7, 10, 10},
         false},
        {"cut blanks the selection",
         [](TDocument& d) {
             // Rect(5, 6, 15, 11) is 10 wide and 5 high. The expected picture blanks the same
             // rectangle with FillRect.
             d.Select(Rect(5, 6, 15, 11));
             d.Cut();
         },
         [](TPicture& p) { p.FillRect(Rect(5, 6, 15, 11)); },
         {5, 6, 10, 5},
         true},
        {"cut without a selection changes nothing",
         [](TDocument& d) { d.Cut(); },
         [](TPicture&) {},
         {-1, -1, kWidth, kHeight},
         false},
        {"paste stretches into the selection",
         [](TDocument& d) {
             // The 3 by 2 piece is stretched to the 9 by 4 selection.
             d.Select(Rect(2, 3, 11, 7));
             d.Paste(kPiece);
         },
         [](TPicture& p) { p.StretchDraw(Rect(2, 3, 11, 7), kPiece); },
         {2, 3, 9, 4},
         true},
        {"paste without a selection covers the picture",
         [](TDocument& d) { d.Paste(kPiece); },
         [](TPicture& p) { p.StretchDraw(Rect(0, 0, kWidth, kHeight), kPiece); },
         {-1, -1, kWidth, kHeight},
         true},
        {"an empty paste leaves the picture unmodified",
         [](TDocument& d) { d.Paste(TPicture()); },
         [](TPicture&) {},
         {-1, -1, kWidth, kHeight},
         false},
        {"cut then undo is clean again",
         [](TDocument& d) {
             // Undoing back to the opened state clears the modified flag and leaves the selection
             // in place.
             d.Select(Rect(0, 0, 4, 4));
             d.Cut();
             d.Undo();
         },
         [](TPicture&) {},
         {0, 0, 4, 4},
         false},
        {"undo then redo is modified again",
         [](TDocument& d) {
             // Redo brings back the paste, so both the picture and the modified flag match a
             // single paste.
             d.Paste(kPiece);
             d.Undo();
             d.Redo();
         },
         [](TPicture& p) { p.StretchDraw(Rect(0, 0, kWidth, kHeight), kPiece); },
         {-1, -1, kWidth, kHeight},
         true},
        {"saving after an edit makes it clean, undoing past it modified",
         [](TDocument& d) {
             // Saved marks the pasted state as the clean one, so undoing to the opened picture
             // counts as a change again.
             d.Paste(kPiece);
             d.Saved("/pictures/sheet.png");
             d.Undo();
         },
         [](TPicture&) {},
         {-1, -1, kWidth, kHeight},
         true},
        {"a piece put back without a selection replaces the picture and sizes the selection",
         [](TDocument& d) { d.PutBack(kPiece); },
         [](TPicture& p) { p = kPiece; },
         {-1, -1, 3, 2},
         true},
        {"a piece put back into a selection is pasted there",
         [](TDocument& d) {
             // With a selection, PutBack stretches the piece into the 6 by 4 rectangle instead of
             // replacing the picture.
             d.Select(Rect(1, 1, 7, 5));
             d.PutBack(kPiece);
         },
         [](TPicture& p) { p.StretchDraw(Rect(1, 1, 7, 5), kPiece); },
         {1, 1, 6, 4},
         true},
        {"resizing the canvas keeps the selection",
         [](TDocument& d) {
             // Replace takes a whole new 20 by 50 picture; the selection keeps its place and size,
             // and the document counts as modified.
             d.Select(Rect(8, 8, 12, 12));
             TPicture resized = d.Current();
             resized.ResizeCanvas(20, 50, false);
             d.Replace(std::move(resized));
         },
         [](TPicture& p) { p.ResizeCanvas(20, 50, false); },
         {8, 8, 4, 4},
         true},
        {"clearing the selection takes the picture's size",
         [](TDocument& d) {
             // Clearing drops the selection even when its size is fixed.
             d.Select(Rect(8, 8, 12, 12));
             d.SetFixedSize(true);
             d.ClearSelection();
         },
         [](TPicture&) {},
         {-1, -1, kWidth, kHeight},
         false},
        {"a new picture keeps the selection",
         [](TDocument& d) {
             // New takes the 3 by 2 piece as a clean picture, with its pasted edit no longer
             // counted. The 10 by 10 selection stays, though it lies past the new picture.
             d.Select(Rect(30, 20, 40, 30));
             d.Paste(kPiece);
             d.New(kPiece);
         },
         [](TPicture& p) { p = kPiece; },
         {30, 20, 10, 10},
         false},
        {"opening clears a selection that would reach past the new picture",
         [](TDocument& d) {
             // Unlike New, Open drops a selection that lies past the 3 by 2 picture, leaving the
             // picture's size.
             d.Select(Rect(30, 20, 40, 30));
             d.Paste(kPiece);
             d.Open(kPiece, "/pictures/piece.png");
         },
         [](TPicture& p) { p = kPiece; },
         {-1, -1, 3, 2},
         false},
    };
    // Returned by reference to the static table, which lives as long as the program.
    return cases;
}

// Each case runs on its own document, opened from Start with an empty file name, so no case sees
// another's history.
TEST(DocumentTest, OperationsChangePictureSelectionAndModifiedState) {
    for (const TOperationCase& c : OperationCases()) {
        SCOPED_TRACE(c.Name);
        TDocument document;
        document.Open(Start(), "");
        c.Run(document);
        // The expected picture is a second fresh Start with the plain-picture version of the edit
        // applied.
        TPicture expected = Start();
        c.Expected(expected);
        ExpectSamePicture(document.Current(), expected, c.Name);
        EXPECT_EQ(SelectionOf(document), c.Selection);
        // Opening counts as clean, so Modified reflects only what Run did.
        EXPECT_EQ(document.Modified(), c.Modified);
    }
}

// Piece gives the selected part, or the whole picture when nothing is selected.
TEST(DocumentTest, ThePieceIsTheSelectionOrTheWholePicture) {
    TDocument document;
    document.Open(Start(), "");
    ExpectSamePicture(document.Piece(), Start(), "no selection");
    // A selection reaching past the picture's right edge: the piece has the selection's size.
    document.Select(Rect(36, 4, 44, 8));
    const TPicture piece = document.Piece();
    // x 36 to 44 gives width 8 and y 4 to 8 gives height 4, though only x 36 to 40 lies inside the
    // picture.
    EXPECT_EQ(piece.Width(), 8);
    EXPECT_EQ(piece.Height(), 4);
    // Only the left 4 by 4 of the piece comes from the picture; the part past the edge is not
    // checked here.
    ExpectSamePicture(piece.CopyRect(Rect(0, 0, 4, 4)), Start().CopyRect(Rect(36, 4, 40, 8)), "inside part");
}

// OnChanged is called once for each kind of change, in order; the vector records the calls of a
// single operation.
TEST(DocumentTest, EveryOperationTellsWhatItChanged) {
    TDocument document;
    std::vector<TDocumentChange> told;
    document.OnChanged = [&](TDocumentChange change) { told.push_back(change); };
    const auto expectTold = [&](const std::function<void()>& operation,
                                std::vector<TDocumentChange> changes) {
        told.clear();
        operation();
        EXPECT_EQ(told, changes);
    };
    using C = TDocumentChange;
    // Opening reports the picture before the file, and the order is part of what is compared.
    expectTold([&] { document.Open(Start(), "/a.png"); }, {C::Picture, C::File});
    expectTold([&] { document.BeginDrag(3, 3); }, {C::Selection});
    expectTold([&] { document.DragTo(40, 3); }, {C::Selection});
    // Ending a drag changes nothing, and a DragTo after it is ignored, so neither reports a
    // change.
    expectTold([&] { document.EndDrag(); }, {});
    expectTold([&] { document.DragTo(3, 3); }, {});
    // The cut acts on the selection left by the drag and changes only the picture.
    expectTold([&] { document.Cut(); }, {C::Picture});
    expectTold([&] { document.Undo(); }, {C::Picture});
    // Nothing is left to undo, so the second Undo reports nothing.
    expectTold([&] { document.Undo(); }, {});
    expectTold([&] { document.SetCellSize(4, 4); }, {C::Grid});
    expectTold([&] { document.SetSpacing(1, 2); }, {C::Grid});
    expectTold([&] { document.SetZoomExp(1.5f); }, {C::Zoom});
    expectTold([&] { document.Saved("/b.bmp"); }, {C::File});
    EXPECT_EQ(document.FileName(), "/b.bmp");
    // The file kind follows the name given to Saved.
    EXPECT_EQ(document.FileKind(), TPictureFileKind::Bmp);
    // The grid holds the cell size and spacing set above, with the offset never set and still 0,
    // 0.
    EXPECT_EQ(document.Grid(), (TSheetGrid{4, 4, 0, 0, 1, 2}));
    EXPECT_EQ(document.ZoomExp(), 1.5f);
}

}  // namespace
