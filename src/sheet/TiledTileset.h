#pragma once

#include <optional>
#include <string>

#include "SheetGrid.h"
#include "UserText.h"

// Why grid cannot be written as a Tiled tileset, which has one margin and one spacing for both axes
// and no margin below 0; nothing when it can.
std::optional<TUserText> TilesetRefusal(const TSheetGrid& grid);

// A Tiled tileset (TSX, as Tiled 1.8 and later read it) of the whole cells of grid over a sheet of
// width x height: Tiled cuts the tiles from the image itself. image is the sheet's file as seen from
// the tileset's folder, name the tileset's name. grid must have no refusal.
std::string TilesetXml(const TSheetGrid& grid, int width, int height, const std::string& name,
                       const std::string& image);
