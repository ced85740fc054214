// Our JPEG, GIF and WebP plug-ins, loaded from the build's plugins/ folder through the host, on
// pictures written by Python's PIL (tests/data/plugins/make_pictures.py).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "AlphaPlane.h"
#include "Bitmap.h"
#include "PluginFilters.h"
#include "PluginTestSupport.h"
#include "SpiPlugin.h"
#include "Spiload.h"

namespace fs = std::filesystem;

namespace {

// The data folder comes from a build-time definition.
const fs::path kPictures = fs::path(TESSARD_TEST_DATA_DIR) / "plugins";

fs::path Scratch(const std::string& name) {
    // The folder name carries the process id, so test processes running at the same time do not
    // share scratch files. Scratch("") returns the folder itself, which holds no plug-ins.
    const fs::path folder = fs::path(testing::TempDir()) / ("spi_formats_" + std::to_string(getpid()));
    fs::create_directories(folder);
    return folder / name;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

TEST(SpiFormats, PicturesDecodeToTheirExpectedPixels) {
    const TPluginPicture cases[] = {
        {"baseline.jpg", 2},
        {"progressive.jpg", 2},
        {"grey.jpg", 2},
        {"cmyk.jpg", 2},
        {"exif.jpg", 2},
        {"interlaced.gif", 0},
        {"sequential.gif", 0},
        {"frame_on_screen.gif", 0},
        {"animated.gif", 0},
        {"lossy.webp", 2},
        {"lossless_alpha.webp", 0},
        {"animated.webp", 0},
    };
    // A fresh loader and a fresh set of plug-ins are used for each picture.
    for (const TPluginPicture& c : cases) {
        const fs::path file = kPictures / c.file;
        TBitmap expected;
        expected.LoadFromFile(file.string() + ".bmp");
        TSpiload loader;
        loader.LoadPlugins(TESSARD_SPI_DIR);
        ASSERT_TRUE(loader.SelectPlugin(file.string())) << c.file;
        ASSERT_TRUE(loader.DecodePicture()) << c.file;
        const int difference = LargestDifference(*loader.Bitmap(), expected);
        // LargestDifference is -1 when the sizes differ, so this check catches a picture decoded
        // at the wrong size.
        EXPECT_GE(difference, 0) << c.file;
        EXPECT_LE(difference, c.tolerance) << c.file;
        // Pictures with transparency come with their alpha, exactly; the others opaque (a plug-in may
        // hand alpha for a format that could have it).
        const fs::path alphaFile = file.string() + ".alpha.bmp";
        if (!fs::exists(alphaFile)) {
            EXPECT_TRUE(loader.Alpha().Empty() || !HasTransparentPixel(loader.Alpha())) << c.file;
            continue;
        }
        TBitmap opacity;
        opacity.LoadFromFile(alphaFile.string());
        ASSERT_TRUE(IsAlphaPlaneOf(loader.Alpha(), opacity.Width(), opacity.Height())) << c.file;
        for (int y = 0; y < opacity.Height(); ++y) {
            for (int x = 0; x < opacity.Width(); ++x) {
                ASSERT_EQ(OpacityOf(loader.Alpha().ScanLine(y)[x]), opacity.ScanLine(y)[x])
                    << c.file << " " << x << "," << y;
            }
        }
    }
    // With all loaders destroyed, no plug-in library may stay mapped into the process.
    EXPECT_FALSE(AnyPluginMapped());
}

TEST(SpiFormats, PluginsNameTheKindsOfFileTheyRead) {
    std::vector<std::pair<std::string, std::string>> kinds;
    for (const TPluginFilter& filter : PluginFilters(TESSARD_SPI_DIR)) {
        kinds.emplace_back(filter.Patterns, filter.Description);
    }
    // Sorting makes the comparison independent of the order in which the folder lists the
    // plug-ins.
    std::sort(kinds.begin(), kinds.end());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"*.gif", "GIF"}, {"*.jpg;*.jpeg;*.jpe;*.jfif", "JPEG"}, {"*.webp", "WebP"}};
    EXPECT_EQ(kinds, expected);
    EXPECT_FALSE(AnyPluginMapped());
    // A folder without plug-ins, and no folder, name nothing.
    EXPECT_TRUE(PluginFilters(Scratch("").string()).empty());
    EXPECT_TRUE(PluginFilters("").empty());
}

