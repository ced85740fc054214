#pragma once

#include <optional>
#include <string>

#include "SheetGrid.h"

// A grid in the words of tessard-png's grid line, "none" for no grid: one line that a failing
// comparison shows whole.
inline std::string Describe(const std::optional<TSheetGrid>& g) {
    if (!g) {
        return "none";
    }
    return "cell " + std::to_string(g->CellWd) + "x" + std::to_string(g->CellHt) + " offset " +
           std::to_string(g->OffsetX) + "," + std::to_string(g->OffsetY) + " spacing " +
           std::to_string(g->SpacingX) + "," + std::to_string(g->SpacingY);
}
