// Undo and redo: sequences of edits, undos, redos and saves on pictures of several forms, each state
// checked pixel for pixel against copies of the picture the test keeps aside; and the history's
// memory bound.
#include <gtest/gtest.h>
#include <malloc.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EditedPicture.h"
#include "PictureTestSupport.h"

using namespace picture_test;

namespace {

struct TEdit {
    const char* Name;
    std::function<void(TEditedPicture&)> OnHistory;
    std::function<void(TPicture&)> OnPicture;
    // The rectangle a rectangle edit changes: wholly outside the picture it changes nothing.
    std::optional<TRect> Changes;
};

TEdit FillEdit(const char* name, TRect rect) {
    return {name, [=](TEditedPicture& p) { p.FillRect(rect); }, [=](TPicture& p) { p.FillRect(rect); }, rect};
}

TEdit DrawEdit(const char* name, TRect dest, TPicture source) {
    return {name, [=](TEditedPicture& p) { p.StretchDraw(dest, source); },
            [=](TPicture& p) { p.StretchDraw(dest, source); }, dest};
}

bool ChangesNothing(const TEdit& edit, const TPicture& picture) {
    return edit.Changes && (edit.Changes->Left >= picture.Width() || edit.Changes->Top >= picture.Height() ||
                            edit.Changes->Right <= 0 || edit.Changes->Bottom <= 0);
}

TEdit ResizeEdit(const char* name, int width, int height, bool stretch) {
    return {name, [=](TEditedPicture& p) { p.ResizeCanvas(width, height, stretch); },
            [=](TPicture& p) { p.ResizeCanvas(width, height, stretch); }, std::nullopt};
}

TEdit ReplaceEdit(const char* name, TPicture picture) {
    return {name, [=](TEditedPicture& p) { p.Replace(picture); }, [=](TPicture& p) { p = picture; },
            std::nullopt};
}

const std::vector<TEdit>& Edits() {
    static const std::vector<TEdit> edits{
        FillEdit("cut", Rect(2, 1, 6, 4)),
        FillEdit("cut past the edges", Rect(-2, 5, 20, 12)),
        DrawEdit("paste opaque", Rect(1, 1, 7, 5), TestPicture(pf24bit, TForm::Opaque, 3, 2)),
        DrawEdit("paste with alpha", Rect(4, 2, 13, 6), TestPicture(pf24bit, TForm::Alpha, 3, 2)),
        DrawEdit("paste with a transparent colour", Rect(0, 0, 6, 4),
                 TestPicture(pf8bit, TForm::TransparentColour, 3, 2)),
        ReplaceEdit("replace", TestPicture(pf4bit, TForm::Alpha, 5, 9)),
        ResizeEdit("resize larger", 15, 10, false),
        ResizeEdit("resize smaller, stretched", 6, 4, true),
    };
    return edits;
}

// Edits (a, b), undos (U), redos (R) and saves (S), in order.
const char* const kSequences[] = {"aU",      "aUR",   "abUU",  "abUURR", "abUaR",
                                  "aSbUURR", "SaUbR", "aUbUR", "UR",     "abSUbU"};

// The history's expected course: the pictures along the current line of edits, kept aside.
struct TExpected {
    std::vector<TPicture> States;
    size_t Position = 0;
    // Position of the clean state, or -1 when none leads back to it.
    long Clean = 0;
};

void Play(const TPicture& start, const TEdit& a, const TEdit& b, const std::string& sequence) {
    TEditedPicture edited;
    edited.Open(start);
    TExpected expected{{start}};
    for (size_t i = 0; i < sequence.size(); ++i) {
        const char action = sequence[i];
        switch (action) {
            case 'a':
            case 'b': {
                const TEdit& edit = action == 'a' ? a : b;
                edit.OnHistory(edited);
                if (ChangesNothing(edit, expected.States[expected.Position])) {
                    break;
                }
                TPicture next = expected.States[expected.Position];
                edit.OnPicture(next);
                expected.States.resize(expected.Position + 1);
                if (expected.Clean > long(expected.Position)) {
                    expected.Clean = -1;
                }
                expected.States.push_back(next);
                ++expected.Position;
                break;
            }
            case 'U':
                edited.Undo();
                expected.Position -= expected.Position > 0 ? 1 : 0;
                break;
            case 'R':
                edited.Redo();
                expected.Position += expected.Position + 1 < expected.States.size() ? 1 : 0;
                break;
            case 'S':
                edited.MarkClean();
                expected.Clean = long(expected.Position);
                break;
        }
        const std::string what = sequence.substr(0, i + 1);
        ExpectSamePicture(edited.Current(), expected.States[expected.Position], what);
        EXPECT_EQ(edited.IsClean(), expected.Clean == long(expected.Position)) << what;
        EXPECT_EQ(edited.CanUndo(), expected.Position > 0) << what;
        EXPECT_EQ(edited.CanRedo(), expected.Position + 1 < expected.States.size()) << what;
    }
}

TEST(EditedPictureTest, UndoAndRedoRestoreEveryStateExactly) {
    const std::vector<TEdit>& edits = Edits();
    for (const TPixelFormat format : {pf8bit, pf24bit}) {
        for (const TForm form : {TForm::Opaque, TForm::Alpha, TForm::TransparentColour}) {
            const TPicture start = TestPicture(format, form, 11, 7);
            for (const TEdit& a : edits) {
                for (const TEdit& b : edits) {
                    for (const char* sequence : kSequences) {
                        SCOPED_TRACE("format " + std::to_string(format) + ", " + FormName(form) +
                                     ": a = " + a.Name + ", b = " + b.Name);
                        Play(start, a, b, sequence);
                        if (::testing::Test::HasFailure()) {
                            return;
                        }
                    }
                }
            }
        }
    }
}

TEST(EditedPictureTest, EditsThatChangeNothingRecordNothing) {
    TEditedPicture edited;
    edited.Open(TestPicture(pf24bit, TForm::Alpha, 11, 7));
    edited.FillRect(Rect(20, 20, 30, 30));
    edited.FillRect(Rect(4, 4, 4, 9));
    edited.StretchDraw(Rect(0, 0, 5, 5), TPicture());
    edited.StretchDraw(Rect(-9, 0, 0, 5), TestPicture(pf24bit, TForm::Alpha, 2, 2));
    EXPECT_FALSE(edited.CanUndo());
    EXPECT_TRUE(edited.IsClean());
    EXPECT_EQ(edited.HistoryBytes(), 0);
}

TEST(EditedPictureTest, OpeningStartsANewCleanHistory) {
    TEditedPicture edited;
    edited.Open(TestPicture(pf24bit, TForm::Opaque, 11, 7));
    edited.FillRect(Rect(0, 0, 3, 3));
    edited.FillRect(Rect(3, 3, 6, 6));
    edited.Undo();
    edited.Open(TestPicture(pf8bit, TForm::Alpha, 5, 5));
    EXPECT_FALSE(edited.CanUndo());
    EXPECT_FALSE(edited.CanRedo());
    EXPECT_TRUE(edited.IsClean());
    EXPECT_EQ(edited.HistoryBytes(), 0);
    ExpectSamePicture(edited.Current(), TestPicture(pf8bit, TForm::Alpha, 5, 5), "opened");
}

// What a step takes besides its pixels: its record and the allocator's share, never kilobytes.
constexpr int64_t kStepOverhead = 512;

TEST(EditedPictureTest, AStepKeepsOnlyTheRectangleItChanged) {
    TEditedPicture edited;
    TBitmap pixels(2048, 2048, pf24bit);
    edited.Open(TPicture(std::move(pixels), NewAlphaPlane(2048, 2048, 7)));
    edited.FillRect(Rect(100, 200, 132, 232));
    // 32 x 32 pixels of 3 bytes and their alpha.
    const int64_t rectangle = 32 * 32 * 3 + 32 * 32;
    EXPECT_GE(edited.HistoryBytes(), rectangle);
    EXPECT_LT(edited.HistoryBytes(), rectangle + kStepOverhead);
    const int64_t oneStep = edited.HistoryBytes();
    edited.Undo();
    EXPECT_EQ(edited.HistoryBytes(), oneStep);
    edited.ResizeCanvas(10, 10, false);
    EXPECT_GE(edited.HistoryBytes(), int64_t(2048) * 2048 * 4);
    EXPECT_LT(edited.HistoryBytes(), int64_t(2048) * 2048 * 4 + kStepOverhead);
}

// The history's count is what its steps take from the allocator: a one-pixel step costs its
// record, not 4 bytes, and an 8-bit picture's palette is not copied into every step.
TEST(EditedPictureTest, TheCountIsTheMemoryTheStepsTake) {
    constexpr int kSteps = 400;
    for (const TPixelFormat format : {pf24bit, pf8bit}) {
        SCOPED_TRACE(PixelFormatBits(format));
        TEditedPicture edited;
        TBitmap pixels(64, 64, format);
        if (format == pf8bit) {
            TPaletteEntries palette(256);
            for (size_t i = 0; i < palette.size(); ++i) {
                palette[i] = TRGBQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
            }
            pixels.SetPalette(palette);
        }
        edited.Open(TPicture(std::move(pixels)));
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < kSteps; ++i) {
            edited.FillRect(Rect(i % 64, i / 64, i % 64 + 1, i / 64 + 1));
        }
        const int64_t taken = int64_t(mallinfo2().uordblks) - int64_t(before);
        const int64_t counted = edited.HistoryBytes();
        EXPECT_LT(counted / kSteps, 1024) << "no step holds a palette of its own";
        if (taken <= 0) {
            continue;  // an allocator of a sanitizer keeps its own books
        }
        EXPECT_GE(counted, taken * 9 / 10) << "taken " << taken;
        EXPECT_LE(counted, taken * 2) << "taken " << taken;
    }
}

