#pragma once

#include <optional>

#include "AxisGrid.h"
#include "GridProfile.h"

// Frames of one animation that touch (a machine working, a flame, a light growing): no gutters and
// no edges between them, but the picture moved by one frame matches itself far better than moved
// by a part of one. Whole frames from the first line, at least four of them (three alike things
// are as often one drawing: a row of dots, of stars); nullopt when the axis holds no such frames.
std::optional<TAxisGrid> DetectAnimationFrames(const TAxisProfile& axis);
