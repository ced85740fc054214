#pragma once

// Pictures of every pixel format and form of transparency for the model's tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "AlphaPlane.h"
#include "Picture.h"
#include "PictureSeen.h"
#include "PixelAccess.h"

namespace picture_test {

enum class TForm { Opaque, Alpha, TransparentColour };

inline std::string FormName(TForm form) {
    switch (form) {
        case TForm::Opaque:
            return "opaque";
        case TForm::Alpha:
            return "alpha";
        case TForm::TransparentColour:
            return "transparent colour";
    }
    return "";
}

// The colour every test picture's palette holds at index i, and which direct pictures use.
inline TColor TestColour(int i) {
    return RGBColor(uint8_t(i * 40 + 7), uint8_t(255 - i * 23), uint8_t(i * i));
}

// The colour that is transparent in pictures with a transparent colour.
constexpr int kTransparentIndex = 3;

// A width x height picture whose pixel (x, y) has TestColour((x + 2y) mod 7); in the alpha form
// its opacity is (x * 50 + y * 30) mod 256, in the transparent-colour form TestColour(3) is
// transparent. Palette pictures hold the seven colours and white.
inline TPicture TestPicture(TPixelFormat format, TForm form, int width, int height) {
    TBitmap pixels(0, 0, format);
    if (IsPaletteFormat(format)) {
        TPaletteEntries palette;
        for (int i = 0; i < 7; ++i) {
            const TColor c = TestColour(i);
            palette.push_back(TRGBQuad{GetBValue(c), GetGValue(c), GetRValue(c), 0});
        }
        palette.push_back(TRGBQuad{255, 255, 255, 0});
        pixels.SetPalette(palette);
    }
    pixels.SetSize(width, height);
    TBitmap alpha;
    if (form == TForm::Alpha) {
        alpha = NewAlphaPlane(width, height, kAlphaOpaque);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.SetPixel(x, y, TestColour((x + 2 * y) % 7));
            if (form == TForm::Alpha) {
                alpha.ScanLine(y)[x] = PlaneValueOf(uint8_t((x * 50 + y * 30) % 256));
            }
        }
    }
    if (form == TForm::TransparentColour) {
        pixels.SetTransparent(true);
        // As the pixels hold it: 15- and 16-bit pixels cannot hold every colour.
        TBitmap one(pixels);
        one.SetSize(1, 1);
        one.SetPixel(0, 0, TestColour(kTransparentIndex));
        pixels.SetTransparentColor(one.Pixel(0, 0));
    }
    return TPicture(std::move(pixels), std::move(alpha));
}

// Same size, pixel format, palette, form of transparency, raw pixels and alpha.
inline void ExpectSamePicture(const TPicture& actual, const TPicture& expected, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    ASSERT_EQ(actual.PixelFormat(), expected.PixelFormat());
    EXPECT_EQ(actual.Pixels().Palette(), expected.Pixels().Palette());
    ASSERT_EQ(actual.HasAlpha(), expected.HasAlpha());
    EXPECT_EQ(actual.TransparentColor(), expected.TransparentColor());
    const int bits = actual.Pixels().BitCount();
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            ASSERT_EQ(GetRawPixel(actual.Pixels().ScanLine(y), bits, x),
                      GetRawPixel(expected.Pixels().ScanLine(y), bits, x))
                << "pixel " << x << "," << y;
            if (actual.HasAlpha()) {
                ASSERT_EQ(actual.Alpha().ScanLine(y)[x], expected.Alpha().ScanLine(y)[x])
                    << "alpha " << x << "," << y;
            }
        }
    }
}

}  // namespace picture_test
