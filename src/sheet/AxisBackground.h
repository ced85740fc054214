#pragma once

#include <optional>
#include <vector>

#include "AxisLines.h"

// The key of most uniform lines: the background of a sheet of pieces.
std::optional<uint32_t> BackgroundKey(const std::vector<TLineRun>& runs);

// The number of lines in the runs that have key.
int BackgroundLines(const std::vector<TLineRun>& runs, uint32_t key);

// Pieces (sprites, frames) on a background of key: the smallest steady grid whose every cell edge lies
// in the background, or nullopt when none holds two pieces.
std::optional<TAxisGrid> DetectBackgroundGrid(const TAxisProfile& axis, uint32_t key);

// The smallest cell, filling the axis exactly from the first line, at which every line holds about
// as much background of key as the line one cell further on: rows of frames whose outlines repeat
// though their pixels do not (facing left, then right). nullopt when none does.
std::optional<TAxisGrid> DetectRepeatingBackgroundShare(const TAxisProfile& axis, uint32_t key);
