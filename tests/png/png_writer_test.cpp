/*
 * Encodes pictures through TVAROVEWriteStream and checks the results three ways: libpng decodes
 * each file and every pixel is compared with what the source and options should give, pngcheck
 * validates the saved files, and the shared support helpers split the output into chunks so their
 * order and bytes can be compared. A matrix test crosses every source pixel format with grey,
 * alpha, interlace, filter and compression options. Table-driven tests fix the header, palette,
 * bKGD, tRNS, text, time and private chunk for chosen cases. Further tests cover IDAT chunk
 * sizing, the row encoding hook, progress reports, the stop flag, and a stream that fails
 * mid-write, after which the same writer must still produce a complete file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Bitmap.h"
#include "GldPixelFormat.h"
#include "MemoryStream.h"
#include "PixelAccess.h"
#include "PngTypes.h"
#include "PngWriterTestSupport.h"
#include "VarovestreamWriter.h"

using namespace writer_test;

namespace {

using TBytes = std::vector<uint8_t>;

// Keeps every byte of the string and adds no terminating zero, so '\0' separators built by
// std::string concatenation stay in the expected chunk data.
TBytes Text(const std::string& text) { return TBytes(text.begin(), text.end()); }

// Weights 77, 150 and 29 sum to 256, so >> 8 divides by 256: white gives (256 * 255) >> 8 = 255
// and pure red gives (77 * 255) >> 8 = 76; the expected grey of every grey test is taken from
// this.
uint8_t Luminance(TColor color) {
    return uint8_t((77 * GetRValue(color) + 150 * GetGValue(color) + 29 * GetBValue(color)) >> 8);
}

// One decoded pixel in libpng's RGBA order, comparable so a test can check a whole pixel at once.
struct TRGBA {
    uint8_t R, G, B, A;
    friend bool operator==(const TRGBA&, const TRGBA&) = default;
};

// Prints channels as numbers; without the int casts the uint8_t fields would print as characters.
std::ostream& operator<<(std::ostream& out, const TRGBA& p) {
    return out << '(' << int(p.R) << ',' << int(p.G) << ',' << int(p.B) << ',' << int(p.A) << ')';
}

// The colour a reference decoder must see for a source pixel, written with the given options.
TRGBA ExpectedPixel(const TBitmap& picture, int x, int y, bool gray, const TBitmap* alpha) {
    // pfCustom is treated as 24 bits, which sends it through the plain 8-bit grey path rather than
    // the packed 1- or 4-bit ones.
    const int bits = picture.PixelFormat() == pfCustom ? 24 : RAVBitCount(picture.PixelFormat());
    const TColor color = picture.Pixel(x, y);
    // Starts opaque; the alpha byte is replaced below only when an alpha bitmap is given.
    TRGBA pixel{GetRValue(color), GetGValue(color), GetBValue(color), 255};
    if (gray) {
        uint8_t level = Luminance(color);
        // With alpha, grey is written with 8 bits whatever the source's depth.
        const bool packedGrey = alpha == nullptr;
        // A 1-bit grey file keeps the index bit, so the level comes from that bit and from which
        // palette entry is lighter, not from the pixel's luminance.
        if (packedGrey && bits == 1) {
            const TPaletteEntries& palette = picture.Palette();
            // inverted is true when entry 0 is the lighter one: with a black-then-white palette a
            // set bit gives 255, with white-then-black a clear bit gives 255.
            const bool inverted =
                Luminance(PaletteEntryColor(palette[0])) > Luminance(PaletteEntryColor(palette[1]));
            // Bits are packed from the most significant end: pixel x = 9 is bit 0x80 >> 1 = 0x40
            // of byte 1.
            const bool index = picture.ScanLine(y)[x / 8] & (0x80 >> (x % 8));
            level = (index != inverted) ? 255 : 0;
        } else if (packedGrey && bits == 4) {
            // 4-bit grey keeps the top nibble and scales it back by 17: a luminance of 200 becomes
            // 12 * 17 = 204.
            level = uint8_t((level >> 4) * 17);
        }
        pixel = TRGBA{level, level, level, 255};
    }
    if (alpha != nullptr) {
        // The alpha bitmap holds the opacity inverted, so its 0 decodes as fully opaque 255.
        pixel.A = uint8_t(255 - alpha->ScanLine(y)[x]);
    }
    return pixel;
}

// Compares every decoded pixel with the source; reports the first difference only.
void ExpectSamePixels(const TDecoded& decoded, const TBitmap& picture, bool gray, const TBitmap* alpha,
                      const std::string& what) {
    // A decode error or a size mismatch ends the comparison at once, since the pixel loop would
    // otherwise index RGBA out of range.
    ASSERT_TRUE(decoded.Error.empty()) << what << ": libpng: " << decoded.Error;
    ASSERT_EQ(decoded.Width, picture.Width()) << what;
    ASSERT_EQ(decoded.Height, picture.Height()) << what;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            // RGBA is row-major with four bytes per pixel: pixel (2, 1) of a 13-wide picture
            // starts at (1 * 13 + 2) * 4 = 60.
            const uint8_t* p = &decoded.RGBA[(size_t(y) * size_t(picture.Width()) + size_t(x)) * 4];
            const TRGBA actual{p[0], p[1], p[2], p[3]};
            const TRGBA expected = ExpectedPixel(picture, x, y, gray, alpha);
            if (actual != expected) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << actual << ", expected "
                              << expected;
                // Only the first mismatch is reported, so one wrong option does not add a failure
                // for every pixel of the picture.
                return;
            }
        }
    }
}

// The process id keeps test binaries running at the same time apart, and remove_all first clears
// anything left in a folder of the same name.
std::filesystem::path MakeTempFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         ("tessard_png_writer_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void SaveFile(const std::filesystem::path& path, const TBytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    // Binary mode, so no line-ending translation can alter the PNG bytes.
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs pngcheck quietly over every PNG file of the folder; returns its exit status and what it printed.
std::pair<int, std::string> RunPngcheck(const std::filesystem::path& folder) {
    // find hands every PNG file to pngcheck in batches; -q keeps pngcheck silent for good files,
    // and 2>&1 folds error output into what is captured.
    const std::string command = "find '" + folder.string() + "' -name '*.png' -exec pngcheck -q {} + 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // A failed popen gives status -1, which ExpectPngcheckPasses reports together with this
        // text.
        return {-1, "cannot run pngcheck"};
    }
    std::string output;
    std::array<char, 4096> buffer{};
    // Reads until fread returns 0; each block is appended with its real length, since the buffer
    // is not zero-terminated.
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        output.append(buffer.data(), n);
    }
    // pclose returns the command's wait status, so a normal exit with status 0 gives 0.
    return {pclose(pipe), output};
}

void ExpectPngcheckPasses(const std::filesystem::path& folder) {
    const auto files =
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    // An empty folder is refused first, because find over no files succeeds silently and would
    // prove nothing.
    ASSERT_GT(files, 0) << "nothing to check in " << folder;
    const auto [status, output] = RunPngcheck(folder);
    EXPECT_EQ(status, 0) << output;
    // Empty output is required as well as status 0, so a warning printed for a file that still
    // passes fails the test too.
    EXPECT_EQ(output, "");
}

// ---- Every option against an independent checker and decoder. ----

struct TSize {
    int Width;
    int Height;
};

// Runs the whole option matrix once for each source pixel format.
class PngWriterMatrix : public ::testing::TestWithParam<TPixelFormat> {};

TEST_P(PngWriterMatrix, EveryOptionGivesAValidFileWithTheSourcePixels) {
    const TPixelFormat format = GetParam();
    const std::filesystem::path folder = MakeTempFolder("matrix_" + std::to_string(int(format)));
    // 1×1 is the smallest picture; 13×9 and 37×21 have odd sizes that are not multiples of the
    // Adam7 steps, so passes end part way through a block.
    constexpr std::array<TSize, 3> kSizes{{{1, 1}, {13, 9}, {37, 21}}};
    constexpr std::array<TPNGFilterType, 6> kFilters{gpfJust, gpfNone, gpfSub, gpfUp, gpfAvg, gpfPaeth};
    // 3 sizes × 2 grey × 2 alpha × 2 interlace × 6 filters × 4 levels give 576 files per format.
    constexpr std::array<TPNGCompressLevel, 4> kLevels{gplNone, gplDefault, gplSpeed, gplBest};
    // Every bitmap takes the next seed, so colour noise and alpha noise differ from each other and
    // between sizes.
    uint32_t seed = 1;
    for (const TSize size : kSizes) {
        const TBitmap picture = MakeNoisePicture(size.Width, size.Height, format, seed++);
        const TBitmap alphaBitmap = MakeNoisePicture(size.Width, size.Height, pf8bit, seed++);
        for (const bool gray : {false, true}) {
            for (const bool alpha : {false, true}) {
                for (const TPNGInterlaceType interlace : {gptNone, gptAdam7}) {
                    for (const TPNGFilterType filter : kFilters) {
                        for (const TPNGCompressLevel level : kLevels) {
                            TVAROVEWriteStream writer;
                            writer.GrayScale = gray;
                            writer.AlphaBitmap = alpha ? &alphaBitmap : nullptr;
                            writer.InterlaceType = interlace;
                            writer.FilterType = filter;
                            writer.CompressLevel = level;
                            const TBytes png = Encode(writer, picture);
                            // The name holds every option, so both a pixel mismatch and pngcheck's
                            // complaint about a file point to the exact combination.
                            const std::string name =
                                std::to_string(size.Width) + "x" + std::to_string(size.Height) + "_g" +
                                std::to_string(gray) + "_a" + std::to_string(alpha) + "_i" +
                                std::to_string(int(interlace)) + "_f" + std::to_string(int(filter)) + "_l" +
                                std::to_string(int(level));
                            SaveFile(folder / (name + ".png"), png);
                            ExpectSamePixels(DecodeWithLibpng(png), picture, gray,
                                             alpha ? &alphaBitmap : nullptr, name);
                        }
                    }
                }
            }
        }
    }
    // All files of this format are checked by one pngcheck run after the loops.
    ExpectPngcheckPasses(folder);
    std::filesystem::remove_all(folder);
}

// Indexes kNames with the enum's value, so kNames must list the names in the order of the
// TPixelFormat enumerators, starting with pfDevice.
std::string FormatName(const ::testing::TestParamInfo<TPixelFormat>& info) {
    constexpr std::array<const char*, 9> kNames{"Device", "Bits1",  "Bits4",  "Bits8", "Bits15",
                                                "Bits16", "Bits24", "Bits32", "Custom"};
    return kNames[size_t(info.param)];
}

INSTANTIATE_TEST_SUITE_P(SourceFormats, PngWriterMatrix,
                         ::testing::Values(pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit,
                                           pfDevice, pfCustom),
                         FormatName);

// ---- Chunk order and contents. ----

TEST(PngWriterChunks, RgbPictureWithDefaultsWritesTheMinimalChunkSet) {
    // The pixels are left as the constructor made them; only the chunks are checked here.
    const TBitmap picture(5, 3, pf24bit);
    TVAROVEWriteStream writer;
    // System time is read just before and just after encoding, so the written tIME can be
    // bracketed even if the clock ticks over during the call.
    const TPNGTime before = SystemPNGTime();
    const std::vector<TChunk> chunks = ParseChunks(Encode(writer, picture));
    const TPNGTime after = SystemPNGTime();

    EXPECT_EQ(ChunkTypes(chunks), (std::vector<std::string>{"IHDR", "tIME", "tEXt", "tpNg", "IDAT", "IEND"}));
    ASSERT_EQ(chunks.size(), 6u);
    EXPECT_EQ(chunks[0].Data, (TBytes{0, 0, 0, 5, 0, 0, 0, 3, 8, 2, 0, 0, 0}));
    ASSERT_EQ(chunks[1].Data.size(), 7u);
    // Tuples compare field by field from year to second, which orders the times chronologically.
    const auto asTuple = [](const TPNGTime& t) {
        return std::tuple(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
    };
    const TBytes& t = chunks[1].Data;
    // tIME holds a big-endian 16-bit year and then one byte each for month, day, hour, minute and
    // second; it is rebuilt into a TPNGTime so it can be compared with the bounds.
    const TPNGTime written = PNGTime(uint16_t(t[0] << 8 | t[1]), t[2], t[3], t[4], t[5], t[6]);
    EXPECT_LE(asTuple(before), asTuple(written));
    EXPECT_LE(asTuple(written), asTuple(after));
    EXPECT_EQ(chunks[2].Data, Text(std::string("Software") + '\0' + "VAROVE ver 3.3"));
    EXPECT_EQ(chunks[3].Data, (TBytes{'R', 'A', 'V', '3', 0, 0, 0, 0}));
    // IEND carries no data.
    EXPECT_TRUE(chunks[5].Data.empty());
}

TEST(PngWriterChunks, EveryOptionalChunkInItsPlaceWithItsContents) {
    TBitmap picture(6, 4, pf8bit);
    picture.SetPalette(
        {TRGBQuad{0, 0, 0, 0}, TRGBQuad{0, 0, 255, 0}, TRGBQuad{0, 200, 0, 0}, TRGBQuad{255, 0, 0, 0}});
    // Indices cycle 0..3 along rows and columns, so every palette entry is used by some pixel.
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            picture.ScanLine(y)[x] = uint8_t((x + y) % 4);
        }
    }
    // The 29th of February in a leap year with second 60 is still a valid time, and with
    // UseSystemTime off it must be written exactly as given.
    const TPNGTime time = PNGTime(2024, 2, 29, 23, 59, 60);
    const TPNGChromaticities chrm{31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    const TPNGGIFExtension gifExt{2, 1, {0x01, 0x2C}};
    TVAROVEWriteStream writer;
    writer.UseSystemTime = false;
    writer.Time = &time;
    writer.Comment = "a comment";
    writer.GIFExt = &gifExt;
    writer.Gamma = 0.5;
    writer.Chrm = &chrm;
    writer.SignificantBits = 0x050607;
    // Neither colour is in the palette exactly: the expected bKGD picks entry 1 and tRNS makes
    // only entry 2 transparent, the entries nearest each colour.
    writer.BGColor = RGBColor(250, 10, 10);
    writer.TransColor = RGBColor(0, 190, 0);
    writer.UnitSpecifier = gpuMeter;
    writer.PixelsPerUnitX = 3780;
    writer.PixelsPerUnitY = 0x01020304;
    const TBytes png = Encode(writer, picture);
    const std::vector<TChunk> chunks = ParseChunks(png);

    const std::vector<std::pair<std::string, TBytes>> expected{
        {"IHDR", {0, 0, 0, 6, 0, 0, 0, 4, 8, 3, 0, 0, 0}},
        {"tIME", {0x07, 0xE8, 2, 29, 23, 59, 60}},
        {"tEXt", Text(std::string("Comment") + '\0' + "a comment")},
        {"tEXt", Text(std::string("Software") + '\0' + "VAROVE ver 3.3")},
        {"tpNg", {'R', 'A', 'V', '3', 0, 0, 0, 0}},
        {"gIFg", {2, 1, 0x01, 0x2C}},
        {"gAMA", {0, 0, 0xC3, 0x50}},
        {"cHRM", {0, 0, 0x7A, 0x26, 0, 0, 0x80, 0x84, 0, 0, 0xFA, 0x00, 0, 0, 0x80, 0xE8,
                  0, 0, 0x75, 0x30, 0, 0, 0xEA, 0x60, 0, 0, 0x3A, 0x98, 0, 0, 0x17, 0x70}},
        {"sBIT", {7, 6, 5}},
        {"PLTE", {0, 0, 0, 255, 0, 0, 0, 200, 0, 0, 0, 255}},
        {"bKGD", {1}},
        {"tRNS", {255, 255, 0}},
        {"pHYs", {0, 0, 0x0E, 0xC4, 0x01, 0x02, 0x03, 0x04, 1}},
    };
    // Two chunks beyond the list: exactly one IDAT for a picture this small, then IEND.
    ASSERT_EQ(chunks.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(chunks[i].Type, expected[i].first) << "chunk " << i;
        EXPECT_EQ(chunks[i].Data, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(chunks[expected.size()].Type, "IDAT");
    EXPECT_EQ(chunks.back().Type, "IEND");

    // The same file also goes through pngcheck, which checks it against the PNG rules, including
    // where each ancillary chunk sits.
    const std::filesystem::path folder = MakeTempFolder("all_chunks");
    SaveFile(folder / "all_chunks.png", png);
    ExpectPngcheckPasses(folder);
    std::filesystem::remove_all(folder);
}

// The expected IHDR bit depth and colour type for a source format with the grey and alpha options,
// and the expected sBIT bytes, empty when no sBIT must be written.
struct THeaderCase {
    TPixelFormat Format;
    bool Gray;
    bool Alpha;
    uint8_t BitDepth;
    uint8_t ColorType;
    TBytes SignificantBits;
};

// Gives each parameter a short readable description in failure output instead of a dump of the
// struct's bytes.
void PrintTo(const THeaderCase& c, std::ostream* os) {
    *os << "format " << int(c.Format) << (c.Gray ? ", grey" : "") << (c.Alpha ? ", alpha" : "");
}

class PngWriterHeader : public ::testing::TestWithParam<THeaderCase> {};

TEST_P(PngWriterHeader, ColourTypeBitDepthPaletteAndSignificantBitsFollowTheSource) {
    const THeaderCase& c = GetParam();
    const TBitmap picture = MakeNoisePicture(9, 5, c.Format, 7);
    // The alpha bitmap only has to fit the picture; its values do not affect the header.
    const TBitmap alpha(9, 5, pf8bit);
    TVAROVEWriteStream writer;
    writer.GrayScale = c.Gray;
    writer.AlphaBitmap = c.Alpha ? &alpha : nullptr;
    const std::vector<TChunk> chunks = ParseChunks(Encode(writer, picture));
    ASSERT_FALSE(chunks.empty());
    ASSERT_EQ(chunks[0].Type, "IHDR");
    EXPECT_EQ(chunks[0].Data[8], c.BitDepth);
    EXPECT_EQ(chunks[0].Data[9], c.ColorType);
    const TChunk* palette = FindChunk(chunks, "PLTE");
    // PLTE must appear exactly for colour type 3, and then with three bytes for each entry of the
    // source palette.
    EXPECT_EQ(palette != nullptr, c.ColorType == 3);
    if (palette != nullptr) {
        EXPECT_EQ(palette->Data.size(), 3 * picture.Palette().size());
    }
    const TChunk* significant = FindChunk(chunks, "sBIT");
    // A missing sBIT counts as empty bytes, so one comparison checks both whether the chunk is
    // there and what it holds.
    EXPECT_EQ(significant != nullptr ? significant->Data : TBytes{}, c.SignificantBits);
}

// With grey and alpha every format goes to colour type 4 at 8 bits; grey alone keeps 1- and 4-bit
// depths; palette sources without grey stay type 3 at their own depth even with alpha; 15- and
// 16-bit colour gets an sBIT of its channel widths, plus 8 when alpha is added.
INSTANTIATE_TEST_SUITE_P(
    Table, PngWriterHeader,
    ::testing::Values(
        THeaderCase{pf1bit, false, true, 1, 3, {}}, THeaderCase{pf1bit, true, false, 1, 0, {}},
        THeaderCase{pf1bit, true, true, 8, 4, {}}, THeaderCase{pf4bit, false, false, 4, 3, {}},
        THeaderCase{pf4bit, true, false, 4, 0, {}}, THeaderCase{pf4bit, true, true, 8, 4, {}},
        THeaderCase{pf8bit, false, true, 8, 3, {}}, THeaderCase{pf8bit, true, false, 8, 0, {}},
        THeaderCase{pf8bit, true, true, 8, 4, {}}, THeaderCase{pf15bit, false, false, 8, 2, {5, 5, 5}},
        THeaderCase{pf15bit, false, true, 8, 6, {5, 5, 5, 8}},
        THeaderCase{pf16bit, false, false, 8, 2, {5, 6, 5}},
        THeaderCase{pf16bit, false, true, 8, 6, {5, 6, 5, 8}}, THeaderCase{pf16bit, true, true, 8, 4, {}},
        THeaderCase{pf24bit, false, false, 8, 2, {}}, THeaderCase{pf24bit, false, true, 8, 6, {}},
        THeaderCase{pf24bit, true, false, 8, 0, {}}, THeaderCase{pf24bit, true, true, 8, 4, {}},
        THeaderCase{pf32bit, false, false, 8, 2, {}}, THeaderCase{pf32bit, false, true, 8, 6, {}},
        THeaderCase{pfDevice, false, false, 8, 2, {}}, THeaderCase{pfCustom, false, false, 8, 2, {}}));

TEST(PngWriterPalette, ThePaletteCoversEveryIndexThePixelsUseWithBlackPastTheBitmapsOwn) {
    struct Case {
        TPixelFormat format;
        uint8_t usedIndex;
    };
    // Every case writes pixels 0, 1 and one more index into a three-pixel row whose bitmap palette
    // has only two entries.
    for (const Case& c : {Case{pf8bit, 200}, Case{pf4bit, 9}, Case{pf8bit, 1}}) {
        TBitmap picture(3, 1, c.format);
        picture.SetPalette({TRGBQuad{0, 0, 255, 0}, TRGBQuad{0, 255, 0, 0}});
        const int bits = picture.BitCount();
        // Pixels 0, 1 and the used index, packed from the high bits.
        uint32_t packed = 0;
        for (const uint8_t index : {uint8_t(0), uint8_t(1), c.usedIndex}) {
            // Packs the three indices into the low bits: for pf4bit with index 9 that is 0x019.
            packed = packed << bits | index;
        }
        // Moves them to the top of 32 bits so the first pixel sits in the high bits: 0x019 << (32
        // - 12) = 0x01900000.
        packed <<= 32 - 3 * bits;
        // Writes 3 * bits / 8 + 1 bytes from the top, which is 2 bytes, 0x01 and 0x90, for pf4bit.
        for (int i = 0; i < 3 * bits / 8 + 1; ++i) {
            picture.ScanLine(0)[i] = uint8_t(packed >> (24 - 8 * i));
        }
        TVAROVEWriteStream writer;
        const std::vector<uint8_t> png = Encode(writer, picture);
        const std::vector<TChunk> chunks = ParseChunks(png);
        const TChunk* palette = FindChunk(chunks, "PLTE");
        ASSERT_NE(palette, nullptr);
        // The palette grows to cover the largest index used, so 200 gives 201 entries (603 bytes)
        // and 9 gives 10, and it never falls below the bitmap's own 2.
        EXPECT_EQ(palette->Data.size(), 3u * std::max<size_t>(2, c.usedIndex + 1u)) << int(c.usedIndex);
        const TDecoded decoded = DecodeWithLibpng(png);
        ASSERT_EQ(decoded.Error, "");
        // The first two pixels decode to the bitmap's two palette colours, red then green, in RGBA
        // order.
        const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 255};
        EXPECT_EQ(std::vector<uint8_t>(decoded.RGBA.begin(), decoded.RGBA.begin() + 8), expected);
        const std::vector<uint8_t> last(decoded.RGBA.begin() + 8, decoded.RGBA.end());
        // Entries beyond the bitmap's palette are black, so any used index above 1 decodes as
        // opaque black.
        EXPECT_EQ(last, (c.usedIndex == 1 ? std::vector<uint8_t>{0, 255, 0, 255}
                                          : std::vector<uint8_t>{0, 0, 0, 255}));
    }
}

TEST(PngWriterAlpha, AnAlphaBitmapThatDoesNotFitIsIgnored) {
    const TBitmap picture = MakeNoisePicture(8, 6, pf24bit, 3);
    const TBitmap wrongWidth(9, 6, pf8bit);
    const TBitmap wrongHeight(8, 5, pf8bit);
    const TBitmap wrongFormat(8, 6, pf24bit);
    const TBitmap empty;
    const TBitmap picture8 = MakeNoisePicture(8, 6, pf8bit, 4);
    // Alpha bitmaps of the wrong width, height or format, one with no pixels, and finally an 8-bit
    // picture passed as its own alpha; each must be written as if no alpha were given.
    const std::vector<std::pair<const TBitmap*, const TBitmap*>> cases{
        {&picture, &wrongWidth}, {&picture, &wrongHeight}, {&picture, &wrongFormat},
        {&picture, &empty},      {&picture8, &picture8},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TVAROVEWriteStream writer;
        writer.GrayScale = true;
        writer.AlphaBitmap = cases[i].second;
        const TBytes png = Encode(writer, *cases[i].first);
        const std::vector<TChunk> chunks = ParseChunks(png);
        ASSERT_FALSE(chunks.empty());
        // With GrayScale on and the alpha ignored, the colour type must be plain grey, 0, rather
        // than grey with alpha.
        EXPECT_EQ(chunks[0].Data[9], 0) << "case " << i;
        ExpectSamePixels(DecodeWithLibpng(png), *cases[i].first, true, nullptr, "case " + std::to_string(i));
    }
}

TEST(PngWriterAlpha, AlphaBitmapPixelsAreWrittenInverted) {
    TBitmap picture(4, 1, pf32bit);
    TBitmap alpha(4, 1, pf8bit);
    // Stored alpha values; the decoded opacity must be 255 minus each, so 0 gives 255 and 255
    // gives 0.
    const std::array<uint8_t, 4> inverted{0, 1, 128, 255};
    std::copy(inverted.begin(), inverted.end(), alpha.ScanLine(0));
    // 16 bytes give all four 32-bit pixels the same colour, since only the alpha channel is
    // checked.
    std::fill_n(picture.ScanLine(0), 16, 0x7F);
    TVAROVEWriteStream writer;
    writer.AlphaBitmap = &alpha;
    const TDecoded decoded = DecodeWithLibpng(Encode(writer, picture));
    ASSERT_TRUE(decoded.Error.empty()) << decoded.Error;
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(decoded.RGBA[size_t(x) * 4 + 3], 255 - inverted[size_t(x)]) << x;
    }
}

// A 4-bit picture of indices 0..3 in turn, with alpha per pixel from opacityOf(index, x, y).
template <typename Opacity>
std::pair<TBitmap, TBitmap> PalettePictureWithAlpha(Opacity opacityOf) {
    TBitmap picture(7, 3, pf4bit);
    TBitmap alpha(7, 3, pf8bit);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 7; ++x) {
            // (x + y) % 4 puts every index in every row, and the alpha bitmap stores 255 minus the
            // opacity to match the writer's inversion.
            const int index = (x + y) % 4;
            SetRawPixel(picture.ScanLine(y), 4, x, uint32_t(index));
            alpha.ScanLine(y)[x] = uint8_t(255 - opacityOf(index, x, y));
        }
    }
    return {picture, alpha};
}

TEST(PngWriterAlpha, APaletteKeepsItsAlphaAsATrnsTableWhenEachIndexHasOneAlpha) {
    struct Case {
        const char* Name;
        std::function<int(int index, int x, int y)> Opacity;
        uint8_t ColorType;
        TBytes Trns;
    };
    // Opacity for each palette index; the last index is opaque.
    const int perIndex[] = {255, 0, 128, 255};
    // tRNS stops after the last entry that is not opaque, so the first case needs three bytes, the
    // all-opaque case none and a transparent index 3 all four; a single pixel at (5, 1) giving
    // index 2 a second opacity forces RGBA output, type 6, with neither PLTE nor tRNS.
    const Case cases[] = {
        {"OneAlphaPerIndex", [&](int index, int, int) { return perIndex[index]; }, 3, {255, 0, 128}},
        {"AllOpaque", [](int, int, int) { return 255; }, 3, {}},
        {"LastIndexTransparent",
         [](int index, int, int) { return index == 3 ? 0 : 255; },
         3,
         {255, 255, 255, 0}},
        {"AnIndexWithTwoAlphas",
         [&](int index, int x, int y) { return x == 5 && y == 1 ? 7 : perIndex[index]; },
         6,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto [picture, alpha] = PalettePictureWithAlpha(c.Opacity);
        for (const TPNGInterlaceType interlace : {gptNone, gptAdam7}) {
            TVAROVEWriteStream writer;
            writer.AlphaBitmap = &alpha;
            writer.InterlaceType = interlace;
            writer.BGColor = clWhite;
            const TBytes png = Encode(writer, picture);
            const std::vector<TChunk> chunks = ParseChunks(png);
            ASSERT_FALSE(chunks.empty());
            EXPECT_EQ(chunks[0].Data[9], c.ColorType);
            // The 4-bit source keeps depth 4 while it stays a palette; RGBA output is 8 bits.
            EXPECT_EQ(chunks[0].Data[8], c.ColorType == 3 ? 4 : 8);
            EXPECT_EQ(FindChunk(chunks, "PLTE") != nullptr, c.ColorType == 3);
            const TChunk* trns = FindChunk(chunks, "tRNS");
            EXPECT_EQ(trns != nullptr ? trns->Data : TBytes{}, c.Trns);
            const TChunk* bkgd = FindChunk(chunks, "bKGD");
            ASSERT_NE(bkgd, nullptr);
            // bKGD is one index byte for a palette file and three 16-bit samples for RGBA.
            EXPECT_EQ(bkgd->Data.size(), c.ColorType == 3 ? 1u : 6u);
            // In both forms the decoded pixels must give the source colours with the inverted
            // alpha, whether it came through tRNS or an alpha channel.
            ExpectSamePixels(DecodeWithLibpng(png), picture, false, &alpha, c.Name);
        }
    }
}

TEST(PngWriterAlpha, TheTrnsTableReplacesTheSourcesTransparentColour) {
    // Only index 2 is transparent through the alpha bitmap.
    auto [picture, alpha] = PalettePictureWithAlpha([](int index, int, int) { return index == 2 ? 0 : 255; });
    picture.SetTransparent(true);
    // Pixel (0, 0) holds index 0, so the source also names entry 0's colour transparent; the
    // expected tRNS still marks only entry 2, so the table built from the alpha bitmap takes the
    // place of the source's colour.
    picture.SetTransparentColor(picture.Pixel(0, 0));
    TVAROVEWriteStream writer;
    writer.AlphaBitmap = &alpha;
    const std::vector<TChunk> chunks = ParseChunks(Encode(writer, picture));
    const TChunk* trns = FindChunk(chunks, "tRNS");
    ASSERT_NE(trns, nullptr);
    EXPECT_EQ(trns->Data, (TBytes{255, 255, 0}));
}

TEST(PngWriterGray, OneBitGreyFollowsThePaletteDirection) {
    const TColor white = clWhite;
    for (const bool whiteFirst : {true, false}) {
        TBitmap picture(10, 2, pf1bit);
        const TRGBQuad w{255, 255, 255, 0};
        const TRGBQuad b{0, 0, 0, 0};
        picture.SetPalette(whiteFirst ? TPaletteEntries{w, b} : TPaletteEntries{b, w});
        // Row 0 sets pixels 0, 2, 3, 6 of its first byte and pixel 9 through 0x40 in the second;
        // row 1 sets pixels 4 to 7.
        picture.ScanLine(0)[0] = 0xB2;
        picture.ScanLine(0)[1] = 0x40;
        picture.ScanLine(1)[0] = 0x0F;
        TVAROVEWriteStream writer;
        writer.GrayScale = true;
        const TDecoded decoded = DecodeWithLibpng(Encode(writer, picture));
        ASSERT_TRUE(decoded.Error.empty()) << decoded.Error;
        // GrayIndexMap gives the grey written for each palette index: index 0 maps to 255 when
        // white comes first and to 0 when black does.
        EXPECT_EQ(writer.GrayIndexMap()[0], whiteFirst ? 255 : 0);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 10; ++x) {
                const uint8_t grey = decoded.RGBA[(size_t(y) * 10 + size_t(x)) * 4];
                // Whatever the palette order, a pixel that is white in the source decodes as 255
                // and any other as 0.
                EXPECT_EQ(grey, picture.Pixel(x, y) == white ? 255 : 0)
                    << x << "," << y << " white first " << whiteFirst;
            }
        }
    }
}

// ---- bKGD and tRNS. ----

struct TColourChunkCase {
    const char* Name;
    TPixelFormat Format;
    bool Gray;
    // Writer options; clNone leaves them unset.
    TColor Background;
    TColor Transparent;
    // The source's own transparent colour, or -1 when the source is not transparent.
    TColor SourceTransparent;
    bool WithAlpha;
    // Expected chunk bytes; empty means the chunk must be absent.
    TBytes Bkgd;
    TBytes Trns;
};

// Test lists show a case by its name, not by the bytes of its struct, so its name is the same in every build.
void PrintTo(const TColourChunkCase& c, std::ostream* os) { *os << c.Name; }

class PngWriterColourChunks : public ::testing::TestWithParam<TColourChunkCase> {};

TEST_P(PngWriterColourChunks, BackgroundAndTransparencyMatchTheOutputForm) {
    const TColourChunkCase& c = GetParam();
    TBitmap picture(3, 2, c.Format);
    if (c.Format == pf4bit) {
        // Sixteen evenly spaced greys, i * 17 from 0 to 255, so the nearest-entry cases have a
        // known answer.
        TPaletteEntries greys;
        for (int i = 0; i < 16; ++i) {
            greys.push_back(TRGBQuad{uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17), 0});
        }
        picture.SetPalette(greys);
    }
    // Source transparency is turned on only when the case gives a colour.
    if (c.SourceTransparent != clNone) {
        picture.SetTransparent(true);
        picture.SetTransparentColor(c.SourceTransparent);
    }
    const TBitmap alpha(3, 2, pf8bit);
    TVAROVEWriteStream writer;
    writer.GrayScale = c.Gray;
    writer.BGColor = c.Background;
    writer.TransColor = c.Transparent;
    writer.AlphaBitmap = c.WithAlpha ? &alpha : nullptr;
    const TBytes png = Encode(writer, picture);
    const std::vector<TChunk> chunks = ParseChunks(png);
    const TChunk* bkgd = FindChunk(chunks, "bKGD");
    const TChunk* trns = FindChunk(chunks, "tRNS");
    EXPECT_EQ(bkgd != nullptr ? bkgd->Data : TBytes{}, c.Bkgd);
    EXPECT_EQ(trns != nullptr ? trns->Data : TBytes{}, c.Trns);
    // Whatever chunks are written, the file must still decode.
    EXPECT_TRUE(DecodeWithLibpng(png).Error.empty());
}

// Samples are written as big-endian 16-bit values and palette files as indices of the nearest
// entry: white is entry 15, and grey 52 is nearest 51, entry 3. Grey files follow Luminance and
// their depth: 200 at 4 bits gives 200 >> 4 = 12, and (10, 20, 30) gives 18 at 8 bits. A source
// transparent colour beats TransColor, and an alpha channel means no tRNS.
INSTANTIATE_TEST_SUITE_P(
    Table, PngWriterColourChunks,
    ::testing::Values(
        TColourChunkCase{"Rgb",
                         pf24bit,
                         false,
                         RGBColor(1, 2, 3),
                         RGBColor(255, 128, 0),
                         clNone,
                         false,
                         {0, 1, 0, 2, 0, 3},
                         {0, 255, 0, 128, 0, 0}},
        TColourChunkCase{"PaletteNearest",
                         pf4bit,
                         false,
                         clWhite,
                         RGBColor(52, 52, 52),
                         clNone,
                         false,
                         {15},
                         {255, 255, 255, 0}},
        TColourChunkCase{"PaletteFirstEntry", pf4bit, false, clBlack, clBlack, clNone, false, {0}, {0}},
        TColourChunkCase{
            "GreyOneBit", pf1bit, true, clWhite, RGBColor(100, 100, 100), clNone, false, {0, 1}, {0, 0}},
        TColourChunkCase{
            "GreyFourBit", pf4bit, true, RGBColor(200, 200, 200), clWhite, clNone, false, {0, 12}, {0, 15}},
        TColourChunkCase{
            "GreyEightBit", pf24bit, true, RGBColor(10, 20, 30), clNone, clNone, false, {0, 18}, {}},
        TColourChunkCase{"SourceTransparencyWins",
                         pf24bit,
                         false,
                         clNone,
                         RGBColor(1, 1, 1),
                         RGBColor(9, 8, 7),
                         false,
                         {},
                         {0, 9, 0, 8, 0, 7}},
        TColourChunkCase{"TransColorWhenSourceIsOpaque",
                         pf24bit,
                         false,
                         clNone,
                         RGBColor(1, 1, 1),
                         clNone,
                         false,
                         {},
                         {0, 1, 0, 1, 0, 1}},
        TColourChunkCase{"AlphaChannelMeansNoTrns",
                         pf24bit,
                         false,
                         clBlack,
                         clWhite,
                         clNone,
                         true,
                         {0, 0, 0, 0, 0, 0},
                         {}},
        TColourChunkCase{"NoColours", pf16bit, false, clNone, clNone, clNone, false, {}, {}}),
    [](const ::testing::TestParamInfo<TColourChunkCase>& info) { return std::string(info.param.Name); });

// ---- The other ancillary chunks. ----

struct TAncillaryCase {
    const char* Name;
    // Sets only the options under test on a default writer.
    void (*Configure)(TVAROVEWriteStream& writer);
    const char* Type;
    TBytes Data;
    // Whether the chunk named by Type must appear; Data is compared only when it does.
    bool Present;
};

void PrintTo(const TAncillaryCase& c, std::ostream* os) { *os << c.Name; }

// Out-of-range fields for the rejection cases; second 60 is the edge value that is still allowed.
const TPNGTime kLeapSecond = PNGTime(2001, 12, 31, 23, 59, 60);
const TPNGTime kMonth13 = PNGTime(2001, 13, 1, 0, 0, 0);
const TPNGTime kSecond61 = PNGTime(2001, 1, 1, 0, 0, 61);
const TPNGTime kDay0 = PNGTime(2001, 1, 0, 0, 0, 0);
const TPNGTime kYear0 = PNGTime(0, 1, 1, 0, 0, 0);
const TPNGTime kHour24 = PNGTime(2001, 1, 1, 24, 0, 0);
// A white point with a y of 0 must keep cHRM out.
const TPNGChromaticities kWhiteYZero{31270, 0, 1, 2, 3, 4, 5, 6};
// A GIF extension of all-zero fields is not written, but a delay alone is enough for it to be
// written.
const TPNGGIFExtension kGifAllZero{};
const TPNGGIFExtension kGifDelayOnly{0, 0, {0, 1}};

class PngWriterAncillary : public ::testing::TestWithParam<TAncillaryCase> {};

TEST_P(PngWriterAncillary, ChunkIsWrittenOnlyWithValidData) {
    const TAncillaryCase& c = GetParam();
    TVAROVEWriteStream writer;
    c.Configure(writer);
    // A new 2×2 24-bit picture each time, so only the option under test differs from the defaults.
    const std::vector<TChunk> chunks = ParseChunks(Encode(writer, TBitmap(2, 2, pf24bit)));
    const TChunk* chunk = FindChunk(chunks, c.Type);
    ASSERT_EQ(chunk != nullptr, c.Present);
    if (chunk != nullptr) {
        EXPECT_EQ(chunk->Data, c.Data);
    }
}

// Gamma is stored times 100000: 0.5 gives 50000, while 0.000009 gives 0.9, which truncates to 0
// and is refused like negative or huge values. pHYs holds two positive 32-bit densities and a unit
// byte, 0 when no unit is set. sBIT takes the three low bytes of the value, lowest first, and is
// refused above 8 bits or for grey output. An empty comment still leaves the Software text.
INSTANTIATE_TEST_SUITE_P(
    Table, PngWriterAncillary,
    ::testing::Values(
        TAncillaryCase{"TimeLeapSecond",
                       [](TVAROVEWriteStream& w) {
                           w.UseSystemTime = false;
                           w.Time = &kLeapSecond;
                       },
                       "tIME",
                       {0x07, 0xD1, 12, 31, 23, 59, 60},
                       true},
        TAncillaryCase{"TimeMonth13",
                       [](TVAROVEWriteStream& w) {
                           w.UseSystemTime = false;
                           w.Time = &kMonth13;
                       },
                       "tIME",
                       {},
                       false},
        TAncillaryCase{"TimeSecond61",
                       [](TVAROVEWriteStream& w) {
                           w.UseSystemTime = false;
                           w.Time = &kSecond61;
                       },
                       "tIME",
                       {},
                       false},
        TAncillaryCase{"TimeDay0",
                       [](TVAROVEWriteStream& w) {
                           w.UseSystemTime = false;
                           w.Time = &kDay0;
                       },
                       "tIME",
                       {},
                       false},
        TAncillaryCase{"TimeYear0",
                       [](TVAROVEWriteStream& w) {
                           w.UseSystemTime = false;
                           w.Time = &kYear0;
                       },
                       "tIME",
                       {},
                       false},
        TAncillaryCase{"TimeHour24",
                       [](TVAROVEWriteStream& w) {
                           w.UseSystemTime = false;
                           w.Time = &kHour24;
                       },
                       "tIME",
                       {},
                       false},
        TAncillaryCase{
            "TimeMissing", [](TVAROVEWriteStream& w) { w.UseSystemTime = false; }, "tIME", {}, false},
        TAncillaryCase{
            "GammaHalf", [](TVAROVEWriteStream& w) { w.Gamma = 0.5; }, "gAMA", {0, 0, 0xC3, 0x50}, true},
        TAncillaryCase{
            "GammaTruncatedToZero", [](TVAROVEWriteStream& w) { w.Gamma = 0.000009; }, "gAMA", {}, false},
        TAncillaryCase{"GammaNegative", [](TVAROVEWriteStream& w) { w.Gamma = -1; }, "gAMA", {}, false},
        TAncillaryCase{"GammaTooLarge", [](TVAROVEWriteStream& w) { w.Gamma = 1e9; }, "gAMA", {}, false},
        TAncillaryCase{
            "ChrmWhiteYZero", [](TVAROVEWriteStream& w) { w.Chrm = &kWhiteYZero; }, "cHRM", {}, false},
        TAncillaryCase{
            "GifAllZero", [](TVAROVEWriteStream& w) { w.GIFExt = &kGifAllZero; }, "gIFg", {}, false},
        TAncillaryCase{"GifDelayOnly",
                       [](TVAROVEWriteStream& w) { w.GIFExt = &kGifDelayOnly; },
                       "gIFg",
                       {0, 0, 0, 1},
                       true},
        TAncillaryCase{"PhysAspect",
                       [](TVAROVEWriteStream& w) {
                           w.PixelsPerUnitX = 3;
                           w.PixelsPerUnitY = 2;
                       },
                       "pHYs",
                       {0, 0, 0, 3, 0, 0, 0, 2, 0},
                       true},
        TAncillaryCase{"PhysInch",
                       [](TVAROVEWriteStream& w) {
                           w.UnitSpecifier = gpuInch;
                           w.PixelsPerUnitX = 72;
                           w.PixelsPerUnitY = 96;
                       },
                       "pHYs",
                       {0, 0, 0x0B, 0x12, 0, 0, 0x0E, 0xC3, 1},
                       true},
        TAncillaryCase{"PhysZeroX", [](TVAROVEWriteStream& w) { w.PixelsPerUnitY = 2; }, "pHYs", {}, false},
        TAncillaryCase{"PhysNegativeY",
                       [](TVAROVEWriteStream& w) {
                           w.PixelsPerUnitX = 2;
                           w.PixelsPerUnitY = -2;
                       },
                       "pHYs",
                       {},
                       false},
        TAncillaryCase{"SignificantBitsGiven",
                       [](TVAROVEWriteStream& w) { w.SignificantBits = 0x08070605; },
                       "sBIT",
                       {5, 6, 7},
                       true},
        TAncillaryCase{"SignificantBitsOutOfRange",
                       [](TVAROVEWriteStream& w) { w.SignificantBits = 0x090909; },
                       "sBIT",
                       {},
                       false},
        TAncillaryCase{"SignificantBitsGrey",
                       [](TVAROVEWriteStream& w) {
                           w.SignificantBits = 0x080808;
                           w.GrayScale = true;
                       },
                       "sBIT",
                       {},
                       false},
        TAncillaryCase{"EmptyComment", [](TVAROVEWriteStream& w) { w.Comment.clear(); }, "tEXt",
                       Text(std::string("Software") + '\0' + "VAROVE ver 3.3"), true}),
    [](const ::testing::TestParamInfo<TAncillaryCase>& info) { return std::string(info.param.Name); });

TEST(PngWriterText, KeywordOfUpTo79CharactersAndANonEmptyText) {
    const struct {
        std::string Keyword;
        std::string Text;
        bool Written;
    } cases[] = {{std::string(79, 'k'), "x", true}, {std::string(80, 'k'), "x", false}, {"Title", "", false}};
    for (const auto& c : cases) {
        // Writes only a signature and the one text chunk, so the parsed chunks are exactly those
        // WriteTextMes produced.
        TMemoryStream stream;
        TVAROVEWriteStream writer;
        writer.SetWriteStream(stream);
        stream.Write(kSignature, sizeof(kSignature));
        writer.WriteTextMes(c.Keyword, c.Text);
        writer.FlushStream();
        const std::vector<TChunk> chunks = ParseChunks(StreamBytes(stream));
        // A 79-character keyword is the longest accepted; an 80-character keyword or an empty text
        // writes nothing.
        ASSERT_EQ(chunks.size(), c.Written ? 1u : 0u) << c.Keyword.size();
        if (c.Written) {
            EXPECT_EQ(chunks[0].Data, Text(c.Keyword + '\0' + c.Text));
        }
    }
}

// ---- The private chunk. ----

TEST(PngWriterPrivateChunk, LayerFormCarriesTheRecordBigEndian) {
    // Negative values are included so the record shows them in two's complement, big-endian.
    const TVAROVELayerData layer{"ab", {1, -2, 0x01020304, 7}, {-1, 258}};
    TVAROVEWriteStream writer;
    writer.LayerData = &layer;
    const std::vector<TChunk> chunks = ParseChunks(Encode(writer, TBitmap(1, 1, pf24bit)));
    const TChunk* chunk = FindChunk(chunks, "tpNg");
    ASSERT_NE(chunk, nullptr);
    TBytes expected{'R', 'A',  'V',  '3',  0,    0, 0, 3, 0, 0, 0, 2, 'a', 'b',  0,    0, 0,
                    1,   0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4, 0, 0, 0, 7,   0xFF, 0xFF, 1, 2};
    // 32 zero bytes close the record, which makes the chunk the name's length plus 64 bytes: 4 + 4
    // + 4 + 2 + 16 + 4 + 32 = 66 for the name "ab".
    expected.resize(expected.size() + 32, 0);
    EXPECT_EQ(chunk->Data, expected);
    EXPECT_EQ(chunk->Data.size(), layer.Name.size() + 64);
}

TEST(PngWriterPrivateChunk, PlainFormFlagsEncodedRowsOnlyWithPasswordAndHandler) {
    const TVAROVELayerData unnamed{"", {1, 2, 3, 4}, {5, 6}};
    // A handler that does nothing; only whether one is set matters here.
    const TPNGDECodeEvent handler = [](TGLDObject&, uint8_t*, int, int, const std::string&) {};
    const struct {
        std::string Password;
        bool WithHandler;
        uint8_t Flag;
    } cases[] = {{"secret", true, 1}, {"", true, 0}, {"secret", false, 0}};
    // The flag byte after the tag is 1 only with both a password and an encode handler; an empty
    // name gives the plain 8-byte form.
    for (const auto& c : cases) {
        TVAROVEWriteStream writer;
        writer.LayerData = &unnamed;
        writer.Password = c.Password;
        if (c.WithHandler) {
            writer.OnEncode = handler;
        }
        const std::vector<TChunk> chunks = ParseChunks(Encode(writer, TBitmap(1, 1, pf24bit)));
        const TChunk* chunk = FindChunk(chunks, "tpNg");
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->Data, (TBytes{'R', 'A', 'V', '3', c.Flag, 0, 0, 0}));
    }
}

// ---- Image data. ----

std::vector<size_t> IDATSizes(const std::vector<TChunk>& chunks) {
    std::vector<size_t> sizes;
    for (const TChunk& chunk : chunks) {
        if (chunk.Type == "IDAT") {
            sizes.push_back(chunk.Data.size());
        }
    }
    return sizes;
}

TEST(PngWriterImageData, EveryIDATButTheLastHoldsIDATSizeBytes) {
    const TBitmap picture = MakeNoisePicture(300, 200, pf24bit, 11);
    // From the minimum IDAT size of 256 up to the maximum of 100000.
    for (const int idatSize : {256, 1000, 32768, 100000}) {
        TVAROVEWriteStream writer;
        writer.SetIDATSize(idatSize);
        const TBytes png = Encode(writer, picture);
        const std::vector<size_t> sizes = IDATSizes(ParseChunks(png));
        ASSERT_FALSE(sizes.empty());
        // Every chunk but the last is exactly full, and the last holds what remains, from 1 up to
        // idatSize bytes.
        for (size_t i = 0; i + 1 < sizes.size(); ++i) {
            EXPECT_EQ(sizes[i], size_t(idatSize)) << idatSize << " chunk " << i;
        }
        EXPECT_GT(sizes.back(), 0u);
        EXPECT_LE(sizes.back(), size_t(idatSize));
        ExpectSamePixels(DecodeWithLibpng(png), picture, false, nullptr, std::to_string(idatSize));
    }
}

TEST(PngWriterImageData, ExactMultipleOfIDATSizeGivesNoEmptyChunk) {
    // Stored deflate output has a size we can steer with the picture's height.
    for (int height = 1; height < 64; ++height) {
        const TBitmap picture = MakeNoisePicture(100, height, pf24bit, 5);
        // A first run with the largest IDAT size puts the whole stored stream into one chunk,
        // which gives its total length.
        TVAROVEWriteStream probe;
        probe.CompressLevel = gplNone;
        probe.SetIDATSize(TVAROVEWriteStream::kMaxIDATSize);
        const std::vector<size_t> whole = IDATSizes(ParseChunks(Encode(probe, picture)));
        ASSERT_EQ(whole.size(), 1u);
        const size_t total = whole[0];
        // The first divisor of the total in the allowed range, up to half so that at least two
        // chunks result, shows that a stream ending exactly on a chunk boundary leaves no empty
        // IDAT; the test returns after that one check.
        for (size_t divisor = TVAROVEWriteStream::kMinIDATSize; divisor <= total / 2; ++divisor) {
            if (total % divisor != 0) {
                continue;
            }
            TVAROVEWriteStream writer;
            writer.CompressLevel = gplNone;
            writer.SetIDATSize(int(divisor));
            const TBytes png = Encode(writer, picture);
            EXPECT_EQ(IDATSizes(ParseChunks(png)), std::vector<size_t>(total / divisor, divisor));
            ExpectSamePixels(DecodeWithLibpng(png), picture, false, nullptr, "exact multiple");
            return;
        }
    }
    FAIL() << "no picture height gave a stream size with a divisor in the IDAT size range";
}

TEST(PngWriterImageData, SetIDATSizeAcceptsOnlyItsRange) {
    TVAROVEWriteStream writer;
    // Just below and above the range, zero and a negative value must each throw and leave the
    // default 32768 in place.
    for (const int bad : {255, 100001, 0, -1}) {
        try {
            writer.SetIDATSize(bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const EVAROVE& error) {
            EXPECT_STREQ(error.what(), "Write PNG Param: Err IDAT Size(min:256  max:100000)");
        }
        EXPECT_EQ(writer.IDATSize(), 32768);
    }
    // Both bounds are themselves accepted.
    writer.SetIDATSize(256);
    EXPECT_EQ(writer.IDATSize(), 256);
    writer.SetIDATSize(100000);
    EXPECT_EQ(writer.IDATSize(), 100000);
}

TEST(PngWriterImageData, EmptyPictureIsRefused) {
    TVAROVEWriteStream writer;
    TMemoryStream stream;
    // A default-constructed bitmap and one of zero width with a height both count as empty.
    for (const TBitmap& empty : {TBitmap(), TBitmap(0, 5, pf24bit)}) {
        try {
            writer.SaveToStream(empty, stream);
            ADD_FAILURE() << "an empty picture was written";
        } catch (const EVAROVE& error) {
            EXPECT_STREQ(error.what(), "Write Image (PNG): the picture is empty");
            // Saving the empty picture of a window is refused in the window's language.
            EXPECT_NE(error.Message().Context(), nullptr);
        }
    }
    // Nothing reaches the stream for a refused picture, not even the signature.
    EXPECT_EQ(stream.Size(), 0);
}

// ---- Row encoding hook. ----

struct TEncodeCall {
    // Row length in bytes.
    int Length;
    // Row number counted across all passes.
    int LineNumber;
    friend bool operator==(const TEncodeCall&, const TEncodeCall&) = default;
};

std::ostream& operator<<(std::ostream& out, const TEncodeCall& c) {
    return out << '{' << c.Length << ", " << c.LineNumber << '}';
}

// Row lengths of the Adam7 passes of a 24-bit picture, pass by pass.
std::vector<TEncodeCall> ExpectedAdam7Calls(int width, int height) {
    // Each pass as {first column, column step, first row, row step}.
    constexpr int kPasses[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                   {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
    std::vector<TEncodeCall> calls;
    for (const auto& p : kPasses) {
        // Ceiling of the remaining width over the step: for width 10 and the pass starting at
        // column 4 with step 8, (10 - 4 + 7) / 8 = 1 column.
        const int columns = width > p[0] ? (width - p[0] + p[1] - 1) / p[1] : 0;
        const int rows = height > p[2] ? (height - p[2] + p[3] - 1) / p[3] : 0;
        // Passes with no columns or no rows give no calls, and line numbers keep counting from 0
        // across passes.
        for (int r = 0; columns > 0 && r < rows; ++r) {
            calls.push_back({columns * 3, int(calls.size())});
        }
    }
    return calls;
}

TEST(PngWriterEncodeHook, EveryRowPassesThroughTheHookInWritingOrder) {
    for (const TSize size : {TSize{1, 1}, TSize{10, 10}, TSize{3, 7}}) {
        const TBitmap picture = MakeNoisePicture(size.Width, size.Height, pf24bit, 9);
        TVAROVEWriteStream writer;
        std::vector<TEncodeCall> calls;
        writer.InterlaceType = gptAdam7;
        writer.Password = "pw";
        // The hook must receive the writer as sender and the password, and it records each call
        // and changes the row in place.
        writer.OnEncode = [&](TGLDObject& sender, uint8_t* row, int length, int lineNumber,
                              const std::string& password) {
            EXPECT_EQ(&sender, &writer);
            EXPECT_EQ(password, "pw");
            calls.push_back({length, lineNumber});
            for (int i = 0; i < length; ++i) {
                // XOR with 0x5A changes every byte, and the decoded file must show exactly the
                // changed bytes, so what the hook leaves in the row is what gets written.
                row[i] ^= 0x5A;
            }
        };
        const TBytes png = Encode(writer, picture);
        EXPECT_EQ(calls, ExpectedAdam7Calls(size.Width, size.Height)) << size.Width << "x" << size.Height;

        const TDecoded decoded = DecodeWithLibpng(png);
        ASSERT_TRUE(decoded.Error.empty()) << decoded.Error;
        for (int y = 0; y < size.Height; ++y) {
            for (int x = 0; x < size.Width; ++x) {
                const TColor color = picture.Pixel(x, y);
                const uint8_t* p = &decoded.RGBA[(size_t(y) * size_t(size.Width) + size_t(x)) * 4];
                ASSERT_EQ(p[0], GetRValue(color) ^ 0x5A) << x << "," << y;
                ASSERT_EQ(p[1], GetGValue(color) ^ 0x5A) << x << "," << y;
                ASSERT_EQ(p[2], GetBValue(color) ^ 0x5A) << x << "," << y;
            }
        }
    }
}

// ---- Progress and the stop flag. ----

TEST(PngWriterProgress, ReportsRiseFromStartToEndAtMostEveryFourthRow) {
    // Heights below 4, where every row may report, and larger ones, where reports thin out to at
    // most one per four rows.
    for (const int height : {2, 3, 40, 101}) {
        TBitmap picture = MakeNoisePicture(7, height, pf24bit, 2);
        std::vector<std::pair<TProgressStage, int>> reports;
        picture.OnProgress = [&](TGraphic&, TProgressStage stage, int percent, bool, const TRect&,
                                 const std::string&) { reports.emplace_back(stage, percent); };
        TVAROVEWriteStream writer;
        Encode(writer, picture);
        ASSERT_GE(reports.size(), 2u);
        EXPECT_EQ(reports.front(), std::pair(TProgressStage::psStarting, 0));
        EXPECT_EQ(reports.back(), std::pair(TProgressStage::psEnding, 100));
        for (size_t i = 1; i + 1 < reports.size(); ++i) {
            EXPECT_EQ(reports[i].first, TProgressStage::psRunning);
            // Percentages must strictly rise from one report to the next.
            EXPECT_GT(reports[i].second, reports[i - 1].second);
        }
        // One report closes the header chunks; then at most one per four rows (every row below 4 rows).
        const size_t rowReports = reports.size() - 3;
        // For 101 rows that allows at most (101 + 2) / 4 = 25 row reports.
        EXPECT_LE(rowReports, height < 4 ? size_t(height) : size_t(height + 2) / 4) << height;
        EXPECT_GE(rowReports, 1u) << height;
    }
}

// A writer whose progress callback asks to stop from a given percent on.
class TStoppingWriter : public TVAROVEWriteStream {
public:
    explicit TStoppingWriter(int stopPercent) : stopPercent_(stopPercent) {}
    // Keeps the base callback's work, then asks to stop from stopPercent on; 100 never stops, so
    // the final report is never a stop request.
    bool CallBackProc(int percent) override {
        TVAROVEWriteStream::CallBackProc(percent);
        return percent >= stopPercent_ && percent < 100;
    }

private:
    int stopPercent_;
};

TEST(PngWriterStop, StopFlagEndsTheFileQuietlyWhereItIsSet) {
    const TBitmap picture = MakeNoisePicture(200, 120, pf24bit, 8);
    const struct {
        int StopPercent;
        bool ImageData;
    } cases[] = {{1, false}, {29, false}, {60, true}};
    // Stopping at 1 or 29 percent ends before any image data, at 60 after some IDAT chunks; the
    // private chunk is written in every case and IEND in none.
    for (const auto& c : cases) {
        TStoppingWriter writer(c.StopPercent);
        // Small IDAT chunks let image data leave early, so the stop at 60 percent finds some
        // already written.
        writer.SetIDATSize(1024);
        const std::vector<TChunk> chunks = ParseChunks(Encode(writer, picture));
        ASSERT_FALSE(chunks.empty());
        EXPECT_NE(chunks.back().Type, "IEND") << c.StopPercent;
        EXPECT_EQ(FindChunk(chunks, "IDAT") != nullptr, c.ImageData) << c.StopPercent;
        EXPECT_EQ(FindChunk(chunks, "tpNg") != nullptr, true);
    }
}

// ---- Failing output. ----

TEST(PngWriterFailure, FullDiskPassesTheStreamErrorOnAndLeavesTheWriterClean) {
    const TBitmap picture = MakeNoisePicture(300, 200, pf24bit, 12);
    for (const TPNGInterlaceType interlace : {gptNone, gptAdam7}) {
        // Capacities from 0 to 150000 bytes make the stream fail at many points, from before the
        // signature to well into the image data.
        for (const int64_t capacity : {0, 20, 100, 5000, 40000, 70000, 150000}) {
            TVAROVEWriteStream writer;
            writer.InterlaceType = interlace;
            writer.FilterType = gpfJust;
            writer.SetIDATSize(4096);
            TFullDiskStream full(capacity);
            // The stream's EStreamError must come out of SaveToStream as that type.
            EXPECT_THROW(writer.SaveToStream(picture, full), EStreamError) << capacity;

            // The same writer writes a complete file afterwards: nothing of the failed write is left open.
            const TBytes png = Encode(writer, picture);
            // The complete file written afterwards by the same writer must end with IEND and
            // decode to the source pixels.
            EXPECT_EQ(ParseChunks(png).back().Type, "IEND");
            ExpectSamePixels(DecodeWithLibpng(png), picture, false, nullptr, "after failure");
        }
    }
}

}  // namespace
