// Row converters, interlaced placers and Adam7 pass geometry of the PNG reader's pixel side.

#include <gtest/gtest.h>

#include <vector>

#include "PngConvert.h"
#include "PngPlace.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct ConverterCase {
    const char* Name;
    TRowConverter Converter;
    int Pixels;
    Bytes Source;
    Bytes Converted;
    Bytes Alpha;  // 255 - alpha per pixel; empty for formats without alpha
};

TEST(PngConvert, EachConverterProducesTheBitmapLayoutAndTheInvertedAlpha) {
    const std::vector<ConverterCase> cases = {
        {"Change2to4_odd_count", Change2to4, 5, {0b00011011, 0b11000000}, {0x01, 0x23, 0x30}, {}},
        {"ChangeGray16", ChangeGray16, 3, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}, {0x12, 0xAB, 0xFF}, {}},
        {"ChangeGray8A", ChangeGray8A, 2, {0x10, 0x00, 0x20, 0xFF}, {0x10, 0x20}, {0xFF, 0x00}},
        {"ChangeGray16A",
         ChangeGray16A,
         2,
         {0x10, 0x01, 0x40, 0x02, 0x20, 0x03, 0xFF, 0xFF},
         {0x10, 0x20},
         {0xBF, 0x00}},
        {"RGBtoBGR24", RGBtoBGR24, 2, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}, {}},
        {"RGBtoBGR48", RGBtoBGR48, 1, {0xA1, 0, 0xB2, 0, 0xC3, 0}, {0xC3, 0xB2, 0xA1}, {}},
        {"RGBAtoBGRA32", RGBAtoBGRA32, 2, {1, 2, 3, 0, 4, 5, 6, 200}, {3, 2, 1, 6, 5, 4}, {255, 55}},
        {"RGBAtoBGRA64", RGBAtoBGRA64, 1, {0xA1, 9, 0xB2, 9, 0xC3, 9, 0x80, 9}, {0xC3, 0xB2, 0xA1}, {0x7F}},
        // 5-6-5 words, low byte first: pure red 0xF800, pure green 0x07E0, pure blue 0x001F.
        {"RGBtoBGR16",
         RGBtoBGR16,
         3,
         {255, 0, 0, 0, 255, 0, 0, 0, 255},
         {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00},
         {}},
        {"RGBAtoBGRA16", RGBAtoBGRA16, 1, {0x08, 0x04, 0x08, 0x10}, {0x21, 0x08}, {0xEF}},
    };
    for (const ConverterCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes converted(c.Converted.size() + 4, 0xEE);
        Bytes alpha(size_t(c.Pixels) + 4, 0xEE);
        const uint8_t* result = c.Converter(c.Source.data(), converted.data(), alpha.data(), c.Pixels);
        ASSERT_EQ(result, converted.data());
        EXPECT_EQ(Bytes(converted.begin(), converted.begin() + long(c.Converted.size())), c.Converted);
        // Nothing is written behind the row.
        EXPECT_EQ(converted[c.Converted.size()], 0xEE);
        if (!c.Alpha.empty()) {
            EXPECT_EQ(Bytes(alpha.begin(), alpha.begin() + c.Pixels), c.Alpha);
            EXPECT_EQ(alpha[size_t(c.Pixels)], 0xEE);
        }
    }
    const Bytes row = {1, 2, 3};
    EXPECT_EQ(ConvertNone(row.data(), nullptr, nullptr, 3), row.data());
}

struct PlacerCase {
    const char* Name;
    TRowPlacer Placer;
    TRowPlacement Placement;
    Bytes Row;
    Bytes LineBefore;
    Bytes LineAfter;
};

TEST(PngPlace, InterlacedPlacersWriteOnlyThePixelsOfTheirPass) {
    const std::vector<PlacerCase> cases = {
        // Pixels 1, 5, 9 of a 1-bit line get 0, 1, 0: a set bit cleared, a clear bit set.
        {"Inter1", SetPixels_Inter1, {3, 1, 4, 0}, {0b01000000}, {0xF0, 0x0F}, {0xB4, 0x0F}},
        // Pixels 1, 4 and 7 of a 4-bit line get 0xA, 0xB and 0xC, in low and high nibbles.
        {"Inter4",
         SetPixels_Inter4,
         {3, 1, 3, 0},
         {0xAB, 0xC0},
         {0x11, 0x11, 0x11, 0x11},
         {0x1A, 0x11, 0xB1, 0x1C}},
        {"Inter8", SetPixels_Inter8, {2, 0, 8, 0}, {7, 9}, Bytes(10, 0), {7, 0, 0, 0, 0, 0, 0, 0, 9, 0}},
        // 16-bit targets place by bytes: pixel 1, step 2 pixels.
        {"Inter16", SetPixels_Inter16, {2, 2, 4, 0}, {1, 2, 3, 4}, Bytes(8, 0), {0, 0, 1, 2, 0, 0, 3, 4}},
        {"Inter24", SetPixels_Inter24, {1, 3, 3, 0}, {5, 6, 7}, Bytes(6, 0), {0, 0, 0, 5, 6, 7}},
        {"InterA", SetPixels_InterA, {2, 1, 2, 0}, {0xAA, 0xBB}, Bytes(4, 0), {0, 0xAA, 0, 0xBB}},
        {"Normal", SetPixels_Normal, {3, 0, 1, 3}, {1, 2, 3}, Bytes(4, 9), {1, 2, 3, 9}},
    };
    for (const PlacerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes line = c.LineBefore;
        c.Placer(line.data(), c.Row.data(), c.Placement);
        EXPECT_EQ(line, c.LineAfter);
    }
}

TEST(PngPlace, Adam7PassesFollowThePictureSize) {
    // A 1-pixel-wide picture skips passes 2, 4 and 6; column 0 comes from passes 1, 3, 5 and 7.
    std::vector<int> taking;
    for (int pass = 0; pass < kAdam7PassCount; ++pass) {
        if (!Adam7PassSkipped(pass, 1, 8)) {
            taking.push_back(pass + 1);
            EXPECT_EQ(Adam7PassPixels(pass, 1), 1);
        }
    }
    EXPECT_EQ(taking, (std::vector<int>{1, 3, 5, 7}));

    struct Rows {
        int Height;
        int64_t Total;
    };
    // Rows of passes skipped for lack of columns still count.
    for (const Rows& r :
         {Rows{0, 0}, Rows{1, 4}, Rows{2, 5}, Rows{3, 7}, Rows{8, 15}, Rows{9, 19}, Rows{32, 60}}) {
        EXPECT_EQ(Adam7TotalRows(r.Height), r.Total) << "height " << r.Height;
    }
    // Pass 2 of width 13 takes columns 4 and 12; pass 3 of height 13 rows 4 and 12.
    EXPECT_EQ(Adam7PassPixels(1, 13), 2);
    EXPECT_EQ(Adam7PassRows(2, 13), 2);
    EXPECT_TRUE(Adam7PassSkipped(2, 13, 4));
    EXPECT_FALSE(Adam7PassSkipped(2, 13, 5));
    // The odd columns of even rows come in pass 6, after every pass of even columns but the last;
    // passes 6 and 7 are followed by pixels already placed.
    std::vector<int> nextLater;
    for (int pass = 0; pass < kAdam7PassCount; ++pass) {
        if (Adam7NextPixelLater(pass)) {
            nextLater.push_back(pass + 1);
        }
    }
    EXPECT_EQ(nextLater, (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
