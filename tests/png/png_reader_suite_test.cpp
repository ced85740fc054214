// Every PngSuite image through our reader, compared with what libpng reads from the same file.

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "ReaderTestSupport.h"

using namespace reader_test;

namespace {

// The suite is read from the pngsuite folder under the test data directory that the build passes
// in as TESSARD_TEST_DATA_DIR.
const std::string kSuiteDir = std::string(TESSARD_TEST_DATA_DIR) + "/pngsuite";

// What libpng reads: rows of raw samples (interlacing undone) and the ancillary chunks.
struct Reference {
    int Width = 0;
    int Height = 0;
    int BitDepth = 0;
    int ColorType = 0;
    int Interlace = 0;
    // One buffer per image row, png_get_rowbytes long. Samples stay packed as the file stores
    // them: sub-byte samples several to a byte, and 16-bit samples high byte first, because
    // interlace handling is the only transform requested.
    std::vector<Bytes> Rows;
    std::vector<png_color> Palette;
    // Set only for palette images, with one alpha value per tRNS entry. Grey and RGB images put
    // their single tRNS sample into TransColor instead.
    std::optional<std::vector<uint8_t>> TransAlpha;
    std::optional<png_color_16> TransColor;
    std::optional<png_color_16> Background;
    std::optional<png_fixed_point> Gamma;
    std::optional<png_color_8> SignificantBits;
    std::optional<png_time> Time;
    // Fixed-point values in the argument order of png_get_cHRM_fixed: white x and y, then red,
    // green and blue x and y.
    std::optional<std::array<png_fixed_point, 8>> Chrm;
    // These stay zero when the file has no pHYs, and the reader's resolution fields are compared
    // with them as they are.
    uint32_t ResX = 0;
    uint32_t ResY = 0;
    int ResUnit = 0;
    // The uncompressed texts keyed exactly "Comment", joined the way ReadWithLibpng builds them.
    std::string Comment;
};

// Read position for ReadFromMemory. Data must outlive the libpng read, and Offset counts the bytes
// already handed out.
struct MemoryInput {
    const Bytes* Data;
    size_t Offset = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // A request past the end of the buffer raises png_error, which longjmps back to the setjmp in
    // ReadWithLibpng. A truncated file therefore ends as a refused one instead of a read beyond
    // the vector.
    if (input->Offset + count > input->Data->size()) {
        png_error(png, "read past the end");
    }
    std::memcpy(out, input->Data->data() + input->Offset, count);
    input->Offset += count;
}

// Reads with libpng, ignoring chunk CRCs as our reader does. False when libpng refuses the file.
bool ReadWithLibpng(const Bytes& file, Reference& ref) {
    // No error or warning callbacks are given, so libpng's default handling reports errors by a
    // longjmp to png_jmpbuf.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryInput input{&file};
    // The jump target is set before any call that can fail. On a jump both structures are freed
    // and the file counts as refused, and ref may be left partly filled.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &input, ReadFromMemory);
    // Bad CRCs in critical and ancillary chunks alike are ignored and the chunk data used, so
    // files with damaged CRCs still give a reference to compare against.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_read_info(png, info);
    ref.Width = int(png_get_image_width(png, info));
    ref.Height = int(png_get_image_height(png, info));
    ref.BitDepth = png_get_bit_depth(png, info);
    ref.ColorType = png_get_color_type(png, info);
    ref.Interlace = png_get_interlace_type(png, info);
    // Asks libpng to undo Adam7 so that png_read_image fills whole rows. It has to come before
    // png_read_update_info, which fixes the row size.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Rows are sized after png_read_update_info, once the row byte count reflects the transforms
    // set.
    ref.Rows.assign(size_t(ref.Height), Bytes(png_get_rowbytes(png, info)));
    std::vector<png_bytep> rows;
    for (Bytes& row : ref.Rows) {
        rows.push_back(row.data());
    }
    png_read_image(png, rows.data());
    // Reads the chunks after the image data into the same info structure, so a tIME or Comment
    // placed after IDAT is seen by the queries below.
    png_read_end(png, info);

    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (png_get_PLTE(png, info, &palette, &paletteCount)) {
        ref.Palette.assign(palette, palette + paletteCount);
    }
    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColor = nullptr;
    if (png_get_tRNS(png, info, &transAlpha, &transCount, &transColor)) {
        // tRNS holds one alpha per palette entry for palette images and a single sample for grey
        // and RGB images, so the two forms land in different fields.
        if (ref.ColorType == PNG_COLOR_TYPE_PALETTE) {
            ref.TransAlpha = std::vector<uint8_t>(transAlpha, transAlpha + transCount);
        } else {
            ref.TransColor = *transColor;
        }
    }
    png_color_16p background = nullptr;
    if (png_get_bKGD(png, info, &background)) {
        ref.Background = *background;
    }
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, info, &gamma)) {
        ref.Gamma = gamma;
    }
    png_color_8p sbit = nullptr;
    if (png_get_sBIT(png, info, &sbit)) {
        ref.SignificantBits = *sbit;
    }
    png_timep time = nullptr;
    if (png_get_tIME(png, info, &time)) {
        ref.Time = *time;
    }
    std::array<png_fixed_point, 8> chrm{};
    if (png_get_cHRM_fixed(png, info, &chrm[0], &chrm[1], &chrm[2], &chrm[3], &chrm[4], &chrm[5], &chrm[6],
                           &chrm[7])) {
        ref.Chrm = chrm;
    }
    png_uint_32 resX = 0;
    png_uint_32 resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit)) {
        ref.ResX = resX;
        ref.ResY = resY;
        ref.ResUnit = unit;
    }
    png_textp texts = nullptr;
    int textCount = 0;
    // png_get_text lists every text chunk libpng kept, from before and after the image, compressed
    // ones included.
    png_get_text(png, info, &texts, &textCount);
    for (int i = 0; i < textCount; ++i) {
        // Only uncompressed texts with the exact key "Comment" and some text count. Each ends with
        // CRLF and a later one is preceded by another CRLF, so "A" then "B" give "A\r\n\r\nB\r\n".
        if (texts[i].compression == PNG_TEXT_COMPRESSION_NONE && std::strcmp(texts[i].key, "Comment") == 0 &&
            texts[i].text_length > 0) {
            ref.Comment += (ref.Comment.empty() ? "" : "\r\n") + std::string(texts[i].text) + "\r\n";
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Samples per pixel for a colour type; palette and grey images have one.
int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 1;
    }
}

