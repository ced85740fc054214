// The plug-in host driven with the test plug-ins of test_plugin.cpp.
#include "Spiload.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Bitmap.h"
#include "PluginFilters.h"
#include "PluginTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The test plug-ins' colours: 0xRRGGBB.
constexpr uint32_t kAcceptAllMarker = 0x102030;
constexpr uint32_t kJpegAMarker = 0x708090;
constexpr uint32_t kJpegBMarker = 0xA0B0C0;
constexpr uint32_t kHostileMarker = 0x112233;

// Splits 0xRRGGBB into its bytes by shifting, and each uint8_t cast keeps only the low byte:
// 0x708090 gives red 0x70, green 0x80 and blue 0x90.
TColor Color(uint32_t rgb) { return RGBColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); }

// The good picture of the test plug-ins, top row first.
void ExpectGoodPicture(const TBitmap& picture, uint32_t marker) {
    // ASSERT_* in a void helper returns from the helper alone, so a wrong size skips the pixel
    // checks below but the calling test goes on.
    ASSERT_EQ(picture.Width(), 3);
    ASSERT_EQ(picture.Height(), 2);
    // The marker is the top-left pixel, so it tells which plug-in made the picture. Row 0 is
    // marker, red, green and row 1 is blue, white, black.
    const uint32_t expected[2][3] = {{marker, 0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF, 0x000000}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(picture.Pixel(x, y), Color(expected[y][x])) << x << "," << y;
        }
    }
}

// An unreadable or missing file gives an empty string, so Calls() after fs::remove(log_) reads as
// "no plug-in was called".
std::string ReadText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The directory iterator holds a descriptor of its own while counting, but comparing two counts
// taken the same way cancels it out.
size_t OpenDescriptors() {
    return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

class SpiloadTest : public testing::Test {
protected:
    // The folder is named by test and process id, so parallel runs never share plug-ins, pictures
    // or call logs.
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) /
                  ("spiload_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "_" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "plugins");
        log_ = folder_ / "calls.log";
        // The call log that Calls() reads is named through this variable. The overwrite flag 1
        // replaces any value set from outside.
        setenv("TESSARD_TEST_SPI_LOG", log_.c_str(), 1);
    }
    void TearDown() override {
        // The variable is cleared before the folder goes, so nothing run later writes a log into a
        // removed path.
        unsetenv("TESSARD_TEST_SPI_LOG");
        fs::remove_all(folder_);
    }

    std::string Plugins() const { return (folder_ / "plugins").string(); }

    // The plug-in can be installed under another name, such as "ACCEPT.SPI" to check an upper-case
    // suffix. copy_file throws if the target already exists, so each name is installed once per
    // test.
    void Install(const char* plugin, const std::string& as = {}) {
        fs::copy_file(fs::path(TESSARD_TEST_SPI_DIR) / (std::string(plugin) + ".spi"),
                      folder_ / "plugins" / (as.empty() ? std::string(plugin) + ".spi" : as));
    }

    // Content is written as raw bytes. In the hostile cases the content is the case name itself.
    std::string Picture(const std::string& name, const std::string& content) const {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    std::string Calls() const { return ReadText(log_); }

    fs::path folder_;
    fs::path log_;
};

// Bytes the heap holds for the program, large blocks included.
size_t HeapBytesInUse() {
    // uordblks counts ordinary allocations and hblkhd counts blocks glibc maps on their own. Large
    // blocks, such as the 64 MiB one below, only show in the second.
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}
// At 1 MiB this is far below the 64 MiB block of the error case, so a leak of that block shows
// while small heap noise passes.
constexpr size_t kLeakAllowance = size_t(1) << 20;

// A file start that the JPEG-named test plug-ins accept, unlike the "GIF89a" file below.
const std::string kJpegStart = "\xFF\xD8\xFF\xE0 rest of a JPEG";

}  // namespace

