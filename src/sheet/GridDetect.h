#pragma once

#include <optional>

#include "Picture.h"
#include "SheetGrid.h"

// The longest side searched for a grid: the search grows with the square of a side.
constexpr int kMaxGridDetectSide = 1 << 14;

// The grid a sheet of tiles or sprites was drawn on: tiles that touch, tiles between lines of a
// colour of their own (with a margin at the top-left), and pieces on a transparent or plain
// background. The smallest cell that explains the picture's repetition and gutters wins. nullopt when
// nothing repeats: a photograph, a single sprite, an empty picture, and for a picture with a side longer
// than kMaxGridDetectSide.
std::optional<TSheetGrid> DetectSheetGrid(const TPicture& picture);
