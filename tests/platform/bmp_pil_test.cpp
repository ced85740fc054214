// Cross-checks our BMP files against Python's PIL, an independent reader and writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AlphaPlane.h"
#include "Bitmap.h"
#include "BmpCodec.h"
#include "FileStream.h"

namespace fs = std::filesystem;

namespace {

// Prints "width height" and then every pixel as RGB hex, row by row from the top, for each file.
constexpr const char* kDumpScript = R"(
import sys
from PIL import Image
for path in sys.argv[1:]:
    image = Image.open(path)
    image.load()
    rgb = image.convert('RGB')
    print(rgb.width, rgb.height, ' '.join('%02x%02x%02x' % p for p in rgb.getdata()))
)";

// Prints the mode, "width height" and every pixel as RGBA hex, row by row from the top, for each file.
constexpr const char* kDumpRgbaScript = R"(
import sys
from PIL import Image
for path in sys.argv[1:]:
    image = Image.open(path)
    image.load()
    rgba = image.convert('RGBA')
    print(image.mode, rgba.width, rgba.height, ' '.join('%02x%02x%02x%02x' % p for p in rgba.getdata()))
)";

// Writes one picture per mode with PIL: 1 bit, grey, palette and RGB.
constexpr const char* kWriteScript = R"(
import sys
from PIL import Image
folder = sys.argv[1]
base = Image.new('RGB', (7, 5))
base.putdata([((x * 37) % 256, (y * 51) % 256, (x * y * 13) % 256) for y in range(5) for x in range(7)])
base.convert('1').save(folder + '/mode_1.bmp')
base.convert('L').save(folder + '/mode_L.bmp')
base.convert('P').save(folder + '/mode_P.bmp')
base.save(folder + '/mode_RGB.bmp')
)";

// One picture as PIL printed it: width, height, and width x height colours from the top row down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<TColor> pixels;
};

// The first interpreter that has PIL; a version manager's python3 may shadow the system one.
std::string PythonWithPil() {
    // Each candidate is probed by importing PIL with its errors discarded; exit status 0 means it
    // works. An empty result makes every fixture test skip.
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        if (std::system((std::string(python) + " -c 'import PIL' 2>/dev/null").c_str()) == 0) {
            return python;
        }
    }
    return "";
}

const std::string& Python() {
    // The function-local static runs the probe once per test run, however many tests ask for it.
    static const std::string python = PythonWithPil();
    return python;
}

std::string RunCommand(const std::string& command) {
    // pclose as the deleter waits for the command to finish. If popen fails, the pointer is null,
    // the loop never runs, and the result is empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get())) {
        output += buffer;
    }
    return output;
}

std::string ScriptCommand(const char* script, const std::vector<std::string>& arguments) {
    // The script goes through a quoted here-document, so its quotes and newlines need no escaping;
    // each argument is appended in single quotes as one shell word.
    std::string command = Python() + " -c \"$(cat <<'PYEOF'\n" + std::string(script) + "\nPYEOF\n)\"";
    for (const std::string& argument : arguments) {
        command += " '" + argument + "'";
    }
    return command;
}

// PIL prints one line per path, in path order. Each pixel's six hex digits split into red, green
// and blue, so ff0080 becomes RGBColor(255, 0, 128). Missing output simply gives fewer pictures.
std::vector<Picture> DumpWithPil(const std::vector<std::string>& paths) {
    std::istringstream lines(RunCommand(ScriptCommand(kDumpScript, paths)));
    std::vector<Picture> pictures;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Picture picture;
        fields >> picture.width >> picture.height;
        std::string hex;
        while (fields >> hex) {
            const unsigned long v = std::stoul(hex, nullptr, 16);
            picture.pixels.push_back(RGBColor(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)));
        }
        pictures.push_back(picture);
    }
    return pictures;
}