TEST(SpiFormats, EachPluginAcceptsOnlyItsFormatAndDescribesIt) {
    struct Case {
        const char* plugin;
        const char* file;
        int16_t colorDepth;
    };
    const Case cases[] = {
        {"ifjpeg.spi", "baseline.jpg", 24}, {"ifjpeg.spi", "grey.jpg", 8},
        {"ifjpeg.spi", "cmyk.jpg", 32},     {"ifgif.spi", "interlaced.gif", 6},
        {"ifwebp.spi", "lossy.webp", 24},   {"ifwebp.spi", "lossless_alpha.webp", 32},
    };
    for (const Case& c : cases) {
        const auto plugin = TSpi_plugin::Load(std::string(TESSARD_SPI_DIR) + "/" + c.plugin);
        ASSERT_TRUE(plugin) << c.plugin;
        // Each plug-in is offered one file of every format plus a .bmp, and only the file sharing
        // its own picture's extension may be accepted.
        for (const char* other : {"baseline.jpg", "sequential.gif", "lossy.webp", "baseline.jpg.bmp"}) {
            const fs::path path = kPictures / other;
            // isSupported receives both the path and an open descriptor of the same file.
            const int handle = open(path.c_str(), O_RDONLY);
            const bool own = fs::path(other).extension() == fs::path(c.file).extension();
            EXPECT_EQ(plugin->isSupported(path.c_str(), handle) != 0, own) << c.plugin << " " << other;
            close(handle);
        }
        const fs::path path = kPictures / c.file;
        SpiPictureInfo info{};
        ASSERT_EQ(plugin->getPictureInfo(path.c_str(), 0, kSpiFileInput, &info), kSpiOk) << c.file;
        EXPECT_EQ(info.width, 37);
        EXPECT_EQ(info.height, 29);
        EXPECT_EQ(info.colorDepth, c.colorDepth) << c.file;
        EXPECT_EQ(info.textInfo, nullptr);
        // Only the file-input form is ours.
        HGLOBAL header = nullptr;
        HGLOBAL pixels = nullptr;
        // The input-form argument 1 is not kSpiFileInput, so the call must be refused and leave
        // the header handle null.
        EXPECT_EQ(plugin->getPicture(path.c_str(), 0, 1, &header, &pixels, nullptr, 0), kSpiUnsupported);
        EXPECT_EQ(header, nullptr);
    }
}

TEST(SpiFormats, PictureInsideALargerFileIsReadFromItsOffset) {
    const std::string prefix(1000, 'x');
    for (const char* name : {"baseline.jpg", "sequential.gif", "lossy.webp"}) {
        const fs::path file = Scratch(std::string("embedded_") + name);
        // The picture starts 1000 bytes into the file, and that offset is passed to getPicture.
        WriteFile(file, prefix + ReadFile(kPictures / name));
        const char* pluginName = fs::path(name).extension() == ".jpg"   ? "ifjpeg.spi"
                                 : fs::path(name).extension() == ".gif" ? "ifgif.spi"
                                                                        : "ifwebp.spi";
        const auto plugin = TSpi_plugin::Load(std::string(TESSARD_SPI_DIR) + "/" + pluginName);
        ASSERT_TRUE(plugin);
        HGLOBAL header = nullptr;
        HGLOBAL pixels = nullptr;
        ASSERT_EQ(plugin->getPicture(file.c_str(), int64_t(prefix.size()), kSpiFileInput, &header, &pixels,
                                     nullptr, 0),
                  kSpiOk)
            << name;
        // Both handles are wrapped so their sizes and bytes can be read.
        const TGlobalHandle headerBlock(header);
        const TGlobalHandle pixelBlock(pixels);
        SpiBitmapInfoHeader dib{};
        ASSERT_GE(headerBlock.Size(), sizeof dib);
        std::memcpy(&dib, headerBlock.Data(), sizeof dib);
        EXPECT_EQ(dib.width, 37);
        EXPECT_EQ(dib.height, -29);  // top row first
        EXPECT_EQ(dib.bitCount, 24);
        // 37 pixels × 3 bytes = 111, rounded up to the next multiple of 4 gives 112, times 29 rows
        // gives 3248 bytes.
        EXPECT_EQ(pixelBlock.Size(), size_t(112 * 29));  // 37 * 3 bytes padded to 112
    }
}

TEST(SpiFormats, DamagedFilesFailCleanly) {
    struct Case {
        const char* source;
        size_t keep;  // bytes kept from the start
        const char* tail;
    };
    const Case cases[] = {
        {"baseline.jpg", 20, ""},  // cut inside the headers
        {"progressive.jpg", 3, "garbage after the signature"},
        {"sequential.gif", 13, ""},                         // logical screen only
        {"sequential.gif", 200, ""},                        // cut inside the first frame
        {"interlaced.gif", 6, "\xFF\xFF\xFF\xFF\x80\0\0"},  // huge screen
        {"lossy.webp", 30, ""},
        {"lossless_alpha.webp", 12, "VP8L garbage garbage"},
    };
    for (const Case& c : cases) {
        // The name includes the kept length, so the two cut sequential.gif files do not overwrite
        // each other.
        const std::string name = std::string("damaged_") + std::to_string(c.keep) + "_" + c.source;
        const fs::path file = Scratch(name);
        WriteFile(file, ReadFile(kPictures / c.source).substr(0, c.keep) + c.tail);
        TSpiload loader;
        loader.LoadPlugins(TESSARD_SPI_DIR);
        // The damaged file still starts like its format, so a plug-in is chosen and the failure
        // must come from decoding.
        EXPECT_TRUE(loader.SelectPlugin(file.string())) << name;
        EXPECT_FALSE(loader.DecodePicture()) << name;
    }
}