// What the history holds for one cut of 4 x 3 pixels of start.
int64_t OneCutBytes(const TPicture& start) {
    TEditedPicture measured;
    measured.Open(start);
    measured.FillRect(Rect(0, 0, 4, 3));
    return measured.HistoryBytes();
}

TEST(EditedPictureTest, TheOldestStepsGoFirstWhenTheBoundIsReached) {
    const TPicture start = TestPicture(pf24bit, TForm::Opaque, 11, 7);
    // Three cuts fit in the bound, four do not.
    const int64_t oneCut = OneCutBytes(start);
    TEditedPicture edited(oneCut * 3 + oneCut / 2);
    edited.Open(start);
    TPicture afterFirst = start;
    afterFirst.FillRect(Rect(0, 0, 4, 3));
    for (int i = 0; i < 4; ++i) {
        edited.FillRect(Rect(i, 0, i + 4, 3));
    }
    EXPECT_EQ(edited.HistoryBytes(), 3 * oneCut);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(edited.CanUndo());
        edited.Undo();
    }
    EXPECT_FALSE(edited.CanUndo());
    // The state after the first cut is as far back as it goes; the opened state is gone for good.
    ExpectSamePicture(edited.Current(), afterFirst, "after three undos");
    EXPECT_FALSE(edited.IsClean());
    edited.Redo();
    edited.Redo();
    edited.Redo();
    EXPECT_FALSE(edited.IsClean());
    EXPECT_FALSE(edited.CanRedo());
}

