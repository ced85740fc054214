#pragma once

#include <QIcon>

enum class TZoomGlyph { In, Out };

// A magnifying glass with a plus (zoom in) or a minus (zoom out).
QIcon ZoomGlyph(TZoomGlyph kind);