// Sample s of pixel x, cut to 8 bits (high byte of 16-bit samples; sub-byte samples as they are).
int SampleAt(const Reference& ref, int x, int y, int s) {
    const Bytes& row = ref.Rows[size_t(y)];
    const int index = x * Channels(ref.ColorType) + s;
    switch (ref.BitDepth) {
        case 16:
            // 16-bit samples are stored high byte first, so byte 2·index is the high byte.
            return row[size_t(2 * index)];
        case 8:
            return row[size_t(index)];
        default: {
            // Sub-byte samples are packed from the high bit down. For a 2-bit grey sample at index
            // 5, the sample starts at bit 10, which is in byte 1, so the byte is shifted right by
            // 8 - 2 - 2 = 4 and masked with 3.
            const int bit = index * ref.BitDepth;
            return (row[size_t(bit / 8)] >> (8 - ref.BitDepth - bit % 8)) & ((1 << ref.BitDepth) - 1);
        }
    }
}

// The grey level our grey palette gives a sample of the image's bit depth.
uint8_t GrayLevel(int sample, int bitDepth) {
    if (bitDepth == 16) {
        return uint8_t(sample >> 8);
    }
    if (bitDepth < 8) {
        // Low depths are spread over 0..255: a 2-bit 1 gives 255/3 = 85 and a 4-bit 15 gives 255.
        // 8-bit samples are taken as they are.
        return uint8_t(sample * 255 / ((1 << bitDepth) - 1));
    }
    return uint8_t(sample);
}

// 16-bit tRNS and bKGD samples keep their high byte. For 8-bit images the uint8_t cast keeps the
// low byte.
TColor ColorOf(const png_color_16& c, int bitDepth) {
    const int shift = bitDepth == 16 ? 8 : 0;
    return RGBColor(uint8_t(c.red >> shift), uint8_t(c.green >> shift), uint8_t(c.blue >> shift));
}

// Colour of the PLTE entry at index; the index has to lie inside the palette.
TColor PaletteColorOf(const Reference& ref, int index) {
    const png_color& c = ref.Palette[size_t(index)];
    return RGBColor(c.red, c.green, c.blue);
}

