// Grid detection on real sheets whose grid the program using them declares: Freeciv's tile sheets
// (freeciv-data), Tiled's example tile sets (tiled) and Pingus's sprite sheets (pingus-data). Each
// collection is measured on its own and skipped when its package is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AlphaPlane.h"
#include "GridDetect.h"
#include "GridText.h"
#include "PictureFiles.h"

namespace {

namespace fs = std::filesystem;

struct TDeclaredSheet {
    std::string Picture;
    TSheetGrid Grid;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int NumberOr(const std::map<std::string, int>& values, const std::string& key, int fallback) {
    const auto found = values.find(key);
    return found == values.end() ? fallback : found->second;
}

// A Freeciv sheet description with one grid for its whole picture.
std::optional<TDeclaredSheet> ReadFreecivSpec(const fs::path& spec, const fs::path& dataFolder) {
    const std::string text = ReadText(spec);
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("gfx\\s*=\\s*\"([^\"]+)\"")) ||
        std::count(text.begin(), text.end(), '[') == 0) {
        return std::nullopt;
    }
    const fs::path picture = dataFolder / (match[1].str() + ".png");
    const std::regex gridSection("\\[grid_[^\\]]*\\]");
    if (std::distance(std::sregex_iterator(text.begin(), text.end(), gridSection), std::sregex_iterator()) !=
            1 ||
        !fs::exists(picture)) {
        return std::nullopt;
    }
    std::map<std::string, int> values;
    const std::regex assignment("\\n\\s*(x_top_left|y_top_left|dx|dy|pixel_border)\\s*=\\s*(-?\\d+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), assignment); it != std::sregex_iterator();
         ++it) {
        values[(*it)[1].str()] = std::stoi((*it)[2].str());
    }
    if (!values.count("dx") || !values.count("dy")) {
        return std::nullopt;
    }
    const int border = NumberOr(values, "pixel_border", 0);
    return TDeclaredSheet{picture.string(),
                          {values["dx"], values["dy"], NumberOr(values, "x_top_left", 0),
                           NumberOr(values, "y_top_left", 0), border, border}};
}

// A Tiled tile set with one picture (inside a .tsx file or a map).
std::vector<TDeclaredSheet> ReadTiledSets(const fs::path& file) {
    std::vector<TDeclaredSheet> sheets;
    const std::string text = ReadText(file);
    const std::regex tileset("<tileset([^>]*)>\\s*<image source=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tileset); it != std::sregex_iterator();
         ++it) {
        const std::string attributes = (*it)[1].str();
        auto number = [&](const char* name, int fallback) {
            std::smatch value;
            const std::regex pattern(std::string(" ") + name + "=\"(\\d+)\"");
            return std::regex_search(attributes, value, pattern) ? std::stoi(value[1].str()) : fallback;
        };
        const fs::path picture = file.parent_path() / (*it)[2].str();
        if (fs::exists(picture) && picture.extension() == ".png") {
            const int margin = number("margin", 0);
            const int spacing = number("spacing", 0);
            sheets.push_back(
                {picture.string(),
                 {number("tilewidth", 0), number("tileheight", 0), margin, margin, spacing, spacing}});
        }
    }
    return sheets;
}

// The frames of one Pingus sprite description: the picture, the frame size, where the frames start
// and how many there are.
struct TPingusSprite {
    fs::path Picture;
    int Width = 0;
    int Height = 0;
    int X = 0;
    int Y = 0;
    int Frames = 1;
};

std::optional<std::pair<int, int>> PingusPair(const std::string& text, const std::string& name) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("\\(" + name + "\\s+(-?\\d+)\\s+(-?\\d+)\\)"))) {
        return std::nullopt;
    }
    return std::pair(std::stoi(match[1].str()), std::stoi(match[2].str()));
}

