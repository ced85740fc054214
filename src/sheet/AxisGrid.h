#pragma once

#include <optional>

#include "GridProfile.h"

// How the grid of one axis was found.
enum class TAxisEvidence {
    Lines,       // lines of one colour and width between the cells
    Background,  // pieces on a plain background, every cell edge in the background
    Repetition,  // edges between the cells stronger than the pixels inside them
    // Cell edges that stand out only faintly (gutters a little clearer than the rest, or edges a
    // little stronger): believed where the other axis finds cells too.
    Faint,
};

// The grid along one axis: cells of Cell lines starting at Offset, Spacing lines between them.
struct TAxisGrid {
    int Cell = 0;
    int Offset = 0;
    int Spacing = 0;
    TAxisEvidence Evidence = TAxisEvidence::Lines;
    friend bool operator==(const TAxisGrid&, const TAxisGrid&) = default;
};

// The grid that explains the repetition and gutters of one axis with at least two cells, or nullopt
// when nothing repeats along it.
std::optional<TAxisGrid> DetectAxisGrid(const TAxisProfile& axis);
