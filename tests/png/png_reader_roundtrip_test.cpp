// Files written by our PNG writer read back through our reader: pixels, alpha and every side record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReaderTestSupport.h"
#include "VarovestreamWriter.h"

using namespace reader_test;

namespace {

// Deterministic pixel bytes for every row of the bitmap (row fill left alone).
void FillPattern(TBitmap& bitmap, uint32_t seed) {
    // Row length in bytes is rounded up from bits. For example, 7 pixels at 4 bits is (28 + 7) / 8
    // = 4 bytes. The padding after each row is left alone, so only these bytes need to survive the
    // round trip.
    const size_t rowBytes = (size_t(bitmap.Width()) * size_t(bitmap.BitCount()) + 7) / 8;
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (size_t i = 0; i < rowBytes; ++i) {
            // A linear congruential step makes the same seed always give the same bytes. Bits 16
            // to 23 of the state become each byte.
            seed = seed * 1103515245u + 12345u;
            row[i] = uint8_t(seed >> 16);
        }
    }
}

TPaletteEntries TestPalette(int count) {
    TPaletteEntries palette;
    for (int i = 0; i < count; ++i) {
        // Red wraps in uint8_t for i of 37 and above (37 * 7 = 259, which becomes 3). Green falls
        // from 255, so the entries differ.
        palette.push_back(TRGBQuad{uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 13), 0});
    }
    return palette;
}