// A sprite with a frame size; pictures named from the data folder start with a slash.
std::optional<TPingusSprite> ReadPingusSprite(const fs::path& file, const fs::path& dataFolder) {
    const std::string text = ReadText(file);
    std::smatch image;
    const std::optional<std::pair<int, int>> size = PingusPair(text, "size");
    if (!std::regex_search(text, image, std::regex("\\(image\\s+\"([^\"]+)\"")) || !size) {
        return std::nullopt;
    }
    const std::string name = image[1].str();
    const fs::path picture = name.front() == '/' ? dataFolder / name.substr(1) : file.parent_path() / name;
    const std::pair<int, int> position = PingusPair(text, "position").value_or(std::pair(0, 0));
    const std::pair<int, int> array = PingusPair(text, "array").value_or(std::pair(1, 1));
    return TPingusSprite{
        picture.lexically_normal(), size->first, size->second, position.first, position.second,
        array.first * array.second};
}

// The sheets of Pingus's sprites: the sprites that share a picture (say, walking left in one row and
// right in the next) declare one grid when they share a frame size and start on one grid, and a
// sheet when they hold at least two frames between them.
std::vector<TDeclaredSheet> PingusSheets() {
    const fs::path data = "/usr/share/games/pingus/data";
    std::map<fs::path, std::vector<TPingusSprite>> byPicture;
    if (fs::is_directory(data)) {
        for (const auto& entry : fs::recursive_directory_iterator(data)) {
            if (entry.path().extension() == ".sprite") {
                if (std::optional<TPingusSprite> sprite = ReadPingusSprite(entry.path(), data)) {
                    byPicture[sprite->Picture].push_back(*sprite);
                }
            }
        }
    }
    std::vector<TDeclaredSheet> sheets;
    for (const auto& [picture, sprites] : byPicture) {
        if (picture.extension() != ".png" || !fs::exists(picture)) {
            continue;
        }
        const TPingusSprite& first = sprites.front();
        std::map<std::pair<int, int>, int> framesAt;
        bool oneGrid = true;
        for (const TPingusSprite& sprite : sprites) {
            oneGrid = oneGrid && sprite.Width == first.Width && sprite.Height == first.Height &&
                      (sprite.X - first.X) % first.Width == 0 && (sprite.Y - first.Y) % first.Height == 0;
            // Several sprites show the same frames (say, the ones of another speed).
            framesAt[{sprite.X, sprite.Y}] = std::max(framesAt[{sprite.X, sprite.Y}], sprite.Frames);
        }
        int frames = 0;
        for (const auto& [position, count] : framesAt) {
            frames += count;
        }
        if (oneGrid && frames >= 2) {
            sheets.push_back(
                {picture.string(),
                 {first.Width, first.Height, first.X % first.Width, first.Y % first.Height, 0, 0}});
        }
    }
    return sheets;
}

std::vector<TDeclaredSheet> FreecivSheets() {
    std::vector<TDeclaredSheet> sheets;
    const fs::path freeciv = "/usr/share/games/freeciv";
    if (fs::is_directory(freeciv)) {
        for (const auto& entry : fs::recursive_directory_iterator(freeciv)) {
            if (entry.path().extension() == ".spec") {
                if (std::optional<TDeclaredSheet> sheet = ReadFreecivSpec(entry.path(), freeciv)) {
                    sheets.push_back(*sheet);
                }
            }
        }
    }
    return sheets;
}

std::vector<TDeclaredSheet> TiledSheets() {
    std::vector<TDeclaredSheet> sheets;
    const fs::path tiled = "/usr/share/doc/tiled/examples";
    if (fs::is_directory(tiled)) {
        for (const auto& entry : fs::recursive_directory_iterator(tiled)) {
            if (entry.path().extension() == ".tsx" || entry.path().extension() == ".tmx") {
                for (const TDeclaredSheet& sheet : ReadTiledSets(entry.path())) {
                    sheets.push_back(sheet);
                }
            }
        }
    }
    // Several maps name one tile set.
    std::sort(sheets.begin(), sheets.end(), [](const TDeclaredSheet& a, const TDeclaredSheet& b) {
        return fs::weakly_canonical(a.Picture) < fs::weakly_canonical(b.Picture);
    });
    sheets.erase(std::unique(sheets.begin(), sheets.end(),
                             [](const TDeclaredSheet& a, const TDeclaredSheet& b) {
                                 return fs::weakly_canonical(a.Picture) == fs::weakly_canonical(b.Picture);
                             }),
                 sheets.end());
    return sheets;
}

