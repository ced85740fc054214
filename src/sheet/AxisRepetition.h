#pragma once

#include <optional>

#include "AxisGrid.h"

// Tiles that touch: their edges differ more than neighbouring lines inside a tile. dividing: when not
// 0, only pitches that divide it are tried.
std::optional<TAxisGrid> DetectRepetition(const TAxisProfile& axis, int dividing = 0);

// Tiles that touch and fill the lines exactly from the first, as sheets are drawn: their edges may
// stand out less than DetectRepetition asks (then the grid's evidence is Faint).
std::optional<TAxisGrid> DetectFillingRepetition(const TAxisProfile& axis);

// Pieces on a background of the corner's colour that touch here and there (sprites reaching their
// cell's edge, diamond tiles meeting at their tips): the lines at the cell edges hold more background
// than the lines inside the cells. Faint where they stand out only a little.
std::optional<TAxisGrid> DetectClearRepetition(const TAxisProfile& axis);
