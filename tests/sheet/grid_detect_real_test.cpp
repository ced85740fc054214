// Grid detection on real tile sheets whose grid the program using them declares: Freeciv's tile
// sheets (freeciv-data) and Tiled's example tile sets (tiled). Skipped when neither is installed.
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

std::vector<TDeclaredSheet> InstalledSheets() {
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
    return sheets;
}

// The share of exact grids measured when the test was written; falling below it is a regression.
constexpr int kMinExactPercent = 96;

TEST(GridDetectRealSheetsTest, FindsTheDeclaredGridOfMostSheets) {
    std::vector<TDeclaredSheet> sheets = InstalledSheets();
    // Several maps name one tile set.
    std::sort(sheets.begin(), sheets.end(), [](const TDeclaredSheet& a, const TDeclaredSheet& b) {
        return fs::weakly_canonical(a.Picture) < fs::weakly_canonical(b.Picture);
    });
    sheets.erase(std::unique(sheets.begin(), sheets.end(),
                             [](const TDeclaredSheet& a, const TDeclaredSheet& b) {
                                 return fs::weakly_canonical(a.Picture) == fs::weakly_canonical(b.Picture);
                             }),
                 sheets.end());
    if (sheets.empty()) {
        GTEST_SKIP() << "neither freeciv-data nor tiled is installed";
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
    std::cout << exact << " of " << measured << " sheets exact\n";
    EXPECT_GE(exact * 100, measured * kMinExactPercent);
}

// Freeciv's ocean tiles repeated into a large isometric sheet: the steps in the outlines of pixel-art
// diamonds repeat at a fraction of the tile all over it.
TEST(GridDetectRealSheetsTest, FindsTheTilesOfALargeIsometricSheet) {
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