// Of the four candidates only accept_all loads. not_a_library.spi lies outside the plug-in folder,
// and the log shows just its three calls in order.
TEST_F(SpiloadTest, LibrariesWithoutIsSupportedOrGetPictureAreSkipped) {
    Install("no_picture");
    Install("accept_all", "ACCEPT.SPI");
    Picture("not_a_library.spi", "text");
    Picture("plugins/broken.spi", "this is no shared library");
    const std::string file = Picture("picture.jpg", kJpegStart);

    TSpiload loader;
    loader.LoadPlugins(Plugins());
    ASSERT_TRUE(loader.SelectPlugin(file));
    ASSERT_TRUE(loader.DecodePicture());
    ExpectGoodPicture(*loader.Bitmap(), kAcceptAllMarker);
    EXPECT_EQ(loader.Bitmap()->PixelFormat(), pfDevice);
    EXPECT_EQ(Calls(),
              "accept_all IsSupported same-file\n"
              "accept_all GetPictureInfo 0 0\n"
              "accept_all GetPicture 0 0 no-callback 0\n");
}

TEST_F(SpiloadTest, FirstPluginInDirectoryOrderDecodes) {
    Install("jpeg_a");
    Install("jpeg_b");
    // Directory order is unspecified, so the test reads which plug-in comes first instead of
    // assuming alphabetical order.
    const std::string first = fs::directory_iterator(Plugins())->path().stem().string();
    const std::string jpeg = Picture("photo.JPG", kJpegStart);
    const std::string other = Picture("drawing.gif", "GIF89a");

    TSpiload loader;
    loader.LoadPlugins(Plugins());
    ASSERT_TRUE(loader.SelectPlugin(jpeg));
    ASSERT_TRUE(loader.DecodePicture());
    ExpectGoodPicture(*loader.Bitmap(), first == "jpeg_a" ? kJpegAMarker : kJpegBMarker);

    // A file neither accepts: both are asked, in the same order, and nothing is chosen.
    fs::remove(log_);
    EXPECT_FALSE(loader.SelectPlugin(other));
    EXPECT_FALSE(loader.DecodePicture());
    const std::string second = first == "jpeg_a" ? "jpeg_b" : "jpeg_a";
    EXPECT_EQ(Calls(), first + " IsSupported same-file\n" + second + " IsSupported same-file\n");
}

TEST_F(SpiloadTest, PluginWithoutGetPictureInfoStaysButCannotDecode) {
    // The plug-in accepts the file, so SelectPlugin succeeds, but with no GetPictureInfo the
    // decode fails without a single further call.
    Install("no_picture_info");
    const std::string file = Picture("picture.xyz", "anything");
    TSpiload loader;
    loader.LoadPlugins(Plugins());
    ASSERT_TRUE(loader.SelectPlugin(file));
    EXPECT_FALSE(loader.DecodePicture());
    EXPECT_EQ(Calls(), "no_picture_info IsSupported same-file\n");
}

TEST_F(SpiloadTest, FileThatCannotBeOpenedIsOfferedToNoPlugin) {
    Install("accept_all");
    TSpiload loader;
    loader.LoadPlugins(Plugins());
    // The file is checked before any plug-in is asked, so the log stays empty.
    EXPECT_FALSE(loader.SelectPlugin((folder_ / "missing.jpg").string()));
    EXPECT_FALSE(loader.DecodePicture());
    EXPECT_EQ(Calls(), "");
}

TEST_F(SpiloadTest, NoFolderOrNoPluginsFindsNothing) {
    const std::string file = Picture("picture.jpg", kJpegStart);
    // An empty name, an empty plug-in folder and a missing folder must all select nothing.
    for (const std::string& folder : {std::string(), Plugins(), (folder_ / "missing").string()}) {
        TSpiload loader;
        loader.LoadPlugins(folder);
        EXPECT_FALSE(loader.SelectPlugin(file)) << folder;
        EXPECT_FALSE(loader.DecodePicture()) << folder;
    }
}

