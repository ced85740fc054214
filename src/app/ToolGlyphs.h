#pragma once

#include <QIcon>

class QToolButton;
class QWidget;

enum class TZoomGlyph { In, Out };

// A magnifying glass with a plus (zoom in) or a minus (zoom out).
QIcon ZoomGlyph(TZoomGlyph kind);

// A flat tool button showing a glyph, named for tests, with its hint as tool tip.
QToolButton* GlyphButton(QWidget* parent, const char* name, const QString& hint, const QIcon& glyph);
