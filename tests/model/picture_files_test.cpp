// Pictures written to BMP and PNG files and read back, with every form of transparency; the PNG
// files are also read by libpng, independently of our codec.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Exception.h"
#include "FileStream.h"
#include "LibpngRgba.h"
#include "MemoryStream.h"
#include "PictureFiles.h"
#include "PictureTestSupport.h"
#include "VarovestreamWriter.h"

using namespace picture_test;
namespace fs = std::filesystem;

namespace {

// Every round-trip test below pairs each of these six pixel formats with each of the three forms,
// so one test writes and reads 18 pictures.
constexpr TPixelFormat kFormats[] = {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit};
constexpr TForm kForms[] = {TForm::Opaque, TForm::Alpha, TForm::TransparentColour};

// Gives each test an empty folder of its own under gtest's temporary directory; the process id and
// the test name in the folder name keep concurrent runs and different tests apart.
class PictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) /
                  ("tessard_picture_files_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first means files left by an interrupted run with the same process id and test
        // name cannot be read back in place of newly written ones.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    // Removing the folder after every test keeps written pictures from piling up in the shared
    // temporary directory.
    void TearDown() override { fs::remove_all(folder_); }

    // The loops reuse one file name, so each pass overwrites the file the pass before it wrote.
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// What the picture shows in every pixel, as 8-bit RGBA.
void ExpectLibpngSees(const std::string& path, const TPicture& picture) {
    // Decodes with libpng into 8 bits per channel and compares each pixel's colour and opacity
    // with SeenAt, which is how the picture itself reports that pixel; the first mismatch ends the
    // helper and names its coordinates.
    const TLibpngRgba decoded = ReadRgbaWithLibpng(path);
    ASSERT_TRUE(decoded) << "libpng refuses " << path;
    ASSERT_EQ(decoded.Width, picture.Width());
    ASSERT_EQ(decoded.Height, picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint8_t* p = decoded.At(x, y);
            const TSeen seen{RGBColor(p[0], p[1], p[2]), p[3]};
            ASSERT_EQ(seen, SeenAt(picture, x, y)) << x << "," << y;
        }
    }
}

// Reads the PNG colour type byte: 8 signature bytes, the IHDR length and type (4 each), width and
// height (4 each) and bit depth (1) put it at offset 25, since PNG requires IHDR to come first. 3
// means indexed and 6 RGBA. A file shorter than 26 bytes leaves the buffer zeroed and gives 0.
uint8_t PngColourType(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char header[26] = {};
    file.read(header, sizeof header);
    return uint8_t(header[25]);
}

// Compares what each pixel shows, not the pixel format or palette, so a reader may return another
// format and still pass.
void ExpectSameSeen(const TPicture& actual, const TPicture& expected) {
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            ASSERT_EQ(SeenAt(actual, x, y), SeenAt(expected, x, y)) << x << "," << y;
        }
    }
}

TEST_F(PictureFilesTest, PngKeepsEveryPixelsColourAndAlphaInItsOwnForm) {
    for (const TPixelFormat format : kFormats) {
        for (const TForm form : kForms) {
            // All passes share one file name, so the trace is what tells which format and form
            // failed.
            SCOPED_TRACE("format " + std::to_string(format) + ", " + FormName(form));
            const TPicture picture = TestPicture(format, form, 13, 6);
            const std::string path = Path("picture.png");
            WritePngPicture(picture, path);
            // The file is checked twice: libpng shows the bytes themselves are right, and the
            // codec's own reader then has to give the same picture back.
            ExpectLibpngSees(path, picture);
            const TPicture read = ReadPngPicture(path);
            ExpectSameSeen(read, picture);
            // A transparent colour comes back as one; an alpha plane only with transparency.
            EXPECT_EQ(read.TransparentColor() != clNone, form == TForm::TransparentColour);
            EXPECT_EQ(read.HasAlpha(), form == TForm::Alpha);
        }
    }
}