// Grey and palette images keep their depth up to 8 bits, except that 2 bits become a 4-bit bitmap
// and 16-bit grey becomes 8-bit. Grey with alpha gives an 8-bit grey bitmap beside the alpha
// bitmap, and RGB and RGBA give 24 bits.
int ExpectedBitCount(const Reference& ref) {
    switch (ref.ColorType) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE:
            return ref.BitDepth == 2 ? 4 : std::min(ref.BitDepth, 8);
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 8;
        default:
            return 24;
    }
}

// Palette entries come in blue, green, red, reserved order. Grey images get an even ramp of
// 2^depth levels below 8 bits (2 bits give 0, 85, 170, 255) and 256 levels otherwise. Colour
// images expect no palette.
std::vector<TRGBQuad> ExpectedPalette(const Reference& ref) {
    std::vector<TRGBQuad> palette;
    if (ref.ColorType == PNG_COLOR_TYPE_PALETTE) {
        for (const png_color& c : ref.Palette) {
            palette.push_back(TRGBQuad{c.blue, c.green, c.red, 0});
        }
    } else if ((ref.ColorType & PNG_COLOR_MASK_COLOR) == 0) {
        const int levels = ref.BitDepth < 8 ? 1 << ref.BitDepth : 256;
        for (int i = 0; i < levels; ++i) {
            const uint8_t grey = uint8_t(i * 255 / (levels - 1));
            palette.push_back(TRGBQuad{grey, grey, grey, 0});
        }
    }
    return palette;
}

// Our alpha per palette index: 255 until tRNS sets it, for the palette's entries only.
std::array<uint8_t, 256> AlphaTable(const Reference& ref) {
    // Needs TransAlpha to be set. Entries beyond the tRNS table stay 255, and tRNS values past the
    // palette's length are dropped by the min.
    std::array<uint8_t, 256> table{};
    table.fill(255);
    const size_t covered = std::min(ref.TransAlpha->size(), ref.Palette.size());
    std::copy_n(ref.TransAlpha->begin(), covered, table.begin());
    return table;
}

// The palette index that tRNS makes the one fully transparent entry, when it does.
std::optional<int> SingleTransparentIndex(const Reference& ref) {
    const std::array<uint8_t, 256> table = AlphaTable(ref);
    std::optional<int> found;
    for (size_t i = 0; i < ref.Palette.size(); ++i) {
        // The first zero entry is taken. A second zero, or any value from 1 to 254, rules out a
        // single index. So {255, 255, 0} gives 2, while {0, 0}, {255, 128, 0} and an all-opaque
        // table give none.
        if (table[i] == 0 && !found) {
            found = int(i);
        } else if (table[i] != 255) {
            return std::nullopt;
        }
    }
    return found;
}

// Compares pixels and, for images with an alpha channel, the alpha bitmap. It stops after five
// mismatches so a broken decode does not flood the log.
void ExpectPixels(const Decoded& ours, const Reference& ref) {
    const TBitmap& bitmap = ours.Bitmap;
    const bool alphaChannel = (ref.ColorType & PNG_COLOR_MASK_ALPHA) != 0;
    const bool color = ref.ColorType == PNG_COLOR_TYPE_RGB || ref.ColorType == PNG_COLOR_TYPE_RGB_ALPHA;
    int mismatches = 0;
    for (int y = 0; y < ref.Height && mismatches < 5; ++y) {
        for (int x = 0; x < ref.Width && mismatches < 5; ++x) {
            // RGB and RGBA pixels compare as colours. Grey, grey with alpha and palette pixels
            // compare their bitmap index with sample 0 cut to 8 bits.
            if (color) {
                // Sample 0 is red, so the expected word holds blue in bits 16-23, green in 8-15
                // and red in 0-7, the layout BgrAt is compared in.
                const uint32_t expected = uint32_t(SampleAt(ref, x, y, 2)) << 16 |
                                          uint32_t(SampleAt(ref, x, y, 1)) << 8 |
                                          uint32_t(SampleAt(ref, x, y, 0));
                if (BgrAt(bitmap, x, y) != expected) {
                    ++mismatches;
                    ADD_FAILURE() << "pixel " << x << "," << y << " BGR " << std::hex << BgrAt(bitmap, x, y)
                                  << " expected " << expected;
                }
            } else if (IndexAt(bitmap, x, y) != SampleAt(ref, x, y, 0)) {
                ++mismatches;
                ADD_FAILURE() << "pixel " << x << "," << y << " index " << IndexAt(bitmap, x, y)
                              << " expected " << SampleAt(ref, x, y, 0);
            }
            if (alphaChannel) {
                // The alpha sample is the last of the pixel. The alpha bitmap stores 255 minus it,
                // so an opaque 255 is expected as 0.
                const int alpha = SampleAt(ref, x, y, Channels(ref.ColorType) - 1);
                if (ours.Alpha.ScanLine(y)[x] != 255 - alpha) {
                    ++mismatches;
                    ADD_FAILURE() << "alpha " << x << "," << y << " is " << int(ours.Alpha.ScanLine(y)[x])
                                  << " expected " << 255 - alpha;
                }
            }
        }
    }
}