// The bound holds what fits into it exactly: one byte less drops a step, one byte more keeps no more.
TEST(EditedPictureTest, TheBoundIsReachedExactly) {
    const TPicture start = TestPicture(pf24bit, TForm::Opaque, 11, 7);
    const int64_t oneCut = OneCutBytes(start);
    ASSERT_GT(oneCut, 0);
    struct TBoundCase {
        int Cuts;  // the bound is this many cuts' bytes ...
        int Off;   // ... and this many bytes more
        int StepsKept;
    };
    const TBoundCase cases[] = {
        {1, -1, 0}, {1, 0, 1}, {1, 1, 1}, {2, -1, 1}, {2, 0, 2}, {2, 1, 2}, {3, -1, 2}, {3, 0, 3}, {3, 1, 3},
    };
    for (const TBoundCase& c : cases) {
        const int64_t bound = oneCut * c.Cuts + c.Off;
        SCOPED_TRACE("bound " + std::to_string(bound));
        TEditedPicture edited(bound);
        edited.Open(start);
        for (int i = 0; i < 3; ++i) {
            edited.FillRect(Rect(i, 0, i + 4, 3));
        }
        EXPECT_EQ(edited.HistoryBytes(), oneCut * c.StepsKept);
        EXPECT_LE(edited.HistoryBytes(), bound);
        int undone = 0;
        while (edited.CanUndo()) {
            edited.Undo();
            ++undone;
        }
        EXPECT_EQ(undone, c.StepsKept);
    }
}

TEST(EditedPictureTest, AStepLargerThanTheBoundIsMadeWithoutAHistory) {
    TEditedPicture edited(1000);
    edited.Open(TestPicture(pf24bit, TForm::Opaque, 11, 7));
    edited.FillRect(Rect(0, 0, 2, 2));
    const TPicture large = TestPicture(pf24bit, TForm::Alpha, 40, 30);
    edited.Replace(large);
    ExpectSamePicture(edited.Current(), large, "replaced");
    // The earlier step no longer leads back from the new picture.
    EXPECT_FALSE(edited.CanUndo());
    EXPECT_FALSE(edited.IsClean());
    EXPECT_EQ(edited.HistoryBytes(), 0);
    edited.FillRect(Rect(0, 0, 2, 2));
    EXPECT_TRUE(edited.CanUndo());
    edited.Undo();
    ExpectSamePicture(edited.Current(), large, "the step after it is undone");
}

}  // namespace
