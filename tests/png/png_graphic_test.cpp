/*
 * Tests the PNG graphic object TVAROVE, its base container TGLDGraphicFileObject, the clipboard
 * bitmap format and the picture-format registry. Most tests build a picture with the pattern
 * helpers, save it through an object into a TMemoryStream, and check the bytes in one of two ways:
 * libpng decodes them on its own into 8-bit RGBA as a reference, or a second object loads them
 * back and its pixels are compared. Pictures can be lent to an object with SetImage, and then
 * loading, saving, drawing and size go to the lent picture instead of the internal bitmap. Several
 * tests depend on that switch and on how Assign and component reads reset it. File-based tests
 * read images from the pngsuite folder under the test data directory.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Exception.h"
#include "Gldgfileobject.h"
#include "LibpngRgba.h"
#include "MemoryStream.h"
#include "PictureRegistry.h"
#include "Varove.h"

namespace {

// The TESSARD_TEST_DATA_DIR macro must be defined at compile time. Every LoadFromFile and
// DecodeFileWithLibpng call in this file builds its path on this prefix.
const std::string kSuiteDir = std::string(TESSARD_TEST_DATA_DIR) + "/pngsuite/";

// A PNG as libpng sees it, every pixel expanded to 8-bit red, green, blue, alpha.
using TReference = TLibpngRgba;

// libpng is given the stream's whole buffer, from Memory() for Size() bytes, so the stream's
// current position does not matter here.
TReference DecodeWithLibpng(TMemoryStream& stream) {
    return ReadRgbaWithLibpng(stream.Memory(), size_t(stream.Size()));
}

TReference DecodeFileWithLibpng(const std::string& path) { return ReadRgbaWithLibpng(path); }

// Rewinding after the save lets a later LoadFromStream on the returned stream start at the PNG
// signature instead of at the end of the data.
TMemoryStream SaveToMemory(const TGraphic& graphic) {
    TMemoryStream stream;
    graphic.SaveToStream(stream);
    stream.SetPosition(0);
    return stream;
}

// A picture whose colours vary in both directions; palette formats use their own palette's colours.
TBitmap PatternBitmap(int width, int height, TPixelFormat format) {
    // Direct-colour formats get computed colours that wrap in uint8_t. For example, the red part
    // at x = 7, y = 0 is 7 * 37 = 259, which wraps to 3. Palette formats take only colours from
    // their own palette, so each pixel can be stored exactly as an index.
    TBitmap bitmap(width, height, format);
    const TPaletteEntries& palette = bitmap.Palette();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (palette.empty()) {
                bitmap.SetPixel(x, y,
                                RGBColor(uint8_t(x * 37 + y), uint8_t(y * 53 + 7), uint8_t((x ^ y) * 29)));
            } else {
                // The entry index walks through the palette by position. With a 2-entry palette, x
                // = 1, y = 0 gives (3 + 0) % 2 = 1.
                const TRGBQuad& entry = palette[size_t(x * 3 + y) % palette.size()];
                bitmap.SetPixel(x, y, RGBColor(entry.Red, entry.Green, entry.Blue));
            }
        }
    }
    return bitmap;
}

// Alpha bitmap (255 - alpha per pixel) of the given size.
TBitmap AlphaPattern(int width, int height) {
    // The 256-entry grey palette makes each stored index equal to its grey level. Alpha values are
    // then compared as the red part of the pixel colour.
    TBitmap alpha(width, height, pf8bit);
    TPaletteEntries grey(256);
    for (int i = 0; i < 256; ++i) grey[size_t(i)] = TRGBQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    alpha.SetPalette(grey);
    for (int y = 0; y < height; ++y) {
        // The value wraps in uint8_t. For example, x = 7, y = 2 gives 280 + 6 = 286, which becomes
        // 30.
        for (int x = 0; x < width; ++x) alpha.ScanLine(y)[x] = uint8_t(x * 40 + y * 3);
    }
    return alpha;
}

// An ASSERT inside this helper leaves the helper at the first differing pixel and reports its
// coordinates, so a broken picture gives one message instead of thousands.
void ExpectSamePixels(const TBitmap& expected, const TBitmap& actual) {
    ASSERT_EQ(expected.Width(), actual.Width());
    ASSERT_EQ(expected.Height(), actual.Height());
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            ASSERT_EQ(expected.Pixel(x, y), actual.Pixel(x, y)) << "at " << x << "," << y;
        }
    }
}

// The reference's colours (alpha ignored) match the bitmap's.
void ExpectPixelsMatchReference(const TBitmap& bitmap, const TReference& reference) {
    ASSERT_EQ(bitmap.Width(), reference.Width);
    ASSERT_EQ(bitmap.Height(), reference.Height);
    for (int y = 0; y < reference.Height; ++y) {
        for (int x = 0; x < reference.Width; ++x) {
            // The mask keeps only the low 24 bits of the libpng pixel. Test 349 reads the alpha
            // from the top byte (>> 24). The comparison also relies on TColor and the reference
            // packing their colour bytes in the same order.
            ASSERT_EQ(uint32_t(bitmap.Pixel(x, y)), reference.Pixel(x, y) & 0xFFFFFF)
                << "at " << x << "," << y;
        }
    }
}

TEST(VaroveTest, NewObjectIsEmptyWithTheDefaultSettings) {
    TVAROVE png;
    EXPECT_TRUE(png.Empty());
    EXPECT_EQ(png.Width(), 0);
    EXPECT_EQ(png.Height(), 0);
    // The default IDAT size of 32768 lies inside the range that SetIDATSize accepts in the next
    // test.
    EXPECT_EQ(png.IDATSize(), 32768);
    EXPECT_EQ(png.CompressLevel, gplDefault);
    EXPECT_EQ(png.FilterType, gpfNone);
    EXPECT_EQ(png.InterlaceType, gptNone);
    EXPECT_EQ(png.BGColor, clNone);
    EXPECT_EQ(png.TransColor(), clNone);
    EXPECT_FALSE(png.HasAlpha);
    EXPECT_FALSE(png.GrayScale);
    EXPECT_TRUE(png.CheckMacBinary);
    EXPECT_TRUE(png.UseSystemTime);
    EXPECT_EQ(png.UnitSpecifier, gpuAspect);
    EXPECT_EQ(png.GetTime().Year, SystemPNGTime().Year);
    EXPECT_EQ(png.GetChrm(), TPNGChromaticities{});
    EXPECT_EQ(png.GetGIFEXt(), TPNGGIFExtension{});
    EXPECT_EQ(png.GetImage(), png.Graphic());
    EXPECT_TRUE(png.GetAlphaBitmap()->Empty());
}

TEST(VaroveTest, SetIDATSizeAcceptsOnlyItsRangeAndKeepsTheValueOtherwise) {
    struct Case {
        int Size;
        bool Accepted;
    };
    // The cases sit just outside (255, 100001) and exactly on (256, 100000) the accepted bounds.
    // They also include zero, a negative value and an ordinary value.
    const Case cases[] = {{255, false}, {256, true},     {100000, true}, {100001, false},
                          {0, false},   {-32768, false}, {4096, true}};
    for (const Case& c : cases) {
        TVAROVE png;
        // Setting a known size first means a refused size can be detected by the value staying at
        // 1000.
        png.SetIDATSize(1000);
        if (c.Accepted) {
            png.SetIDATSize(c.Size);
            EXPECT_EQ(png.IDATSize(), c.Size);
        } else {
            try {
                png.SetIDATSize(c.Size);
                ADD_FAILURE() << "size " << c.Size << " accepted";
            } catch (const EVAROVE& error) {
                // The message text is compared exactly, including its two spaces, so any change to
                // its wording breaks this test.
                EXPECT_STREQ(error.what(), "PNG Param: Err IDAT Size(min:256  max:100000)");
            }
            EXPECT_EQ(png.IDATSize(), 1000) << "size " << c.Size;
        }
    }
}

TEST(VaroveTest, SetImageRedirectsSizeDrawingAndSavingUntilCleared) {
    TVAROVE png;
    TBitmap external = PatternBitmap(10, 7, pf24bit);
    // While an external picture is set, Width, Height, Draw and saving all use it instead of the
    // internal bitmap.
    png.SetImage(&external);
    EXPECT_EQ(png.GetImage(), &external);
    EXPECT_EQ(png.Width(), 10);
    EXPECT_EQ(png.Height(), 7);

    TBitmap canvas(10, 7, pf24bit);
    png.Draw(canvas, Rect(0, 0, 10, 7));
    ExpectSamePixels(external, canvas);

    TMemoryStream saved = SaveToMemory(png);
    ExpectPixelsMatchReference(external, DecodeWithLibpng(saved));

    TVAROVE loader;
    TBitmap target;
    // The loader also lends a picture. The decoded pixels must land in it and leave the internal
    // Graphic() empty.
    loader.SetImage(&target);
    loader.LoadFromStream(saved);
    ExpectSamePixels(external, target);
    EXPECT_TRUE(loader.Graphic()->Empty()) << "loading went into the external picture only";

    // Clearing the lent picture makes GetImage fall back to the internal bitmap. That bitmap was
    // never filled, so the object reports empty with width 0.
    png.SetImage(nullptr);
    EXPECT_EQ(png.GetImage(), png.Graphic());
    EXPECT_TRUE(png.Empty());
    EXPECT_EQ(png.Width(), 0);
}

TEST(VaroveTest, GreyFileSavedAgainThroughTheSameObjectStaysGrey) {
    // Each grey suite file is loaded and saved again through the same object. libpng must still
    // see a grey colour type, the same expanded RGBA bytes and the same interlace method.
    for (const char* name :
         {"basn0g01.png", "basn0g02.png", "basn0g04.png", "basn0g08.png", "basn0g16.png", "basi0g08.png"}) {
        SCOPED_TRACE(name);
        TVAROVE png;
        png.LoadFromFile(kSuiteDir + name);
        EXPECT_TRUE(png.GrayScale);
        TMemoryStream saved = SaveToMemory(png);
        const TReference resaved = DecodeWithLibpng(saved);
        EXPECT_EQ(resaved.ColorType, PNG_COLOR_TYPE_GRAY);
        const TReference original = DecodeFileWithLibpng(kSuiteDir + name);
        EXPECT_EQ(resaved.Rgba, original.Rgba);
        EXPECT_EQ(resaved.Interlace, original.Interlace) << "interlacing is kept as well";
    }
}

// FreeAlphaBitmap leaves HasAlpha set, but the writer emits an alpha channel only while the alpha
// bitmap holds data. Without it the saved colour type drops its alpha, and libpng reports every
// alpha byte as 255.
TEST(VaroveTest, AlphaIsSavedOnlyWhileTheAlphaBitmapHoldsIt) {
    struct Case {
        const char* Name;
        bool FreeAlpha;
        int ExpectedColorType;
    };
    const Case cases[] = {{"basn6a08.png", false, PNG_COLOR_TYPE_RGB_ALPHA},
                          {"basn6a08.png", true, PNG_COLOR_TYPE_RGB},
                          {"basn4a08.png", false, PNG_COLOR_TYPE_GRAY_ALPHA},
                          {"basn4a08.png", true, PNG_COLOR_TYPE_GRAY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + (c.FreeAlpha ? " freed" : " kept"));
        TVAROVE png;
        png.LoadFromFile(kSuiteDir + c.Name);
        ASSERT_TRUE(png.HasAlpha);
        if (c.FreeAlpha) png.FreeAlphaBitmap();
        EXPECT_TRUE(png.HasAlpha);
        TMemoryStream saved = SaveToMemory(png);
        const TReference resaved = DecodeWithLibpng(saved);
        EXPECT_EQ(resaved.ColorType, c.ExpectedColorType);
        const TReference original = DecodeFileWithLibpng(kSuiteDir + c.Name);
        ASSERT_EQ(resaved.Rgba.size(), original.Rgba.size());
        for (size_t i = 0; i < original.Rgba.size(); ++i) {
            // In libpng's RGBA output every fourth byte (index 3, 7, 11, …) is alpha. Only those
            // bytes change to 255 when the alpha bitmap was freed.
            const bool alphaByte = i % 4 == 3;
            const uint8_t expected = alphaByte && c.FreeAlpha ? 255 : original.Rgba[i];
            ASSERT_EQ(resaved.Rgba[i], expected) << "byte " << i;
        }
    }
}

TEST(VaroveTest, AlphaBitmapAssignToCopiesOnlyAFilledOwnAlphaBitmap) {
    TVAROVE png;
    TBitmap copy;
    // Before anything is loaded the alpha bitmap is empty, so nothing is copied and the call
    // returns false.
    EXPECT_FALSE(png.AlphaBitmapAssignTo(copy));
    png.LoadFromFile(kSuiteDir + "basn6a08.png");
    ASSERT_TRUE(png.AlphaBitmapAssignTo(copy));
    ExpectSamePixels(*png.GetAlphaBitmap(), copy);
    const TReference reference = DecodeFileWithLibpng(kSuiteDir + "basn6a08.png");
    // The alpha bitmap stores 255 minus alpha. Its red part, subtracted from 255, must therefore
    // equal libpng's alpha byte in the top 8 bits of the reference pixel.
    EXPECT_EQ(255 - GetRValue(copy.Pixel(5, 9)), int(reference.Pixel(5, 9) >> 24));
}

TEST(VaroveTest, SetTransColorChangesOnlyANonEmptyPicture) {
    struct Case {
        bool EmptyPicture;
        TColor Color;
        bool ExpectTransparent;
        TColor ExpectedPictureColor;
    };
    const TColor kOld = RGBColor(1, 2, 3);
    const TColor kNew = RGBColor(0x12, 0x56, 0x9A);
    // There are three cases. A filled picture given clNone turns transparency off and keeps its
    // old colour. A filled picture given a new colour takes it and turns transparency on. An empty
    // picture is left as it was. The object itself reports the requested colour in every case.
    const Case cases[] = {
        {false, clNone, false, kOld}, {false, kNew, true, kNew}, {true, clNone, true, kOld}};
    for (const Case& c : cases) {
        TVAROVE png;
        TBitmap picture = c.EmptyPicture ? TBitmap() : PatternBitmap(4, 4, pf24bit);
        picture.SetTransparent(true);
        picture.SetTransparentColor(kOld);
        png.SetImage(&picture);
        png.SetTransColor(c.Color);
        EXPECT_EQ(png.TransColor(), c.Color);
        EXPECT_EQ(picture.Transparent(), c.ExpectTransparent);
        EXPECT_EQ(picture.TransparentColor(), c.ExpectedPictureColor);
    }
}

TEST(VaroveTest, TransparentPictureWritesItsColourAndLoadsBackTransparent) {
    TBitmap picture = PatternBitmap(6, 5, pf24bit);
    // The transparent colour is taken from a pixel the picture actually contains.
    const TColor key = picture.Pixel(2, 3);
    TVAROVE png;
    png.SetImage(&picture);
    png.SetTransColor(key);
    picture.SetTransparent(true);
    TMemoryStream saved = SaveToMemory(png);

    TVAROVE loader;
    loader.LoadFromStream(saved);
    EXPECT_EQ(loader.TransColor(), key);
    EXPECT_TRUE(loader.GetImage()->Transparent());
    // After loading, the transparent colour and transparency flag are visible both on the loaded
    // picture and on the TVAROVE object.
    EXPECT_TRUE(loader.Transparent()) << "the object takes over the picture's transparency";
}

// Every setting the writer stores comes back through loading, and a load and save through one
// object keeps them.
TEST(VaroveTest, SettingsSurviveSavingAndLoadingThroughOneObject) {
    TBitmap picture = PatternBitmap(13, 9, pf24bit);
    TBitmap alpha = AlphaPattern(13, 9);
    TVAROVE writer;
    writer.SetImage(&picture);
    writer.SetABmp(&alpha);
    // HasAlpha must be set along with SetABmp for the alpha bitmap to be written. This picture has
    // 13 x 9 pixels, matching the alpha pattern.
    writer.HasAlpha = true;
    writer.Comment = "first line";
    writer.BGColor = RGBColor(10, 20, 30);
    writer.Gamma = 0.5;
    writer.UnitSpecifier = gpuMeter;
    writer.PixelsPerUnitX = 2835;
    writer.PixelsPerUnitY = 1417;
    writer.InterlaceType = gptAdam7;
    writer.FilterType = gpfJust;
    writer.UseSystemTime = false;
    // Second 60 is allowed in the PNG time record, so the value must come back unchanged.
    writer.SetTime(PNGTime(2021, 2, 28, 23, 59, 60));
    writer.SetChrm(TPNGChromaticities{31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000});
    writer.SetGIFExt(TPNGGIFExtension{2, 1, {0x01, 0x2C}});
    TMemoryStream first = SaveToMemory(writer);

    TVAROVE png;
    png.LoadFromStream(first);
    EXPECT_TRUE(png.HasAlpha);
    // Loading appends a CRLF to the comment text.
    EXPECT_EQ(png.Comment, "first line\r\n");
    EXPECT_EQ(png.BGColor, RGBColor(10, 20, 30));
    EXPECT_DOUBLE_EQ(png.Gamma, 0.5);
    EXPECT_EQ(png.UnitSpecifier, gpuMeter);
    EXPECT_EQ(png.PixelsPerUnitX, 2835);
    EXPECT_EQ(png.PixelsPerUnitY, 1417);
    EXPECT_EQ(png.InterlaceType, gptAdam7);
    // The alpha is kept in the separate alpha bitmap, so the loaded picture itself still reports
    // 24 bits per pixel.
    EXPECT_EQ(png.BitCount(), 24);
    EXPECT_EQ(png.GetTime(), PNGTime(2021, 2, 28, 23, 59, 60));
    EXPECT_EQ(png.GetChrm(), writer.GetChrm());
    EXPECT_EQ(png.GetGIFEXt(), writer.GetGIFEXt());
    ExpectSamePixels(picture, *png.GetImage());
    ExpectSamePixels(alpha, *png.GetAlphaBitmap());

    // With UseSystemTime cleared, the second save writes the loaded time. The third object's
    // GetTime is checked against that time.
    png.UseSystemTime = false;
    TMemoryStream second = SaveToMemory(png);
    const TReference reference = DecodeWithLibpng(second);
    EXPECT_EQ(reference.ColorType, PNG_COLOR_TYPE_RGB_ALPHA);
    // The interlace setting read from the first file stays in the object and is written again by
    // the second save.
    EXPECT_EQ(reference.Interlace, PNG_INTERLACE_ADAM7);
    TVAROVE again;
    again.LoadFromStream(second);
    EXPECT_EQ(again.BGColor, png.BGColor);
    EXPECT_DOUBLE_EQ(again.Gamma, png.Gamma);
    EXPECT_EQ(again.PixelsPerUnitX, png.PixelsPerUnitX);
    EXPECT_EQ(again.GetTime(), png.GetTime());
    EXPECT_EQ(again.GetChrm(), png.GetChrm());
    ExpectSamePixels(alpha, *again.GetAlphaBitmap());
}

TEST(VaroveTest, FailedLoadPassesTheReaderErrorOnAndKeepsTheSettings) {
    TVAROVE png;
    png.Comment = "kept";
    png.BGColor = RGBColor(1, 1, 1);
    TMemoryStream notPng;
    const std::string text = "GIF89a, not a PNG file";
    // The stream holds plain text with no PNG signature, so the reader throws before any setting
    // could be replaced.
    notPng.WriteBuffer(text.data(), int64_t(text.size()));
    notPng.SetPosition(0);
    try {
        png.LoadFromStream(notPng);
        FAIL() << "no error";
    } catch (const EVAROVE& error) {
        EXPECT_STREQ(error.what(), "PNG LoadStream: Not PNG Format");
    }
    // Both settings set before the failed load keep their values.
    EXPECT_EQ(png.Comment, "kept");
    EXPECT_EQ(png.BGColor, RGBColor(1, 1, 1));
}

TEST(VaroveTest, LoadAndSaveReportProgressThroughTheObject) {
    // Progress must reach the handler both when the internal bitmap is used and when a picture is
    // lent with SetImage.
    for (const bool external : {false, true}) {
        SCOPED_TRACE(external ? "external picture" : "internal bitmap");
        TVAROVE png;
        TBitmap picture;
        if (external) png.SetImage(&picture);
        std::vector<int> percents;
        std::vector<TProgressStage> stages;
        png.OnProgress = [&](TGraphic&, TProgressStage stage, int percent, bool, const TRect&,
                             const std::string&) {
            stages.push_back(stage);
            percents.push_back(percent);
        };
        png.LoadFromFile(kSuiteDir + "basn2c08.png");
        TMemoryStream saved;
        png.SaveToStream(saved);
        // One load plus one save produce at least a start and an end report each, so fewer than
        // four entries means a stage was lost.
        ASSERT_GE(stages.size(), 4u);
        EXPECT_EQ(stages.front(), TProgressStage::psStarting);
        EXPECT_EQ(stages.back(), TProgressStage::psEnding);
        EXPECT_EQ(std::count(stages.begin(), stages.end(), TProgressStage::psStarting), 2)
            << "one load, one save";
        EXPECT_EQ(percents.back(), 100);
        if (external) {
            // During the load the object lends its handler to the external picture. Afterwards the
            // picture's OnProgress must be empty again.
            EXPECT_FALSE(picture.OnProgress) << "the lent event is taken back";
        }
    }
}

TEST(VaroveTest, AssignFromAnotherObjectCopiesPictureAlphaAndSettings) {
    TVAROVE source;
    source.LoadFromFile(kSuiteDir + "basn6a08.png");
    source.Comment = "copied";
    source.FilterType = gpfPaeth;
    source.SetIDATSize(512);
    source.SetTransColor(RGBColor(4, 5, 6));

    TVAROVE png;
    TBitmap external = PatternBitmap(2, 2, pf24bit);
    png.SetImage(&external);
    // Assigning from another TVAROVE drops the lent picture. It copies the image, the alpha
    // bitmap, comment, filter type, IDAT size and transparent colour into the object's own bitmap.
    png.Assign(source);
    EXPECT_EQ(png.GetImage(), png.Graphic()) << "the external picture is dropped";
    ExpectSamePixels(*source.GetImage(), *png.GetImage());
    ExpectSamePixels(*source.GetAlphaBitmap(), *png.GetAlphaBitmap());
    EXPECT_EQ(png.Comment, "copied");
    EXPECT_EQ(png.FilterType, gpfPaeth);
    EXPECT_EQ(png.IDATSize(), 512);
    EXPECT_EQ(png.TransColor(), RGBColor(4, 5, 6));
    // The former external picture keeps its 2 x 2 size because the assignment wrote into the
    // internal bitmap.
    EXPECT_EQ(external.Width(), 2) << "the former external picture is left alone";

    TBitmap plain = PatternBitmap(3, 5, pf8bit);
    // Assigning a plain bitmap copies its pixels into the image, here from an 8-bit palette
    // picture.
    png.Assign(plain);
    ExpectSamePixels(plain, *png.GetImage());
}

TEST(VaroveTest, SetWidthAndHeightResizePictureAndAlphaBitmap) {
    TVAROVE png;
    png.LoadFromFile(kSuiteDir + "basn6a08.png");
    // Resizing also changes the alpha bitmap, so both stay the same size.
    png.SetWidth(20);
    png.SetHeight(12);
    EXPECT_EQ(png.Width(), 20);
    EXPECT_EQ(png.Height(), 12);
    EXPECT_EQ(png.GetAlphaBitmap()->Width(), 20);
    EXPECT_EQ(png.GetAlphaBitmap()->Height(), 12);

    TVAROVE empty;
    empty.SetWidth(20);
    // SetWidth on an object with no picture leaves it empty instead of creating a 20-pixel bitmap.
    EXPECT_TRUE(empty.Empty()) << "an empty picture keeps its size";
}

TEST(GraphicFileObjectTest, HeldBitmapNotifiesThroughTheObjectUntilReleased) {
    TGLDGraphicFileObject object;
    int changes = 0;
    int progress = 0;
    object.OnChange = [&](TGraphic& sender) {
        EXPECT_EQ(&sender, &object);
        ++changes;
    };
    object.OnProgress = [&](TGraphic&, TProgressStage, int, bool, const TRect&, const std::string&) {
        ++progress;
    };
    // Handing over the bitmap already counts as one change.
    object.SetGraphic(std::make_unique<TBitmap>(4, 4, pf24bit));
    EXPECT_EQ(changes, 1);
    // Changes and progress made directly on the held bitmap are passed on through the object. The
    // object is the sender, not the bitmap.
    object.Graphic()->SetPixel(1, 1, clBlack);
    EXPECT_EQ(changes, 2);
    object.Graphic()->Progress(TProgressStage::psRunning, 50, false, TRect{}, "");
    EXPECT_EQ(progress, 1);

    // After release the bitmap no longer reports to the object. The counters stay at 2 and 1 even
    // though the released bitmap is edited and reports progress.
    std::unique_ptr<TBitmap> released = object.ReleaseGraphic();
    EXPECT_EQ(object.Graphic(), nullptr);
    EXPECT_TRUE(object.Empty());
    released->SetPixel(2, 2, clBlack);
    released->Progress(TProgressStage::psRunning, 60, false, TRect{}, "");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(progress, 1);
}

TEST(GraphicFileObjectTest, ComponentStreamRoundTripKeepsThePixels) {
    // One direct-colour and two palette formats are each written as component data and read into a
    // fresh object.
    for (const TPixelFormat format : {pf24bit, pf8bit, pf1bit}) {
        SCOPED_TRACE(int(format));
        TGLDGraphicFileObject object;
        object.SetGraphic(std::make_unique<TBitmap>(PatternBitmap(11, 6, format)));
        TMemoryStream component;
        object.WriteComponentData(component);
        component.SetPosition(0);

        TGLDGraphicFileObject restored;
        int changes = 0;
        restored.OnChange = [&](TGraphic&) { ++changes; };
        restored.ReadComponentData(component);
        ASSERT_NE(restored.Graphic(), nullptr);
        ExpectSamePixels(*object.Graphic(), *restored.Graphic());
        EXPECT_GE(changes, 1);
        // Reading must consume exactly the block that was written, so the position ends at the
        // stream's size.
        EXPECT_EQ(component.Position(), component.Size());
    }
}

TEST(GraphicFileObjectTest, EmptyObjectWritesNoData) {
    TGLDGraphicFileObject withoutBitmap;
    TGLDGraphicFileObject withEmptyBitmap;
    withEmptyBitmap.SetGraphic(std::make_unique<TBitmap>());
    TVAROVE emptyPng;
    // There are three kinds of empty object: one with no bitmap, one holding an empty bitmap, and
    // an empty TVAROVE. None of them writes any data, and reading its component block back gives
    // an empty object.
    const TGLDGraphicFileObject* objects[] = {&withoutBitmap, &withEmptyBitmap, &emptyPng};
    for (const TGLDGraphicFileObject* object : objects) {
        TMemoryStream data;
        object->WriteData(data);
        EXPECT_EQ(data.Size(), 0);
        TMemoryStream component;
        object->WriteComponentData(component);
        component.SetPosition(0);
        TGLDGraphicFileObject restored;
        restored.ReadComponentData(component);
        EXPECT_TRUE(restored.Empty());
    }
}

TEST(GraphicFileObjectTest, VaroveComponentDataKeepsAlphaAndPictureSettings) {
    TVAROVE png;
    png.LoadFromFile(kSuiteDir + "basn6a08.png");
    png.Comment = "component";
    png.Gamma = 1.0;
    TBitmap external = PatternBitmap(2, 2, pf24bit);
    TMemoryStream component;
    png.WriteComponentData(component);
    component.SetPosition(0);

    TVAROVE restored;
    // A lent picture on the reader is ignored. Component data always fills the internal bitmap,
    // along with the alpha bitmap and the settings stored in the PNG.
    restored.SetImage(&external);
    restored.ReadComponentData(component);
    EXPECT_EQ(restored.GetImage(), restored.Graphic()) << "component data always goes to the internal bitmap";
    ExpectSamePixels(*png.GetImage(), *restored.GetImage());
    EXPECT_TRUE(restored.HasAlpha);
    ExpectSamePixels(*png.GetAlphaBitmap(), *restored.GetAlphaBitmap());
    // The restored comment gains the same trailing CRLF as a file load does.
    EXPECT_EQ(restored.Comment, "component\r\n");
    EXPECT_DOUBLE_EQ(restored.Gamma, 1.0);
}

TEST(GraphicFileObjectTest, FailedReadKeepsTheHeldBitmap) {
    TGLDGraphicFileObject object;
    object.SetGraphic(std::make_unique<TBitmap>(PatternBitmap(3, 3, pf24bit)));
    const TBitmap* held = object.Graphic();
    const std::string garbage = "not a picture at all";
    // Both read paths fail on text that is not a picture. Neither may replace or resize the bitmap
    // the object already holds.
    for (const bool asPng : {true, false}) {
        TMemoryStream stream;
        stream.WriteBuffer(garbage.data(), int64_t(garbage.size()));
        stream.SetPosition(0);
        EXPECT_THROW(asPng ? object.ReadData(stream) : object.LoadFromStream(stream), Exception);
        EXPECT_EQ(object.Graphic(), held);
        EXPECT_EQ(object.Width(), 3);
    }
}

TEST(GraphicFileObjectTest, ComponentBlockRunningPastTheStreamIsRefused) {
    TMemoryStream component;
    // The block's declared size is larger than the eight bytes the stream holds. The read must
    // throw EStreamError and leave the object without a bitmap.
    const uint8_t header[] = {0xFF, 0xFF, 0xFF, 0x7F, 0x89, 'P', 'N', 'G'};
    component.WriteBuffer(header, sizeof header);
    component.SetPosition(0);
    TGLDGraphicFileObject object;
    EXPECT_THROW(object.ReadComponentData(component), EStreamError);
    EXPECT_EQ(object.Graphic(), nullptr);
}

TEST(GraphicFileObjectTest, BmpStreamAndAssignWorkOnTheHeldBitmap) {
    TGLDGraphicFileObject object;
    // A 4-bit palette picture checks that Assign, the stream round trip and AssignTo all keep the
    // palette indices and colours.
    TBitmap picture = PatternBitmap(5, 4, pf4bit);
    object.SetGraphic(std::make_unique<TBitmap>());
    object.Assign(picture);
    ExpectSamePixels(picture, *object.Graphic());

    TMemoryStream bmp = SaveToMemory(object);
    // Without a PNG writer the object saves its held bitmap as a BMP file, whose header starts
    // with the letter B.
    EXPECT_EQ(bmp.Memory()[0], 'B');
    TGLDGraphicFileObject loaded;
    loaded.LoadFromStream(bmp);
    ExpectSamePixels(picture, *loaded.Graphic());
    EXPECT_EQ(loaded.GetPalette(), picture.Palette());

    TBitmap copy;
    // AssignTo copies the held bitmap out into a separate bitmap.
    loaded.AssignTo(copy);
    ExpectSamePixels(picture, copy);
}

TEST(ClipboardTest, DeviceIndependentBitmapRoundTripForEveryPixelFormat) {
    // Every pixel format must come back from the clipboard form with the same format and pixels,
    // not converted to a common one.
    for (const TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(int(format));
        TBitmap picture = PatternBitmap(7, 3, format);
        TVAROVE source;
        source.SetImage(&picture);
        const std::vector<uint8_t> dib = source.SaveToClipboardFormat();
        ASSERT_GE(dib.size(), 40u);
        // The clipboard data begins with the 40-byte bitmap info header, whose size field is
        // stored little-endian, so the first byte is 40.
        EXPECT_EQ(dib[0], 40) << "starts with the info header, no file header";

        TVAROVE target;
        TBitmap external;
        target.SetImage(&external);
        // As with component data, clipboard data replaces the lent picture with the internal
        // bitmap.
        target.LoadFromClipboardFormat(dib);
        EXPECT_EQ(target.GetImage(), target.Graphic());
        EXPECT_EQ(target.GetImage()->PixelFormat(), format);
        ExpectSamePixels(picture, *target.GetImage());
    }
}

TEST(ClipboardTest, MalformedDeviceIndependentBitmapIsRefused) {
    TVAROVE source;
    TBitmap picture = PatternBitmap(4, 4, pf8bit);
    source.SetImage(&picture);
    const std::vector<uint8_t> valid = source.SaveToClipboardFormat();
    struct Case {
        const char* Cause;
        std::vector<uint8_t> Bytes;
    };
    std::vector<uint8_t> hugeColorCount = valid;
    // Bytes 32 to 35 of the 40-byte info header are the used-colour count. Setting them all to
    // 0xFF gives a count far larger than the data.
    hugeColorCount[32] = 0xFF;
    hugeColorCount[33] = 0xFF;
    hugeColorCount[34] = 0xFF;
    hugeColorCount[35] = 0xFF;
    std::vector<uint8_t> headerSizeTooLarge = valid;
    // Byte 2 of the little-endian header size gets 0x10, so the size becomes 40 + 1048576 =
    // 1048616 bytes, far past the end of the data.
    headerSizeTooLarge[2] = 0x10;
    const Case cases[] = {
        {"empty", {}},
        {"shorter than its header", std::vector<uint8_t>(valid.begin(), valid.begin() + 20)},
        {"colour table past the data", std::vector<uint8_t>(valid.begin(), valid.begin() + 300)},
        {"huge colour count", hugeColorCount},
        {"header size past the data", headerSizeTooLarge},
        {"header size 3", {3, 0, 0, 0, 1, 0, 0, 0}},
        {"pixel rows cut short", std::vector<uint8_t>(valid.begin(), valid.end() - 10)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cause);
        TVAROVE target;
        // Every malformed input must raise EInvalidGraphic rather than read past the buffer or
        // return a partial picture.
        EXPECT_THROW(target.LoadFromClipboardFormat(c.Bytes), EInvalidGraphic);
    }
}

TEST(PictureRegistryTest, PngIsRegisteredOnceAndCreatesAVarove) {
    const auto countPng = [] {
        // Formats are counted by their uppercase extension, with no dot.
        const auto& formats = PictureFileFormats().Formats();
        return std::count_if(formats.begin(), formats.end(),
                             [](const TPictureFileFormat& format) { return format.Extension == "PNG"; });
    };
    ASSERT_EQ(countPng(), 1);
    const TPictureFileFormat* format = PictureFileFormats().Find(".png");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Description, "PNG Format");
    // Lookup ignores case and accepts the extension with or without a leading dot.
    for (const char* extension : {".png", "PNG", ".Png"}) {
        std::unique_ptr<TGraphic> graphic = PictureFileFormats().CreateGraphic(extension);
        EXPECT_NE(dynamic_cast<TVAROVE*>(graphic.get()), nullptr) << extension;
    }
    EXPECT_EQ(PictureFileFormats().CreateGraphic(".bmp"), nullptr);
    // A prefix of a registered extension does not match it.
    EXPECT_EQ(PictureFileFormats().Find(".pn"), nullptr);

    {
        // A second registration inside this scope adds no duplicate. When it is destroyed it does
        // not remove the entry the program registered.
        TVAROVEFormatRegistration again;
        EXPECT_EQ(countPng(), 1);
    }
    EXPECT_EQ(countPng(), 1) << "the program's registration still holds";
}

}  // namespace
