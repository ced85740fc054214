// The canvas-size dialog's rules: the arithmetic of percent and proportional sizes, the coupling of
// the two boxes with its guard, and the check of the typed size with its messages.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "ResizeCoupling.h"
#include "ResizeRequest.h"
#include "ScaledExtent.h"

namespace {

// The result is extent x numerator / denominator in 64 bits, truncated toward zero: 200 x 100 /
// 320 = 62.5 becomes 62, and with -100 it becomes -62. A zero denominator, or a product past 64
// bits, gives no value.
TEST(ScaledExtentTest, TruncatesTheProductsQuotientIn64Bits) {
    struct Case {
        int64_t extent;
        int64_t numerator;
        int64_t denominator;
        std::optional<int64_t> expected;
    };
    const Case cases[] = {
        {200, 100, 320, 62},
        {320, 100, 200, 160},
        {101, 50, 100, 50},
        {51, 50, 100, 25},
        {200, -100, 320, -62},
        // Past 32 bits: 16384 x 200000 and 16384 x 1000000.
        {16384, 200000, 16384, 200000},
        {16384, 1000000, 100, 163840000},
        {200, 100, 0, std::nullopt},
        {16384, INT64_MAX / 2, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaledExtent(c.extent, c.numerator, c.denominator), c.expected)
            << c.extent << " x " << c.numerator << " / " << c.denominator;
    }
}

// With the state's flag set, typing into one box gives the text for the other. In pixels the value
// is scaled by the picture's proportion: width 100 gives 100 x 200 / 320 = 62.5, so "62". In
// percent the same number is copied. Empty or non-numeric text gives nothing. So does "0" in
// percent, and so does a cleared flag.
TEST(ResizeCouplingTest, TheOtherBoxFollowsInProportionOrInTheSamePercent) {
    struct Case {
        TSizeBox box;
        const char* text;
        TCouplingState state;
        std::optional<std::string> expected;
    };
    // The state holds the flag, the unit, and the picture's width and height.
    const TCouplingState pixels{true, TResizeUnit::Pixels, 320, 200};
    const TCouplingState percent{true, TResizeUnit::Percent, 320, 200};
    const Case cases[] = {
        {TSizeBox::Width, "100", pixels, "62"},
        {TSizeBox::Height, "100", pixels, "160"},
        {TSizeBox::Width, "-100", pixels, "-62"},
        {TSizeBox::Width, "50", percent, "50"},
        {TSizeBox::Height, "50", percent, "50"},
        {TSizeBox::Width, "", pixels, std::nullopt},
        {TSizeBox::Width, "abc", pixels, std::nullopt},
        {TSizeBox::Height, "0", percent, std::nullopt},
        {TSizeBox::Width, "100", {false, TResizeUnit::Pixels, 320, 200}, std::nullopt},
        // A picture without width or height has no proportion to keep; percent needs none.
        {TSizeBox::Width, "100", {true, TResizeUnit::Pixels, 0, 0}, std::nullopt},
        {TSizeBox::Height, "100", {true, TResizeUnit::Pixels, 320, 0}, std::nullopt},
        {TSizeBox::Width, "100", {true, TResizeUnit::Pixels, 320, 0}, "0"},
        {TSizeBox::Width, "50", {true, TResizeUnit::Percent, 0, 0}, "50"},
        // 16384 x 200000 passes 32 bits.
        {TSizeBox::Width, "200000", {true, TResizeUnit::Pixels, 16384, 16384}, "200000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoupledText(c.box, c.text, c.state), c.expected)
            << (c.box == TSizeBox::Width ? "width " : "height ") << '"' << c.text << '"';
    }
}

// Two boxes whose every change reaches the coupling, as the dialog's change handlers do.
struct TBoxes {
    // The one coupling shared by both boxes, as in the dialog.
    TResizeCoupling Coupling;
    TCouplingState State{true, TResizeUnit::Pixels, 320, 200};
    std::string Width = "320";
    std::string Height = "200";
    // Counts how many times the coupling wrote into the other box.
    int Writes = 0;

    // Writing the other box calls Set again, which reports the change to the coupling again. The
    // coupling has to ignore that nested report, or the two boxes would keep rewriting each other.
    void Set(TSizeBox box, const std::string& text) {
        (box == TSizeBox::Width ? Width : Height) = text;
        const TSizeBox other = box == TSizeBox::Width ? TSizeBox::Height : TSizeBox::Width;
        // The callback re-enters Set the way a real change handler fires when its box is written.
        Coupling.Changed(box, text, State, [&](const std::string& coupled) {
            ++Writes;
            Set(other, coupled);
        });
    }
};

TEST(ResizeCouplingTest, TheWriteIntoTheOtherBoxDoesNotComeBackToTheTypedOne) {
    TBoxes boxes;
    // Width 100 gives height 62. If the nested change came back, 62 x 320 / 200 = 99.2 would turn
    // the typed width into 99.
    boxes.Set(TSizeBox::Width, "100");
    EXPECT_EQ(boxes.Width, "100");
    EXPECT_EQ(boxes.Height, "62");
    EXPECT_EQ(boxes.Writes, 1);
    // Height 100 gives width 100 x 320 / 200 = 160, again with one write.
    boxes.Set(TSizeBox::Height, "100");
    EXPECT_EQ(boxes.Width, "160");
    EXPECT_EQ(boxes.Height, "100");
    EXPECT_EQ(boxes.Writes, 2);
}

// The guard against nested changes must be released even when the write throws. Otherwise every
// later change would be ignored.
TEST(ResizeCouplingTest, AWriteThatRaisesLeavesTheCouplingWorking) {
    TResizeCoupling coupling;
    const TCouplingState state{true, TResizeUnit::Percent, 320, 200};
    EXPECT_THROW(coupling.Changed(TSizeBox::Width, "50", state,
                                  [](const std::string&) { throw std::runtime_error("write failed"); }),
                 std::runtime_error);
    std::string written;
    coupling.Changed(TSizeBox::Width, "70", state, [&](const std::string& text) { written = text; });
    EXPECT_EQ(written, "70");
}

// The check returns either the new size in pixels or a refusal. Blanks and a plus sign are
// accepted. Percent truncates: 50% of 51 is 25.5, so 25. 268435456 x 1 is exactly the largest area
// allowed.
TEST(ResizeRequestTest, GivesTheSizeInPixels) {
    struct Case {
        const char* width;
        const char* height;
        TResizeUnit unit;
        int pictureWidth;
        int pictureHeight;
        TNewSize expected;
    };
    const Case cases[] = {
        {"400", "300", TResizeUnit::Pixels, 320, 200, {400, 300}},
        {" 640 ", "+400", TResizeUnit::Pixels, 320, 200, {640, 400}},
        {"50", "50", TResizeUnit::Percent, 101, 51, {50, 25}},
        // A number typed in pixels and then read in percent.
        {"640", "100", TResizeUnit::Percent, 320, 200, {2048, 200}},
        {"16384", "16384", TResizeUnit::Pixels, 1, 1, {16384, 16384}},
        {"268435456", "1", TResizeUnit::Pixels, 1, 1, {268435456, 1}},
        {"1", "1", TResizeUnit::Pixels, 0, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        const auto result = CheckResizeRequest(c.width, c.height, c.unit, c.pictureWidth, c.pictureHeight);
        ASSERT_TRUE(std::holds_alternative<TNewSize>(result)) << c.width << " x " << c.height;
        EXPECT_EQ(std::get<TNewSize>(result), c.expected) << c.width << " x " << c.height;
    }
}

// Each refusal names one box and carries a message. When both boxes are wrong, the width is
// reported. A percent that becomes 0 pixels shows both numbers. A percent too large for 64-bit
// arithmetic is reported without a pixel count.
TEST(ResizeRequestTest, RefusesAWrongValueNamingItAndItsBox) {
    struct Case {
        const char* width;
        const char* height;
        TResizeUnit unit;
        int pictureWidth;
        int pictureHeight;
        TSizeBox box;
        std::string message;
    };
    // 268435456 is 2^28 pixels, the area limit. 20000 x 20000 is over it, and so is 16384 x 16385
    // by 16384 pixels.
    const std::string limit = "幅 × 高さは 268435456 ピクセルまでです。";
    const std::string small = "は小さすぎます。1 ピクセル以上にしてください。";
    // For the area refusals the named box differs by case: the height for 16384 x 16385, the width
    // for 16385 x 16384 and for 20000 x 20000.
    const Case cases[] = {
        {"abc", "200", TResizeUnit::Pixels, 320, 200, TSizeBox::Width, "幅「abc」は整数ではありません。"},
        {"1.5", "x", TResizeUnit::Pixels, 320, 200, TSizeBox::Width, "幅「1.5」は整数ではありません。"},
        {"320", "", TResizeUnit::Pixels, 320, 200, TSizeBox::Height, "高さを入力してください。"},
        {"0", "200", TResizeUnit::Pixels, 320, 200, TSizeBox::Width, "幅 0 ピクセル" + small},
        {"320", "-5", TResizeUnit::Pixels, 320, 200, TSizeBox::Height, "高さ -5 ピクセル" + small},
        {"1", "100", TResizeUnit::Percent, 50, 50, TSizeBox::Width, "幅 1 %（0 ピクセル）" + small},
        {"100", "100", TResizeUnit::Percent, 320, 0, TSizeBox::Height, "高さ 100 %（0 ピクセル）" + small},
        {"-99999999999999999", "100", TResizeUnit::Percent, 320, 200, TSizeBox::Width,
         "幅 -99999999999999999 %" + small},
        {"1", "300000000", TResizeUnit::Pixels, 320, 200, TSizeBox::Height,
         "高さ 300000000 ピクセルは大きすぎます。" + limit},
        {"99999999999999999", "100", TResizeUnit::Percent, 320, 200, TSizeBox::Width,
         "幅 99999999999999999 %は大きすぎます。" + limit},
        {"20000", "20000", TResizeUnit::Pixels, 320, 200, TSizeBox::Width,
         "20000 × 20000 ピクセルは大きすぎます。" + limit},
        {"16384", "16385", TResizeUnit::Pixels, 16384, 16384, TSizeBox::Height,
         "16384 × 16385 ピクセルは大きすぎます。" + limit},
        // 16384 x 1000000 passes 32 bits on the way.
        {"1000000", "1", TResizeUnit::Percent, 16384, 16384, TSizeBox::Width,
         "163840000 × 163 ピクセルは大きすぎます。" + limit},
        {"16385", "16384", TResizeUnit::Pixels, 1, 1, TSizeBox::Width,
         "16385 × 16384 ピクセルは大きすぎます。" + limit},
    };
    for (const Case& c : cases) {
        const auto result = CheckResizeRequest(c.width, c.height, c.unit, c.pictureWidth, c.pictureHeight);
        ASSERT_TRUE(std::holds_alternative<TSizeRefusal>(result)) << c.width << " x " << c.height;
        const TSizeRefusal& refusal = std::get<TSizeRefusal>(result);
        EXPECT_EQ(refusal.Box, c.box) << c.width << " x " << c.height;
        EXPECT_EQ(refusal.Message.Text(), c.message) << c.width << " x " << c.height;
    }
}

}  // namespace
