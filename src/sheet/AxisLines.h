#pragma once

#include <optional>
#include <vector>

#include "AxisGrid.h"

// Lines of one key next to each other along an axis.
struct TLineRun {
    int Start = 0;
    int Length = 0;
    uint32_t Key = 0;
};

// Line i has key all along.
bool IsLineOf(const TAxisProfile& axis, int i, uint32_t key);

// Runs of uniform lines, or with drawn of the lines drawn between tiles (mostly the corner's colour).
std::vector<TLineRun> LineRuns(const TAxisProfile& axis, bool drawn);

// Tiles separated (and perhaps framed) by lines of a colour of their own, from the runs of lines.
std::optional<TAxisGrid> DetectLines(const TAxisProfile& axis, const std::vector<TLineRun>& runs);

// The tiles found from their edges, or the lines under them when the tiles cover the lines.
TAxisGrid HiddenLines(const TAxisProfile& axis, const TAxisGrid& tiles);