// Works out the single transparent colour the reader should report. It comes from a grey or RGB
// tRNS sample, or from a palette tRNS with exactly one fully transparent entry. Any other palette
// tRNS must give an alpha bitmap instead.
void ExpectTransparency(const Decoded& ours, const Reference& ref) {
    std::optional<TColor> transparent;
    if (ref.TransColor) {
        // Grey samples go through the grey palette's levels, so a 2-bit tRNS of 1 is expected as
        // RGB(85, 85, 85).
        transparent = ref.ColorType == PNG_COLOR_TYPE_GRAY
                          ? RGBColor(GrayLevel(ref.TransColor->gray, ref.BitDepth),
                                     GrayLevel(ref.TransColor->gray, ref.BitDepth),
                                     GrayLevel(ref.TransColor->gray, ref.BitDepth))
                          : ColorOf(*ref.TransColor, ref.BitDepth);
    }
    // Palette alpha means a tRNS that is not a single transparent entry, including one that leaves
    // every entry opaque.
    const bool paletteAlpha = ref.TransAlpha && !SingleTransparentIndex(ref);
    if (ref.TransAlpha && !paletteAlpha) {
        // SingleTransparentIndex holds a value here, because TransAlpha is set and paletteAlpha is
        // false.
        transparent = PaletteColorOf(ref, *SingleTransparentIndex(ref));
    }
    EXPECT_EQ(ours.Bitmap.Transparent(), transparent.has_value());
    // Without a transparent colour, TransColor is expected to be clNone.
    EXPECT_EQ(ours.TransColor, transparent.value_or(clNone));
    if (transparent) {
        EXPECT_EQ(ours.Bitmap.TransparentColor(), *transparent);
    }

    const bool alphaChannel = (ref.ColorType & PNG_COLOR_MASK_ALPHA) != 0;
    EXPECT_EQ(ours.HasAlpha, alphaChannel || paletteAlpha);
    // An alpha channel or palette alpha calls for an 8-bit alpha bitmap the size of the picture;
    // otherwise the alpha bitmap must stay empty.
    if (alphaChannel || paletteAlpha) {
        ASSERT_EQ(ours.Alpha.PixelFormat(), pf8bit);
        ASSERT_EQ(ours.Alpha.Width(), ref.Width);
        ASSERT_EQ(ours.Alpha.Height(), ref.Height);
    } else {
        EXPECT_TRUE(ours.Alpha.Empty());
    }
    if (paletteAlpha) {
        const std::array<uint8_t, 256> table = AlphaTable(ref);
        for (int y = 0; y < ref.Height; ++y) {
            for (int x = 0; x < ref.Width; ++x) {
                // Each pixel's alpha byte is 255 minus the tRNS alpha of its palette index.
                ASSERT_EQ(ours.Alpha.ScanLine(y)[x], 255 - table[size_t(SampleAt(ref, x, y, 0))])
                    << x << "," << y;
            }
        }
    }
}