Bytes Write(const TBitmap& bitmap, const std::function<void(TVAROVEWriteStream&)>& setup) {
    TMemoryStream stream;
    TVAROVEWriteStream writer;
    // The caller's setup runs on the fresh writer before it saves, so each test sets only the
    // options it needs.
    setup(writer);
    writer.SaveToStream(bitmap, stream);
    return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

// A 5- or 6-bit field widened to 8 bits by repeating its top bits.
uint8_t Widen(unsigned value, int bits) { return uint8_t(value << (8 - bits) | value >> (2 * bits - 8)); }

struct FormatCase {
    const char* Name;
    TPixelFormat Format;
    int Colors;  // palette entries; 0 for direct colour
    // The same pattern-filled 8-bit bitmap is passed as the writer's alpha bitmap whenever this is
    // set.
    bool WithAlpha;
    // This is passed to the reader's KeepHighColor. With it set, 16-bit pictures must come back in
    // their own format. The 15-bit case leaves it off and is checked as 24-bit output.
    bool KeepHighColor;
};

TEST(PngReaderRoundTrip, EveryPixelFormatReadsBackAsWritten) {
    const std::vector<FormatCase> formats = {
        {"1bit", pf1bit, 2, false, false},
        {"4bit", pf4bit, 16, false, false},
        {"8bit", pf8bit, 256, false, false},
        {"8bit_short_palette", pf8bit, 40, false, false},
        {"24bit", pf24bit, 0, false, false},
        {"24bit_alpha", pf24bit, 0, true, false},
        {"32bit", pf32bit, 0, false, false},
        {"16bit_kept", pf16bit, 0, false, true},
        {"16bit_alpha_kept", pf16bit, 0, true, true},
        {"15bit_widened", pf15bit, 0, false, false},
    };
    // 300 pixels make rows long enough to be inflated straight into place for most formats.
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {7, 5}, {33, 9}, {300, 11}};
    const std::vector<TPNGFilterType> filters = {gpfNone, gpfJust, gpfPaeth};
    for (const FormatCase& format : formats) {
        for (const auto& size : sizes) {
            for (const bool adam7 : {false, true}) {
                for (const TPNGFilterType filter : filters) {
                    SCOPED_TRACE(std::string(format.Name) + " " + std::to_string(size.first) + "x" +
                                 std::to_string(size.second) + (adam7 ? " adam7" : "") + " filter " +
                                 std::to_string(int(filter)));
                    TBitmap source(size.first, size.second, format.Format);
                    if (format.Colors > 0) {
                        source.SetPalette(TestPalette(format.Colors));
                    }
                    // The seed depends on the size, so pictures of different sizes get different
                    // bytes.
                    FillPattern(source, uint32_t(size.first * 31 + size.second));
                    // This only matters when the palette has fewer entries than the pixel depth
                    // can index. For 8bit_short_palette, 40 < 256, so each byte is reduced modulo
                    // 40. A byte of 200, for example, becomes 0.
                    if (format.Colors > 0 && format.Colors < (1 << source.BitCount())) {
                        // Indices within the palette only.
                        for (int y = 0; y < source.Height(); ++y) {
                            for (int x = 0; x < source.Width(); ++x) {
                                source.ScanLine(y)[x] = uint8_t(source.ScanLine(y)[x] % format.Colors);
                            }
                        }
                    }
                    TBitmap alpha(size.first, size.second, pf8bit);
                    FillPattern(alpha, 99);

                    const Bytes file = Write(source, [&](TVAROVEWriteStream& writer) {
                        writer.InterlaceType = adam7 ? gptAdam7 : gptNone;
                        writer.FilterType = filter;
                        // A small IDAT size checks that the reader joins the compressed data
                        // across many records.
                        writer.SetIDATSize(256);
                        writer.AlphaBitmap = format.WithAlpha ? &alpha : nullptr;
                    });
                    Decoded out;
                    Decode(file, out,
                           [&](TVAROVEReadStream& reader) { reader.KeepHighColor = format.KeepHighColor; });
                    ASSERT_EQ(out.Error, "");
                    ASSERT_EQ(out.Bitmap.Width(), size.first);
                    ASSERT_EQ(out.Bitmap.Height(), size.second);
                    // Adam7 is reported as interlace method 1; no interlacing is 0.
                    EXPECT_EQ(out.InterlaceMethod, adam7 ? 1 : 0);
                    EXPECT_EQ(out.HasAlpha, format.WithAlpha);
                    if (format.WithAlpha) {
                        // The alpha bitmap is compared as raw bytes, so the reader must return
                        // exactly the values the writer was given.
                        EXPECT_EQ(PixelBytes(out.Alpha), PixelBytes(alpha));
                    }
                    switch (format.Format) {
                        case pf32bit:
                            for (int y = 0; y < size.second; ++y) {
                                for (int x = 0; x < size.first; ++x) {
                                    // For 32-bit pictures only the first three bytes of each
                                    // source pixel are compared, as a colour. The fourth byte is
                                    // not checked.
                                    const uint8_t* p = source.ScanLine(y) + 4 * x;
                                    ASSERT_EQ(BgrAt(out.Bitmap, x, y),
                                              uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
                                }
                            }
                            break;
                        case pf15bit:
                            // The 15-bit picture is written as 24-bit colour, which the reader
                            // reports as the source depth.
                            EXPECT_EQ(out.SourceBitDepth, 24);
                            for (int y = 0; y < size.second; ++y) {
                                for (int x = 0; x < size.first; ++x) {
                                    // Each 5-bit field is widened to 8 bits by repeating its top
                                    // bits, for example 31 becomes 248 | 7 = 255. The low five
                                    // bits are expected in the top byte of BgrAt's result, as byte
                                    // 0 of a 32-bit pixel is.
                                    const unsigned word = WordAt(source, x, y);
                                    const uint32_t expected = uint32_t(Widen(word & 31, 5)) << 16 |
                                                              uint32_t(Widen((word >> 5) & 31, 5)) << 8 |
                                                              Widen((word >> 10) & 31, 5);
                                    ASSERT_EQ(BgrAt(out.Bitmap, x, y), expected);
                                }
                            }
                            break;
                        default:
                            EXPECT_EQ(out.Bitmap.PixelFormat(), format.Format);
                            EXPECT_EQ(out.Bitmap.Palette(), source.Palette());
                            // The remaining formats, including the kept 16-bit ones, must match
                            // byte for byte with the same pixel format and palette.
                            EXPECT_EQ(PixelBytes(out.Bitmap), PixelBytes(source));
                    }
                }
            }
        }
    }
}

TEST(PngReaderRoundTrip, GreyPicturesReadBackAsGrey) {
    TBitmap source(9, 4, pf8bit);
    TPaletteEntries grays;
    for (int i = 0; i < 256; ++i) {
        grays.push_back(TRGBQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0});
    }
    // The 256-level grey palette, together with GrayScale on the writer, makes the file a grey
    // image. The reader must rebuild that same palette.
    source.SetPalette(grays);
    FillPattern(source, 5);
    TBitmap alpha(9, 4, pf8bit);
    FillPattern(alpha, 6);
    for (const bool withAlpha : {false, true}) {
        SCOPED_TRACE(withAlpha);
        const Bytes file = Write(source, [&](TVAROVEWriteStream& writer) {
            writer.GrayScale = true;
            writer.AlphaBitmap = withAlpha ? &alpha : nullptr;
        });
        Decoded out;
        Decode(file, out);
        ASSERT_EQ(out.Error, "");
        EXPECT_TRUE(out.GrayScale);
        EXPECT_EQ(out.Bitmap.Palette(), grays);
        EXPECT_EQ(PixelBytes(out.Bitmap), PixelBytes(source));
        EXPECT_EQ(out.HasAlpha, withAlpha);
        if (withAlpha) {
            EXPECT_EQ(PixelBytes(out.Alpha), PixelBytes(alpha));
        }
    }
}

