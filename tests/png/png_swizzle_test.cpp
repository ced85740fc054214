// The red-blue swaps of 8-bit true-colour rows against a plain per-pixel reference, at every width
// around the vector step, in buffers of exactly the row's size.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "PngPlace.h"
#include "PngSwizzle.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Widths run from the empty row of 0 pixels up to 41, so rows both shorter and longer than the
// converters' vector step are met, with many different remainders.
constexpr int kMaxPixels = 41;
// Filler for bytes the converters must leave alone; a write one byte past the row shows up as a
// guard byte that no longer holds this value.
constexpr uint8_t kUntouched = 0xEE;

// Draws every byte uniformly from 0 to 255 with the caller's generator, so each test's fixed seed
// gives the same rows on every run and a failure can be repeated.
Bytes RandomRow(std::mt19937& random, size_t bytes) {
    std::uniform_int_distribution<int> value(0, 255);
    Bytes row(bytes);
    for (uint8_t& byte : row) {
        byte = uint8_t(value(random));
    }
    return row;
}

// Heap blocks of exactly the row's size, so that a read or write behind it is caught by the
// address sanitizer; the compared copies carry a guard byte of their own.
std::unique_ptr<uint8_t[]> ExactCopy(const Bytes& bytes) {
    auto block = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.get());
    return block;
}

TEST(PngSwizzle, SwapRedBlue24MatchesThePerPixelOrderAtEveryWidth) {
    std::mt19937 random(24);
    for (int pixels = 0; pixels <= kMaxPixels; ++pixels) {
        SCOPED_TRACE(pixels);
        const Bytes rgb = RandomRow(random, size_t(3 * pixels));
        // One byte longer than the row and kept at kUntouched, so comparing the whole vector also
        // catches a write one byte past the last pixel.
        Bytes expected(size_t(3 * pixels) + 1, kUntouched);
        for (int i = 0; i < pixels; ++i) {
            // Reference order: bytes 0 and 2 of each pixel trade places and byte 1 stays; for
            // pixel i = 2 the target bytes 6, 7, 8 take source bytes 8, 7, 6.
            expected[size_t(3 * i)] = rgb[size_t(3 * i + 2)];
            expected[size_t(3 * i + 1)] = rgb[size_t(3 * i + 1)];
            expected[size_t(3 * i + 2)] = rgb[size_t(3 * i)];
        }
        const auto source = ExactCopy(rgb);
        Bytes bgr(size_t(3 * pixels) + 1, kUntouched);
        SwapRedBlue24(source.get(), bgr.data(), pixels);
        EXPECT_EQ(bgr, expected);
        // A second run writes into a block of exactly 3 * pixels bytes, so a write past the end
        // hits the sanitizer rather than a guard byte; with 0 pixels the block has no bytes at
        // all.
        auto exact = ExactCopy(Bytes(size_t(3 * pixels)));
        SwapRedBlue24(source.get(), exact.get(), pixels);
        EXPECT_TRUE(std::equal(exact.get(), exact.get() + 3 * pixels, expected.begin()));
    }
}

TEST(PngSwizzle, SplitRedBlueAlpha32GivesBlueGreenRedAndTheInvertedAlpha) {
    std::mt19937 random(32);
    for (int pixels = 0; pixels <= kMaxPixels; ++pixels) {
        SCOPED_TRACE(pixels);
        Bytes rgba = RandomRow(random, size_t(4 * pixels));
        // For two or more pixels the first two alphas are pinned to 0 and 255, so both ends of the
        // inversion are checked whatever the random bytes are.
        if (pixels > 1) {
            rgba[3] = 0;
            rgba[7] = 255;
        }
        Bytes expectedColour(size_t(3 * pixels) + 1, kUntouched);
        Bytes expectedAlpha(size_t(pixels) + 1, kUntouched);
        for (int i = 0; i < pixels; ++i) {
            expectedColour[size_t(3 * i)] = rgba[size_t(4 * i + 2)];
            expectedColour[size_t(3 * i + 1)] = rgba[size_t(4 * i + 1)];
            expectedColour[size_t(3 * i + 2)] = rgba[size_t(4 * i)];
            // Alpha goes to its own plane inverted: a source alpha of 0 becomes 255 and 200
            // becomes 55.
            expectedAlpha[size_t(i)] = uint8_t(255 - rgba[size_t(4 * i + 3)]);
        }
        const auto source = ExactCopy(rgba);
        Bytes bgr(size_t(3 * pixels) + 1, kUntouched);
        Bytes alpha(size_t(pixels) + 1, kUntouched);
        SplitRedBlueAlpha32(source.get(), bgr.data(), alpha.data(), pixels);
        EXPECT_EQ(bgr, expectedColour);
        EXPECT_EQ(alpha, expectedAlpha);
        auto exactColour = ExactCopy(Bytes(size_t(3 * pixels)));
        auto exactAlpha = ExactCopy(Bytes(size_t(pixels)));
        SplitRedBlueAlpha32(source.get(), exactColour.get(), exactAlpha.get(), pixels);
        EXPECT_TRUE(std::equal(exactColour.get(), exactColour.get() + 3 * pixels, expectedColour.begin()));
        EXPECT_TRUE(std::equal(exactAlpha.get(), exactAlpha.get() + pixels, expectedAlpha.begin()));
    }
}

