#pragma once

#include <optional>
#include <string>

// The cell size a cell-size edit's text asks for: "" and "/" take the other edit's cell size,
// "/n" divides the picture's extent into n cells, anything else is a decimal number of pixels.
// Nothing when the text does not convert or the size would not be a usable cell size (zero,
// negative or beyond the grid's range): the previous size then stays.
std::optional<int> ParseCellSize(const std::string& text, int otherCellSize, int pictureExtent);
