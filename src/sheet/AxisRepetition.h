#pragma once

#include <optional>

#include "AxisGrid.h"

// Tiles that touch: their edges differ more than neighbouring lines inside a tile. dividing: when not
// 0, only pitches that divide it are tried.
std::optional<TAxisGrid> DetectRepetition(const TAxisProfile& axis, int dividing = 0);