// Checks everything besides pixels and transparency against libpng's view of the header and
// ancillary chunks.
void ExpectSideResults(const Decoded& ours, const Reference& ref) {
    const bool color = (ref.ColorType & PNG_COLOR_MASK_COLOR) != 0;
    // Only the colour bit decides, so grey with alpha counts as grayscale and palette images do
    // not.
    EXPECT_EQ(ours.GrayScale, !color);
    EXPECT_EQ(ours.InterlaceMethod, ref.Interlace);
    // RGB and RGBA report the bits of their three colour samples without alpha, so 16-bit RGBA
    // gives 48. Grey, grey with alpha and palette images report the sample depth.
    EXPECT_EQ(ours.SourceBitDepth, (ref.ColorType & ~PNG_COLOR_MASK_ALPHA) == PNG_COLOR_TYPE_RGB
                                       ? 3 * ref.BitDepth
                                       : ref.BitDepth);
    // gAMA is stored times 100000, so 45455 becomes 0.45455, and a missing gAMA is expected as
    // 0.0. The exact comparison expects the reader to divide the same way.
    EXPECT_EQ(ours.Gamma, ref.Gamma ? *ref.Gamma / 100000.0 : 0.0);
    EXPECT_EQ(ours.ResolutionX, ref.ResX);
    EXPECT_EQ(ours.ResolutionY, ref.ResY);
    EXPECT_EQ(ours.ResolutionUnit, ref.ResUnit);
    EXPECT_EQ(ours.Comment, ref.Comment);

    uint32_t sbit = 0;
    if (ref.SignificantBits && color) {
        // Red, green and blue sBIT values go in bytes 0 to 2, and alpha in byte 3 when there is an
        // alpha channel. Grey images, with or without alpha, expect 0 even when they carry an sBIT
        // chunk.
        sbit = ref.SignificantBits->red | ref.SignificantBits->green << 8 | ref.SignificantBits->blue << 16;
        if (ref.ColorType & PNG_COLOR_MASK_ALPHA) {
            sbit |= uint32_t(ref.SignificantBits->alpha) << 24;
        }
    }
    EXPECT_EQ(ours.SignificantBits, sbit);

    TColor background = clNone;
    if (ref.Background) {
        // A palette bKGD gives the PLTE entry's colour. RGB takes the high bytes of 16-bit
        // samples, and grey goes through the grey palette's levels.
        if (ref.ColorType == PNG_COLOR_TYPE_PALETTE) {
            background = PaletteColorOf(ref, ref.Background->index);
        } else if (color) {
            background = ColorOf(*ref.Background, ref.BitDepth);
        } else {
            const uint8_t level = GrayLevel(ref.Background->gray, ref.BitDepth);
            background = RGBColor(level, level, level);
        }
    }
    EXPECT_EQ(ours.BGColor, background);

    // Without tIME, the default TPNGTime is expected.
    const TPNGTime time = ref.Time ? PNGTime(ref.Time->year, ref.Time->month, ref.Time->day, ref.Time->hour,
                                             ref.Time->minute, ref.Time->second)
                                   : TPNGTime{};
    EXPECT_EQ(ours.Time, time);
    TPNGChromaticities chrm;
    if (ref.Chrm) {
        // Each fixed-point value is expected back unchanged as an unsigned number.
        chrm =
            TPNGChromaticities{uint32_t((*ref.Chrm)[0]), uint32_t((*ref.Chrm)[1]), uint32_t((*ref.Chrm)[2]),
                               uint32_t((*ref.Chrm)[3]), uint32_t((*ref.Chrm)[4]), uint32_t((*ref.Chrm)[5]),
                               uint32_t((*ref.Chrm)[6]), uint32_t((*ref.Chrm)[7])};
    }
    EXPECT_EQ(ours.Chrm, chrm);
}

// The corrupted files: the error they raise, or "" when reading ends quietly without a picture.
const std::map<std::string, std::string> kCorruptFiles = {
    {"xc1n0g08", "Read Header(PNG): Error ColorType"},
    {"xc9n2c08", "Read Header(PNG): Error ColorType"},
    {"xcrn0g04", "PNG LoadStream: Not PNG Format"},
    {"xd0n2c08", "Read Header(PNG): Error BitDepth"},
    {"xd3n2c08", "Read Header(PNG): Error BitDepth"},
    {"xd9n2c08", "Read Header(PNG): Error BitDepth"},
    {"xdtn0g01", ""},
    {"xlfn0g04", "PNG LoadStream: Not PNG Format"},
    {"xs1n0g01", "PNG LoadStream: Not PNG Format"},
    {"xs2n0g01", "PNG LoadStream: Not PNG Format"},
    {"xs4n0g01", "PNG LoadStream: Not PNG Format"},
    {"xs7n0g01", "PNG LoadStream: Not PNG Format"},
};