struct TCorpus {
    const char* Package;
    std::vector<TDeclaredSheet> (*Sheets)();
    // The share of exact grids measured when the corpus was added; falling below it is a regression.
    int MinExactPercent;
};

const TCorpus kCorpora[] = {
    {"freeciv-data", FreecivSheets, 96},
    {"tiled", TiledSheets, 100},
    {"pingus-data", PingusSheets, 81},
};

class GridDetectRealSheetsTest : public testing::TestWithParam<TCorpus> {};

TEST_P(GridDetectRealSheetsTest, FindsTheDeclaredGridOfMostSheets) {
    const TCorpus& corpus = GetParam();
    const std::vector<TDeclaredSheet> sheets = corpus.Sheets();
    if (sheets.empty()) {
        GTEST_SKIP() << corpus.Package << " is not installed";
    }
    int exact = 0;
    int measured = 0;
    for (const TDeclaredSheet& sheet : sheets) {
        const TPicture picture = ReadPngPicture(sheet.Picture);
        // A picture of one tile has no grid to find.
        if (!IsValidSheetGrid(sheet.Grid) ||
            TSheetLayout(sheet.Grid, picture.Width(), picture.Height()).WholeCellCount() < 2) {
            continue;
        }
        ++measured;
        const std::optional<TSheetGrid> found = DetectSheetGrid(picture);
        if (found == sheet.Grid) {
            ++exact;
        } else {
            std::cout << sheet.Picture << ": declared " << Describe(sheet.Grid) << ", found "
                      << Describe(found) << '\n';
        }
    }
    std::cout << corpus.Package << ": " << exact << " of " << measured << " sheets exact\n";
    EXPECT_GE(exact * 100, measured * corpus.MinExactPercent);
}

INSTANTIATE_TEST_SUITE_P(Corpora, GridDetectRealSheetsTest, testing::ValuesIn(kCorpora),
                         [](const testing::TestParamInfo<TCorpus>& info) {
                             std::string name = info.param.Package;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// Freeciv's ocean tiles repeated into a large isometric sheet: the steps in the outlines of pixel-art
// diamonds repeat at a fraction of the tile all over it.
TEST(GridDetectIsometricSheetTest, FindsTheTilesOfALargeIsometricSheet) {
    const fs::path ocean = "/usr/share/games/freeciv/amplio2/ocean.png";
    if (!fs::exists(ocean)) {
        GTEST_SKIP() << "freeciv-data is not installed";
    }
    const TPicture tiles = ReadPngPicture(ocean.string());
    ASSERT_TRUE(tiles.HasAlpha());
    constexpr int kRepeat = 6;
    const int width = tiles.Width();
    const int height = tiles.Height();
    TBitmap pixels(width * kRepeat, height * kRepeat, pf32bit);
    TBitmap alpha = NewAlphaPlane(width * kRepeat, height * kRepeat, kAlphaTransparent);
    for (int y = 0; y < height * kRepeat; ++y) {
        for (int x = 0; x < width * kRepeat; ++x) {
            pixels.SetPixel(x, y, tiles.Pixels().Pixel(x % width, y % height));
            alpha.ScanLine(y)[x] = tiles.Alpha().ScanLine(y % height)[x % width];
        }
    }
    EXPECT_EQ(Describe(DetectSheetGrid(TPicture(std::move(pixels), std::move(alpha)))),
              "cell 96x48 offset 0,0 spacing 0,0");
}

}  // namespace