// A palette picture whose alpha depends only on the colour is expected to be written indexed
// (colour type 3); once one pixel breaks that, the file must be RGBA (type 6).
TEST_F(PictureFilesTest, APaletteWithOneAlphaPerColourStaysAPalette) {
    TPicture picture = TestPicture(pf8bit, TForm::Opaque, 9, 5);
    // Colour 2 half transparent wherever it is, colour 5 fully.
    TBitmap alpha = NewAlphaPlane(9, 5, kAlphaOpaque);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 9; ++x) {
            const TColor colour = picture.Pixels().Pixel(x, y);
            // Plane values count transparency, not opacity (a later test turns 100 into an opacity
            // of 155), so 0 keeps every other colour opaque and 128 leaves colour 2 about half
            // visible.
            alpha.ScanLine(y)[x] = colour == TestColour(2)   ? 128
                                   : colour == TestColour(5) ? kAlphaTransparent
                                                             : 0;
        }
    }
    // The picture is built again from its pixels and the edited plane, and again after the next
    // edit, so each write sees the current alpha.
    picture = TPicture(picture.Pixels(), alpha);
    const std::string uniform = Path("uniform.png");
    WritePngPicture(picture, uniform);
    EXPECT_EQ(PngColourType(uniform), 3);
    ExpectLibpngSees(uniform, picture);

    // Pixel (8, 4), the last one of the 9 by 5 picture, gets an alpha of 77 of its own, which the
    // test expects to end the one-alpha-per-colour layout.
    alpha.ScanLine(4)[8] = 77;
    picture = TPicture(picture.Pixels(), alpha);
    const std::string mixed = Path("mixed.png");
    WritePngPicture(picture, mixed);
    EXPECT_EQ(PngColourType(mixed), 6);
    ExpectLibpngSees(mixed, picture);
}

// A file with an alpha channel that is opaque everywhere reads back without an alpha plane, just
// as a picture built with an all-opaque plane has none.
TEST_F(PictureFilesTest, AnOpaqueRgbaFileGivesNoAlphaPlane) {
    TBitmap pixels = TestPicture(pf24bit, TForm::Opaque, 5, 4).Pixels();
    const TBitmap opaque = NewAlphaPlane(5, 4, kAlphaOpaque);
    // The writer itself is handed the plane: the file has an alpha channel, all of it opaque.
    TVAROVEWriteStream writer;
    // The writer holds only the plane's address, so opaque has to live until SaveToStream returns.
    writer.AlphaBitmap = &opaque;
    const std::string path = Path("opaque_rgba.png");
    {
        // The inner block ends the file stream's life before the file is opened again to be
        // checked.
        TFileStream file(path, TFileMode::fmCreate);
        writer.SaveToStream(pixels, file);
    }
    // The colour type shows the channel is really in the file, so the absent plane on reading
    // comes from the reader, not the writer.
    ASSERT_EQ(PngColourType(path), 6);
    EXPECT_FALSE(ReadPngPicture(path).HasAlpha());
}

// Here both transparent forms come back as an alpha plane; only opaque pictures are expected to
// keep their own pixel format and palette.
TEST_F(PictureFilesTest, BmpKeepsAlphaAndGivesATransparentColourAsAlpha) {
    for (const TPixelFormat format : kFormats) {
        for (const TForm form : kForms) {
            SCOPED_TRACE("format " + std::to_string(format) + ", " + FormName(form));
            const TPicture picture = TestPicture(format, form, 13, 6);
            const std::string path = Path("picture.bmp");
            WriteBmpPicture(picture, path);
            const TPicture read = ReadBmpPicture(path);
            ExpectSameSeen(read, picture);
            EXPECT_EQ(read.HasAlpha(), form != TForm::Opaque);
            if (form == TForm::Opaque) {
                // Opaque pictures are written as before, in their own pixel format.
                EXPECT_EQ(read.PixelFormat(), format);
                EXPECT_EQ(read.Pixels().Palette(), picture.Pixels().Palette());
            }
        }
    }
}