TEST(PngSwizzle, SwapRedBlue24EveryOtherLeavesThePixelsBetween) {
    std::mt19937 random(26);
    for (int pixels = 0; pixels <= kMaxPixels; ++pixels) {
        SCOPED_TRACE(pixels);
        const Bytes rgb = RandomRow(random, size_t(3 * pixels));
        // The target ends with the last pixel, as a pass's last column may end the line.
        const size_t targetBytes = pixels > 0 ? size_t(6 * (pixels - 1) + 3) : 0;
        // Pixel i lands at byte 6 * i, so for 3 pixels the target runs 6 * 2 + 3 = 15 bytes and
        // ends right after the last pixel; 0 pixels give an empty target.
        Bytes expected(targetBytes, kUntouched);
        for (int i = 0; i < pixels; ++i) {
            for (int c = 0; c < 3; ++c) {
                // Channel c of target pixel i takes channel 2 - c of source pixel i; bytes 3 to 5
                // of each six-byte slot stay kUntouched in expected, so the comparison requires
                // the pixels between to be left alone.
                expected[size_t(6 * i + c)] = rgb[size_t(3 * i + 2 - c)];
            }
        }
        const auto exactRgb = ExactCopy(rgb);
        const auto exactBgr = ExactCopy(Bytes(targetBytes, kUntouched));
        SwapRedBlue24EveryOther(exactRgb.get(), exactBgr.get(), pixels);
        EXPECT_TRUE(std::equal(exactBgr.get(), exactBgr.get() + targetBytes, expected.begin()));
    }
}

TEST(PngSwizzle, SwapRedBlue24SpreadWritesAtMostTheByteAfterEachPixelButTheLast) {
    std::mt19937 random(27);
    // Pixel i is written at byte step * i, for gaps of one, three and seven pixels between written
    // pixels.
    for (const int step : {6, 12, 24}) {
        for (int pixels = 0; pixels <= kMaxPixels; ++pixels) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", " << pixels << " pixels");
            const Bytes rgb = RandomRow(random, size_t(3 * pixels));
            // The target ends right after the last pixel: with step 12 and 4 pixels that is 12 * 3
            // + 3 = 39 bytes.
            const size_t targetBytes = pixels > 0 ? size_t(step * (pixels - 1) + 3) : 0;
            const auto exactRgb = ExactCopy(rgb);
            const auto exactBgr = ExactCopy(Bytes(targetBytes, kUntouched));
            SwapRedBlue24Spread(exactRgb.get(), exactBgr.get(), pixels, step);
            for (size_t b = 0; b < targetBytes; ++b) {
                const size_t pixel = b / size_t(step);
                const size_t within = b % size_t(step);
                // Bytes 0 to 2 of each step must hold the swapped pixel; byte 3, the one right
                // after a pixel, is not checked because the converter may write it, and bytes from
                // 4 on must stay kUntouched. The last pixel has no byte after it inside the exact
                // block, so a write there reaches the sanitizer.
                if (within < 3) {
                    ASSERT_EQ(exactBgr[b], rgb[3 * pixel + 2 - within]) << "byte " << b;
                } else if (within > 3) {
                    ASSERT_EQ(exactBgr[b], kUntouched) << "byte " << b;
                }
            }
        }
    }
}

TEST(PngSwizzle, InterlacedColourPlacerSwapsOnlyThePixelsOfItsPass) {
    struct Case {
        const char* Name;
        TRowPlacement Placement;
        Bytes LineAfter;
    };
    // Two pixels 1-2-3 and 4-5-6 into a line of four 24-bit pixels filled with 0xEE.
    const Case cases[] = {
        {"pass columns 1 and 3", {2, 3, 6, 6}, {0xEE, 0xEE, 0xEE, 3, 2, 1, 0xEE, 0xEE, 0xEE, 6, 5, 4}},
        {"whole line from column 0", {2, 0, 3, 6}, {3, 2, 1, 6, 5, 4, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"pass followed by a later one",
         {2, 0, 6, 6, true},
         {3, 2, 1, 0xEE, 0xEE, 0xEE, 6, 5, 4, 0xEE, 0xEE, 0xEE}},
    };
    const Bytes row = {1, 2, 3, 4, 5, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh line of four pixels all at kUntouched, so only the bytes
        // the placement selects may change and the row's two pixels must arrive with red and blue
        // swapped.
        Bytes line(12, kUntouched);
        SetPixels_InterRGBtoBGR24(line.data(), row.data(), c.Placement);
        EXPECT_EQ(line, c.LineAfter);
    }
}

}  // namespace