TEST(PngReaderRoundTrip, SideRecordsAndEncodedRowsSurviveTheTrip) {
    TBitmap source(6, 5, pf24bit);
    FillPattern(source, 17);
    const TPNGTime time = PNGTime(2031, 12, 31, 23, 59, 60);
    const TPNGChromaticities chrm{31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    const TPNGGIFExtension gif{2, 1, {0x00, 0x64}};
    // The layer name is a non-ASCII UTF-8 string, and its offsets mix positive and negative
    // values.
    const TVAROVELayerData layer{"レイヤー 1", {10, -20, 30, -40}, {5, -6}};
    constexpr uint8_t kKey = 0xA5;
    // XOR with a fixed key undoes itself. Pixels match after the trip only if the reader applies
    // OnDecode to the same row bytes that OnEncode changed.
    const auto xorRow = [](TGLDObject&, uint8_t* row, int length, int, const std::string&) {
        for (int i = 0; i < length; ++i) {
            row[i] ^= kKey;
        }
    };
    const Bytes file = Write(source, [&](TVAROVEWriteStream& writer) {
        writer.Comment = "first line\r\nsecond";
        writer.BGColor = RGBColor(1, 2, 3);
        writer.TransColor = RGBColor(4, 5, 6);
        writer.Gamma = 0.45;
        writer.UnitSpecifier = gpuMeter;
        writer.PixelsPerUnitX = 3780;
        writer.PixelsPerUnitY = 2835;
        writer.UseSystemTime = false;
        writer.Time = &time;
        writer.Chrm = &chrm;
        writer.GIFExt = &gif;
        writer.LayerData = &layer;
        writer.Password = "secret";
        writer.OnEncode = xorRow;
        writer.FilterType = gpfJust;
    });
    std::string askedWith;
    Decoded out;
    Decode(file, out, [&](TVAROVEReadStream& reader) {
        // The reader passes the handler an empty string, as the askedWith check shows. The handler
        // must fill in the password the writer used.
        reader.OnPassword = [&](TGLDObject&, std::string& password) {
            askedWith = password;
            password = "secret";
        };
        reader.OnDecode = xorRow;
    });
    ASSERT_EQ(out.Error, "");
    EXPECT_EQ(askedWith, "");
    EXPECT_EQ(PixelBytes(out.Bitmap), PixelBytes(source));
    EXPECT_EQ(out.Comment, "first line\r\nsecond\r\n");
    EXPECT_EQ(out.BGColor, RGBColor(1, 2, 3));
    EXPECT_EQ(out.TransColor, RGBColor(4, 5, 6));
    EXPECT_TRUE(out.Bitmap.Transparent());
    EXPECT_EQ(out.Bitmap.TransparentColor(), RGBColor(4, 5, 6));
    EXPECT_DOUBLE_EQ(out.Gamma, 0.45);
    // gpuMeter on the writer is read back as resolution unit 1.
    EXPECT_EQ(out.ResolutionUnit, 1);
    EXPECT_EQ(out.ResolutionX, 3780u);
    EXPECT_EQ(out.ResolutionY, 2835u);
    EXPECT_EQ(out.Time, time);
    EXPECT_EQ(out.Chrm, chrm);
    EXPECT_EQ(out.GIFExt, gif);
    EXPECT_EQ(out.Layer, layer);
    EXPECT_EQ(out.SignificantBits, 0u);
}

TEST(PngReaderRoundTrip, PaletteTransparencyReadsBackAsTheTransparentColour) {
    TBitmap source(5, 3, pf4bit);
    source.SetPalette(TestPalette(16));
    FillPattern(source, 3);
    // Palette entry 9 serves as the transparent colour. The writer must record it, and the reader
    // must turn it back into the bitmap's transparent colour.
    const TColor transparent =
        RGBColor(source.Palette()[9].Red, source.Palette()[9].Green, source.Palette()[9].Blue);
    source.SetTransparentColor(transparent);
    source.SetTransparent(true);
    Decoded out;
    Decode(Write(source, [](TVAROVEWriteStream&) {}), out);
    ASSERT_EQ(out.Error, "");
    EXPECT_TRUE(out.Bitmap.Transparent());
    EXPECT_EQ(out.Bitmap.TransparentColor(), transparent);
    EXPECT_FALSE(out.HasAlpha);
    // Palette transparency gives no alpha bitmap, so HasAlpha stays false and the alpha bitmap is
    // empty.
    EXPECT_TRUE(out.Alpha.Empty());
}

}  // namespace