TEST_F(SpiloadTest, BitmapIconAndMetafileNamesGoToTheBitmapReader) {
    Install("accept_all");
    TBitmap small(5, 4, pf8bit);
    small.FillRect(Rect(0, 0, 5, 4), RGBColor(0, 0, 255));
    small.SaveToFile((folder_ / "real.Bmp").string());
    TBitmap empty(0, 0, pf24bit);
    empty.SaveToFile((folder_ / "empty.bmp").string());
    fs::copy_file(folder_ / "real.Bmp", folder_ / "bitmap_named.ico");
    struct Case {
        std::string file;
        bool decodes;
    };
    // The suffix decides, in any case: a bitmap named .ico still decodes. A real icon start,
    // metafiles, an empty bitmap and a missing file are selected for the reader but fail to
    // decode.
    const Case cases[] = {
        {(folder_ / "real.Bmp").string(), true},
        {(folder_ / "bitmap_named.ico").string(), true},
        {(folder_ / "empty.bmp").string(), false},
        {Picture("icon.ICO", std::string("\0\0\1\0\1\0", 6)), false},
        {Picture("drawing.wmf", "\xD7\xCD\xC6\x9A metafile"), false},
        {Picture("drawing.Emf", "\x01\0\0\0 enhanced metafile"), false},
        {(folder_ / "missing.emf").string(), false},
    };
    for (const Case& c : cases) {
        TSpiload loader;
        loader.LoadPlugins(Plugins());
        // Selection succeeds even for missing.emf, unlike missing.jpg above, because the name
        // alone sends it to the bitmap reader.
        EXPECT_TRUE(loader.SelectPlugin(c.file)) << c.file;
        EXPECT_EQ(loader.DecodePicture(), c.decodes) << c.file;
        if (c.decodes) {
            EXPECT_EQ(loader.Bitmap()->Pixel(4, 3), RGBColor(0, 0, 255));
        }
    }
    EXPECT_EQ(Calls(), "");
}

TEST_F(SpiloadTest, PluginResultsAreCheckedBeforeUse) {
    Install("hostile");
    struct Case {
        const char* name;
        bool decodes;
        bool asksForPicture;
    };
    // Info failures stop before GetPicture is called. Every later case gets as far as asking for
    // the picture and is then refused.
    const Case cases[] = {
        {"ok_24bit", true, true},
        {"ok_top_down", true, true},
        {"ok_8bit_palette", true, true},
        {"ok_text_info", true, true},
        {"info_fails", false, false},
        {"record_past_limit", false, false},
        {"negative_record", false, false},
        {"picture_fails", false, true},
        {"null_handles", false, true},
        {"record_differs", false, true},
        {"dib_differs", false, true},
        {"zero_size", false, true},
        {"pixels_short", false, true},
        {"table_past_block", false, true},
        {"unknown_bit_count", false, true},
        {"header_size_past_block", false, true},
        {"info_block_too_short", false, true},
        {"colors_used_past_block", false, true},
        {"dib_past_limit", false, true},
        {"same_block", false, true},
        {"lying_size", false, true},
        {"error_after_blocks", false, true},
    };
    for (const Case& c : cases) {
        fs::remove(log_);
        const std::string file = Picture(std::string(c.name) + ".pic", c.name);
        TSpiload loader;
        loader.LoadPlugins(Plugins());
        ASSERT_TRUE(loader.SelectPlugin(file)) << c.name;
        EXPECT_EQ(loader.DecodePicture(), c.decodes) << c.name;
        if (c.decodes) {
            ExpectGoodPicture(*loader.Bitmap(), kHostileMarker);
        }
        // The trailing space keeps "GetPictureInfo" from counting as a call to GetPicture.
        EXPECT_EQ(Calls().find("GetPicture ") != std::string::npos, c.asksForPicture) << c.name;
    }
}