// Pictures that travel in memory (the clipboard) are the files' bytes, or with the best filter for
// each row other bytes of the same picture.
// The bytes of a written file or stream without its PNG tIME chunks: two writes a second apart
// differ only there. Other streams stay as they are.
std::vector<uint8_t> BytesWithoutTime(TMemoryStream& written) {
    // Walks the PNG's chunks, each a 4-byte big-endian data length, a 4-byte type, the data and a
    // 4-byte CRC, hence 12 + length bytes; IEND, with no data, takes 12. Every chunk except tIME
    // is copied after the 8-byte signature.
    const uint8_t* data = written.Memory();
    const int64_t size = written.Size();
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Anything not starting with the signature, such as a BMP, is returned whole.
    if (size < 8 || std::memcmp(data, kPngSignature, 8) != 0) {
        return {data, data + size};
    }
    std::vector<uint8_t> kept(data, data + 8);
    for (int64_t at = 8; at < size;) {
        const int64_t length =
            int64_t(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
        // Clamping to size keeps a chunk whose length runs past the data from being copied beyond
        // the end; its truncated rest is kept and the loop then stops.
        const int64_t end = std::min(size, at + 12 + length);
        if (std::memcmp(data + at + 4, "tIME", 4) != 0) {
            kept.insert(kept.end(), data + at, data + end);
        }
        at = end;
    }
    return kept;
}

// A file write and a stream write must give the same bytes apart from tIME, except for the
// filtered PNG, whose rows may be filtered differently; every stream must read back as the
// picture, and 13 bytes of text must be refused.
TEST_F(PictureFilesTest, StreamsHoldTheFilesBytesAndReadBackTheSamePicture) {
    struct Codec {
        const char* Name;
        const char* Ext;
        void (*WriteFile)(const TPicture&, const std::string&);
        std::function<void(const TPicture&, TStream&)> WriteStream;
        TPicture (*ReadStream)(TStream&);
        // FileBytes says whether the stream's bytes must equal the file's; only the filtered PNG
        // entry turns it off.
        bool FileBytes;
    };
    const Codec codecs[] = {
        {"png", "png", WritePngPicture, [](const TPicture& p, TStream& s) { WritePngPicture(p, s); },
         ReadPngPicture, true},
        {"png filtered", "png", WritePngPicture,
         [](const TPicture& p, TStream& s) { WritePngPicture(p, s, gpfJust); }, ReadPngPicture, false},
        {"bmp", "bmp", WriteBmpPicture, [](const TPicture& p, TStream& s) { WriteBmpPicture(p, s); },
         [](TStream& s) { return ReadBmpPicture(s); }, true},
    };
    for (const Codec& codec : codecs) {
        // One palette and one direct format with two forms give four pictures per codec, twelve in
        // all.
        for (const TPixelFormat format : {pf4bit, pf24bit}) {
            for (const TForm form : {TForm::Opaque, TForm::Alpha}) {
                SCOPED_TRACE(std::string(codec.Name) + " format " + std::to_string(format) + ", " +
                             FormName(form));
                const TPicture picture = TestPicture(format, form, 11, 3);
                const std::string path = Path(std::string("picture.") + codec.Ext);
                codec.WriteFile(picture, path);
                TMemoryStream stream;
                codec.WriteStream(picture, stream);
                TMemoryStream file;
                file.LoadFromFile(path);
                // Both sides lose their tIME chunks first, because the two writes may fall in
                // different seconds.
                if (codec.FileBytes) {
                    EXPECT_EQ(BytesWithoutTime(stream), BytesWithoutTime(file));
                }
                // Writing left the position at the end of the stream, so it is rewound before
                // reading.
                stream.SetPosition(0);
                ExpectSameSeen(codec.ReadStream(stream), picture);
            }
        }
        TMemoryStream garbage;
        garbage.Write("not a picture", 13);
        garbage.SetPosition(0);
        // The text stream was rewound, so the reader sees it from its first byte and has to throw
        // rather than return a picture.
        EXPECT_ANY_THROW(codec.ReadStream(garbage)) << codec.Name;
    }
}

// The names of a PNG stream's chunks, in order.
std::vector<std::string> ChunkNames(TMemoryStream& png) {
    // Starts after the 8 signature bytes without checking them and stops once fewer than 8 bytes
    // remain for a length and a type; each step skips 12 + length bytes, as in BytesWithoutTime.
    std::vector<std::string> names;
    const uint8_t* data = png.Memory();
    for (int64_t at = 8; at + 8 <= png.Size();) {
        const int64_t length =
            int64_t(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
        names.emplace_back(reinterpret_cast<const char*>(data + at + 4), 4);
        at += 12 + length;
    }
    return names;
}

// A saved picture says when it was written; a cell, which only holds pixels cut from one, does not, so
// that writing the same pixels again gives the same bytes.
TEST_F(PictureFilesTest, OnlyPicturesWrittenWithATimeCarryOne) {
    // The default write stamps a tIME chunk; TPngTimeStamp::None leaves it out, and the file must
    // still end in IEND and read back as the same picture.
    const TPicture picture = TestPicture(pf24bit, TForm::Alpha, 5, 4);
    TMemoryStream stamped;
    WritePngPicture(picture, stamped);
    TMemoryStream plain;
    WritePngPicture(picture, plain, gpfNone, TPngTimeStamp::None);
    const std::vector<std::string> stampedNames = ChunkNames(stamped);
    const std::vector<std::string> plainNames = ChunkNames(plain);
    EXPECT_NE(std::find(stampedNames.begin(), stampedNames.end(), "tIME"), stampedNames.end());
    EXPECT_EQ(std::find(plainNames.begin(), plainNames.end(), "tIME"), plainNames.end());
    EXPECT_EQ(plainNames.back(), "IEND");
    plain.SetPosition(0);
    ExpectSameSeen(ReadPngPicture(plain), picture);
}

// What a save of a PngSuite file writes again and what it loses.
TEST_F(PictureFilesTest, APngsExtrasAreTheOnesASaveLosesOrWritesAgain) {
    // For each suite file: whether it has 16-bit samples, text chunks a save drops, and Exif;
    // LosesSomething must be true exactly when one of these is.
    struct Case {
        const char* file;
        bool sixteenBits, otherText, exif;
    };
    // cm7n0g04 has a time of its own: a save writes the time of the change instead, and loses nothing.
    const Case cases[] = {
        {"basn2c08.png", false, false, false}, {"basn0g16.png", true, false, false},
        {"g04n0g16.png", true, false, false},  {"ct1n0g04.png", false, true, false},
        {"ctzn0g04.png", false, true, false},  {"cten0g04.png", false, true, false},
        {"exif2c08.png", false, false, true},  {"cm7n0g04.png", false, false, false},
        {"cdfn2c08.png", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TPngFileExtras extras;
        const TPicture picture =
            ReadPngPicture(std::string(TESSARD_TEST_DATA_DIR "/pngsuite/") + c.file, extras);
        EXPECT_EQ(extras.SixteenBitSamples(), c.sixteenBits);
        EXPECT_EQ(extras.OtherText, c.otherText);
        EXPECT_EQ(extras.Exif, c.exif);
        EXPECT_EQ(extras.LosesSomething(), c.sixteenBits || c.otherText || c.exif);

        // A comment is set before saving to show that an edited extra gets written; gamma, unit
        // and resolution must come back as they were read, and none of the dropped features may
        // appear in the saved file.
        extras.Comment = "kept";
        WritePngPicture(picture, Path("saved.png"), extras);
        TPngFileExtras saved;
        ReadPngPicture(Path("saved.png"), saved);
        EXPECT_EQ(saved.Comment, "kept");
        EXPECT_EQ(saved.Gamma, extras.Gamma);
        EXPECT_EQ(saved.Unit, extras.Unit);
        EXPECT_EQ(saved.PixelsPerUnitX, extras.PixelsPerUnitX);
        EXPECT_EQ(saved.PixelsPerUnitY, extras.PixelsPerUnitY);
        EXPECT_FALSE(saved.OtherText || saved.Exif || saved.SixteenBitSamples());
    }
    // The loop only compares saved values with read ones, which would also pass if both were zero;
    // these two reads show resolution and gamma really are taken from the files.
    TPngFileExtras resolution;
    ReadPngPicture(std::string(TESSARD_TEST_DATA_DIR "/pngsuite/cdfn2c08.png"), resolution);
    EXPECT_GT(resolution.PixelsPerUnitX, 0) << "the suite file has a physical size";
    TPngFileExtras gamma;
    ReadPngPicture(std::string(TESSARD_TEST_DATA_DIR "/pngsuite/g04n0g16.png"), gamma);
    EXPECT_NEAR(gamma.Gamma, 0.45, 0.001);
}

TEST_F(PictureFilesTest, UnreadableFilesRaiseAndAFailedWriteKeepsTheOldFile) {
    // A file that cannot be opened raises EStreamError, while one that opens but holds nothing
    // after its first eight bytes raises EInvalidGraphic.
    EXPECT_THROW(ReadPngPicture(Path("missing.png")), EStreamError);
    EXPECT_THROW(ReadBmpPicture(Path("missing.bmp")), EStreamError);
    const std::string headerOnly = Path("header_only.png");
    {
        std::ofstream file(headerOnly, std::ios::binary);
        const unsigned char signature[] = {137, 80, 78, 71, 13, 10, 26, 10};
        file.write(reinterpret_cast<const char*>(signature), sizeof signature);
    }
    EXPECT_THROW(ReadPngPicture(headerOnly), EInvalidGraphic);
    const std::string kept = Path("kept.png");
    WritePngPicture(TestPicture(pf8bit, TForm::Alpha, 4, 4), kept);
    // Writing an empty picture over kept.png must throw and leave the earlier file readable as the
    // same picture; the check builds that picture again, relying on TestPicture giving the same
    // result for the same arguments.
    EXPECT_ANY_THROW(WritePngPicture(TPicture(), kept));
    ExpectSameSeen(ReadPngPicture(kept), TestPicture(pf8bit, TForm::Alpha, 4, 4));
}

}  // namespace