// Test names are the file stems, sorted so the instances run in a stable order.
std::vector<std::string> SuiteNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kSuiteDir)) {
        if (entry.path().extension() == ".png") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Parameterised by the stem of each PngSuite file.
class PngSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(PngSuite, DecodesLikeLibpngOrFailsAsCorruptFilesShould) {
    const std::string name = GetParam();
    const Bytes file = ReadFileBytes(kSuiteDir + "/" + name + ".png");
    Decoded ours;
    // A caller's bitmap that a file without picture must leave as it is.
    ours.Bitmap.SetPixelFormat(pf24bit);
    ours.Bitmap.SetSize(3, 2);
    ours.Bitmap.SetPixel(1, 1, RGBColor(200, 10, 20));
    // Decode reports failures through ours.Error.
    Decode(file, ours);

    // Files listed as corrupt have only their message checked. An empty message means reading
    // ended without a picture, so the prepared bitmap must be left as it was.
    const auto corrupt = kCorruptFiles.find(name);
    if (corrupt != kCorruptFiles.end()) {
        EXPECT_EQ(ours.Error, corrupt->second);
        if (corrupt->second.empty()) {
            EXPECT_EQ(ours.Bitmap.Width(), 3);
            EXPECT_EQ(ours.Bitmap.Pixel(1, 1), RGBColor(200, 10, 20));
        }
        return;
    }
    Reference ref;
    // Every file not listed as corrupt must be accepted by libpng, or there is nothing to compare
    // with.
    ASSERT_TRUE(ReadWithLibpng(file, ref)) << "libpng refuses " << name;
    ASSERT_EQ(ours.Error, "");
    ASSERT_EQ(ours.Bitmap.Width(), ref.Width);
    ASSERT_EQ(ours.Bitmap.Height(), ref.Height);
    // Asserted rather than expected, so a wrong format stops the test before the pixel checks read
    // the bitmap in a layout it does not have.
    ASSERT_EQ(ours.Bitmap.BitCount(), ExpectedBitCount(ref));
    EXPECT_EQ(ours.Bitmap.Palette(), ExpectedPalette(ref));
    ExpectPixels(ours, ref);
    ExpectTransparency(ours, ref);
    ExpectSideResults(ours, ref);
}

INSTANTIATE_TEST_SUITE_P(AllFiles, PngSuite, ::testing::ValuesIn(SuiteNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Pairs each interlaced file with the file whose name has 'n' in place of 'i' at index 3, and
// expects both to decode to the same bytes.
TEST(PngSuiteTwins, InterlacedAndPlainFilesDecodeToTheSameBitmaps) {
    int pairs = 0;
    for (const std::string& name : SuiteNames()) {
        // basi0g01 / basn0g01, s01i3p01 / s01n3p01, ...
        const bool basic = name.rfind("basi", 0) == 0;
        // Eight-character names starting with 's' and with 'i' at index 3. The twin file must
        // exist in the folder.
        const bool sized = name.size() == 8 && name[0] == 's' && name[3] == 'i';
        if (!basic && !sized) {
            continue;
        }
        std::string twin = name;
        twin[3] = 'n';
        SCOPED_TRACE(name + " / " + twin);
        Decoded interlaced;
        Decoded plain;
        Decode(ReadFileBytes(kSuiteDir + "/" + name + ".png"), interlaced);
        Decode(ReadFileBytes(kSuiteDir + "/" + twin + ".png"), plain);
        ASSERT_EQ(interlaced.Error, "");
        ASSERT_EQ(plain.Error, "");
        EXPECT_EQ(interlaced.InterlaceMethod, 1);
        EXPECT_EQ(plain.InterlaceMethod, 0);
        EXPECT_EQ(interlaced.Bitmap.BitCount(), plain.Bitmap.BitCount());
        EXPECT_EQ(interlaced.Bitmap.Palette(), plain.Bitmap.Palette());
        EXPECT_EQ(PixelBytes(interlaced.Bitmap), PixelBytes(plain.Bitmap));
        EXPECT_EQ(PixelBytes(interlaced.Alpha), PixelBytes(plain.Alpha));
        ++pairs;
    }
    // Fails when no pair was found, which would otherwise pass with nothing checked.
    EXPECT_GT(pairs, 0);
}

}  // namespace
