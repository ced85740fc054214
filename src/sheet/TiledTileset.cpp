/*
 * Checks whether a sheet grid fits a Tiled tileset, which has one margin and one spacing, and
 * writes the tileset's XML for it. TilesetRefusal is meant to run first. TilesetXml takes its
 * result on trust and writes OffsetX and SpacingX as the margin and spacing for both axes. Every
 * attribute value goes through Escaped, so names and image paths with quotes, ampersands or angle
 * brackets are written as entities.
 */
#include "TiledTileset.h"

namespace {

// Only these four characters are replaced. Apostrophes pass unchanged, since Attribute always
// wraps values in double quotes.
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// The leading space lets attributes be appended straight after the element name:
// Attribute("tilewidth", 32) gives ` tilewidth="32"`.
std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + Escaped(value) + "\"";
}

std::string Attribute(const char* name, int64_t value) { return Attribute(name, std::to_string(value)); }

}  // namespace

std::optional<TUserText> TilesetRefusal(const TSheetGrid& grid) {
    // Mismatches are checked before the sign, so offsets -2 and 3 report that they differ. Once
    // they are equal, testing OffsetX alone covers both axes.
    if (grid.OffsetX != grid.OffsetY) {
        return USER_TEXT("TiledTileset",
                         "the grid's offsets differ (%1 across, %2 down); a Tiled tileset has one margin")
            .Arg(std::to_string(grid.OffsetX))
            .Arg(std::to_string(grid.OffsetY));
    }
    if (grid.SpacingX != grid.SpacingY) {
        return USER_TEXT("TiledTileset",
                         "the grid's spacings differ (%1 across, %2 down); a Tiled tileset has one spacing")
            .Arg(std::to_string(grid.SpacingX))
            .Arg(std::to_string(grid.SpacingY));
    }
    if (grid.OffsetX < 0) {
        return USER_TEXT("TiledTileset", "the grid's offset is negative; a Tiled tileset's margin is not");
    }
    return std::nullopt;
}

std::string TilesetXml(const TSheetGrid& grid, int width, int height, const std::string& name,
                       const std::string& image) {
    const TSheetLayout layout(grid, width, height);
    // Only whole cells are counted. A 32-pixel grid with no offset over 100 x 64 has four columns
    // across, but the fourth runs from 96 to 128, so columns is 3 and tilecount is 3 * 2 = 6.
    const int64_t columns = layout.Across().WholeCount();
    const int64_t tiles = columns * layout.Down().WholeCount();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<tileset" +
           Attribute("version", "1.8") + Attribute("name", name) + Attribute("tilewidth", grid.CellWd) +
           Attribute("tileheight", grid.CellHt) + Attribute("spacing", grid.SpacingX) +
           Attribute("margin", grid.OffsetX) + Attribute("tilecount", tiles) + Attribute("columns", columns) +
           ">\n <image" + Attribute("source", image) + Attribute("width", width) +
           Attribute("height", height) + "/>\n</tileset>\n";
}