// Results no working plug-in hands over are refused before the host reads a byte of them, and every
// block handed over is freed once, also with an error.
TEST_F(SpiloadTest, BrokenBlocksAreRefusedAndFreed) {
    Install("hostile");
    const struct {
        const char* name;
        // error_after_blocks is refused with no refusal kind: the plug-in itself reported an error
        // after handing over its blocks.
        TSpiRefusal refusal;
    } cases[] = {
        {"same_block", TSpiRefusal::SameBlock},
        {"lying_size", TSpiRefusal::LyingSize},
        {"error_after_blocks", TSpiRefusal::None},
    };
    for (const auto& c : cases) {
        const std::string file = Picture(std::string(c.name) + ".pic", c.name);
        // Taken outside the scope, so the loader's own memory, freed by its destructor, counts in
        // the comparison.
        const size_t before = HeapBytesInUse();
        {
            TSpiload loader;
            loader.LoadPlugins(Plugins());
            ASSERT_TRUE(loader.SelectPlugin(file)) << c.name;
            TGlobalHandle header;
            TGlobalHandle pixels;
            EXPECT_FALSE(loader.DecodeBlocks(header, pixels)) << c.name;
            EXPECT_EQ(loader.Refusal(), c.refusal) << c.name;
            // Null handles after the failure show the loader freed the blocks and cleared both
            // handles, whatever the refusal.
            EXPECT_EQ(header.Get(), nullptr) << c.name;
            EXPECT_EQ(pixels.Get(), nullptr) << c.name;
        }
        // The 64 MiB block of the error case is gone again.
        EXPECT_LT(HeapBytesInUse(), before + kLeakAllowance) << c.name;
    }
}

TEST_F(SpiloadTest, HandlesAreClosedAndLibrariesUnloaded) {
    Install("jpeg_a");
    Install("accept_all");
    const std::string file = Picture("picture.jpg", kJpegStart);
    const size_t descriptors = OpenDescriptors();
    {
        TSpiload loader;
        loader.LoadPlugins(Plugins());
        EXPECT_TRUE(AnyPluginMapped());
        ASSERT_TRUE(loader.SelectPlugin(file));
        ASSERT_TRUE(loader.DecodePicture());
        // Checked while the loader still lives: libraries stay mapped, but no descriptor from
        // selecting or decoding stays open.
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
    // Destroying the loader unloads every plug-in library.
    EXPECT_FALSE(AnyPluginMapped());
}

// What a plug-in names through GetPluginInfo is taken with care: texts without their zero byte are
// cut at the buffer, kinds named twice or holding a '|' are left out, and a plug-in that names kinds
// without end is asked only so often. Plug-ins without the entry point name nothing.
TEST_F(SpiloadTest, KindsOfFileNamedByPluginsAreTakenWithCare) {
    Install("accept_all");
    Install("careless_info");
    // The kinds are read straight from the folder, with no loader.
    const std::vector<TPluginFilter> filters = PluginFilters(Plugins());
    ASSERT_GE(filters.size(), 3u);
    EXPECT_EQ(filters[0].Patterns, "*.one");
    EXPECT_EQ(filters[0].Description, "One");
    EXPECT_EQ(filters[1].Patterns, "*.long");
    EXPECT_EQ(filters[1].Description, std::string(1024, 'x'));
    EXPECT_EQ(filters[2].Patterns, "*.n10");
    EXPECT_EQ(filters.back().Patterns, "*.n128");
    // The count fixes the cut: two single kinds plus sixty numbered ones from *.n10 to *.n128, so
    // no kind past *.n128 was taken.
    EXPECT_EQ(filters.size(), 2u + 60u);
    for (const TPluginFilter& filter : filters) {
        EXPECT_EQ(filter.Patterns.find('|'), std::string::npos) << filter.Patterns;
    }
    // Listing the kinds leaves no plug-in library mapped.
    EXPECT_FALSE(AnyPluginMapped());
}