class BmpPilTest : public ::testing::Test {
protected:
    // Each test gets its own folder, named after the test and emptied first, so files left by an
    // earlier run cannot be read by mistake; TearDown deletes it.
    void SetUp() override {
        if (Python().empty()) {
            GTEST_SKIP() << "python3 with PIL is not installed";
        }
        folder_ = fs::temp_directory_path() /
                  ("tessard-bmp-pil-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// The expected colours are what each bitmap returns after SetPixel, so any rounding a format
// applies is already part of the comparison.
TEST_F(BmpPilTest, PilReadsWhatWeWrite) {
    const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
    std::mt19937 random(11);
    std::vector<TBitmap> written;
    std::vector<std::string> paths;
    for (TPixelFormat format : formats) {
        TBitmap bitmap(7, 5, format);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                bitmap.SetPixel(x, y, TColor(random() & 0xFFFFFF));
            }
        }
        paths.push_back((folder_ / ("format_" + std::to_string(format) + ".bmp")).string());
        TFileStream file(paths.back(), TFileMode::fmCreate);
        WriteBmp(bitmap, file);
        file.Close();
        written.push_back(bitmap);
    }
    const std::vector<Picture> seen = DumpWithPil(paths);
    ASSERT_EQ(seen.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        ASSERT_EQ(seen[i].width, 7);
        ASSERT_EQ(seen[i].height, 5);
        // PIL widens 5- and 6-bit channels by its own rounding; allow one step of 8 bits there.
        const bool packed = formats[i] == pf15bit || formats[i] == pf16bit;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const TColor ours = written[i].Pixel(x, y);
                // PIL lists pixels from the top row down, so pixel (x, y) is at y x 7 + x.
                const TColor theirs = seen[i].pixels[size_t(y * 7 + x)];
                for (int shift : {0, 8, 16}) {
                    // Each 8-bit channel is compared on its own, so a one-step tolerance never
                    // lets a difference carry into the next channel.
                    const int difference = std::abs(((ours >> shift) & 0xFF) - ((theirs >> shift) & 0xFF));
                    ASSERT_LE(difference, packed ? 1 : 0)
                        << x << "," << y << std::hex << " ours " << ours << " PIL " << theirs;
                }
            }
        }
    }
}

// The mode printed must be RGBA, which proves PIL found the alpha. The expected alpha digits are
// OpacityOf of the stored values, matching PIL's 255-is-opaque convention.
TEST_F(BmpPilTest, PilReadsTheAlphaWeWrite) {
    const TPixelFormat formats[] = {pf4bit, pf8bit, pf16bit, pf24bit, pf32bit};
    std::mt19937 random(5);
    std::vector<std::string> paths;
    std::vector<std::string> expected;
    for (TPixelFormat format : formats) {
        TBitmap bitmap(6, 4, format);
        TBitmap alpha = NewAlphaPlane(6, 4, kAlphaOpaque);
        std::string pixels;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                bitmap.SetPixel(x, y, TColor(random() & 0xFFFFFF));
                alpha.ScanLine(y)[x] = uint8_t(random());
                const TColor color = bitmap.Pixel(x, y);
                char hex[16];
                std::snprintf(hex, sizeof hex, " %02x%02x%02x%02x", GetRValue(color), GetGValue(color),
                              GetBValue(color), OpacityOf(alpha.ScanLine(y)[x]));
                pixels += hex;
            }
        }
        paths.push_back((folder_ / ("alpha_" + std::to_string(format) + ".bmp")).string());
        TFileStream file(paths.back(), TFileMode::fmCreate);
        WriteBmp(bitmap, file, &alpha);
        file.Close();
        expected.push_back("RGBA 6 4" + pixels);
    }
    // Lines are read in path order. A missing line fails the ASSERT instead of comparing against
    // nothing.
    std::istringstream lines(RunCommand(ScriptCommand(kDumpRgbaScript, paths)));
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, expected[i]);
    }
}

TEST_F(BmpPilTest, WeReadWhatPilWrites) {
    // The script's output is ignored. If it wrote no files, DumpWithPil returns fewer pictures and
    // the size ASSERT below fails.
    RunCommand(ScriptCommand(kWriteScript, {folder_.string()}));
    const std::pair<const char*, TPixelFormat> files[] = {
        {"mode_1.bmp", pf1bit}, {"mode_L.bmp", pf8bit}, {"mode_P.bmp", pf8bit}, {"mode_RGB.bmp", pf24bit}};
    std::vector<std::string> paths;
    for (const auto& [name, format] : files) {
        paths.push_back((folder_ / name).string());
    }
    const std::vector<Picture> expected = DumpWithPil(paths);
    ASSERT_EQ(expected.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        TBitmap bitmap;
        TFileStream file(paths[i], TFileMode::fmOpenRead);
        ReadBmp(file, bitmap);
        EXPECT_EQ(bitmap.PixelFormat(), files[i].second);
        ASSERT_EQ(bitmap.Width(), expected[i].width);
        ASSERT_EQ(bitmap.Height(), expected[i].height);
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                // PIL's dump of its own files is the reference, indexed from the top row as PIL
                // prints it.
                ASSERT_EQ(bitmap.Pixel(x, y), expected[i].pixels[size_t(y * bitmap.Width() + x)])
                    << x << "," << y;
            }
        }
    }
}

}  // namespace
