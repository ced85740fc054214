/*
 * Draws the zoom icons with an antialiased black pen on a transparent 16-pixel pixmap, and makes
 * the flat tool buttons that show icons like these.
 */
#include "ToolGlyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

constexpr int kGlyphSize = 16;
constexpr int kLensDiameter = 10;
constexpr int kLensCentre = 6;
constexpr int kMarkHalf = 2;
constexpr qreal kPenWidth = 1.5;

}  // namespace

QIcon ZoomGlyph(TZoomGlyph kind) {
    QPixmap glyph(kGlyphSize, kGlyphSize);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, kPenWidth));
    // The lens spans 1 to 11 on each axis, so its centre is (6,6). The handle runs from (10,10) to
    // the pixmap's last pixel at (15,15).
    painter.drawEllipse(QRectF(1, 1, kLensDiameter, kLensDiameter));
    painter.drawLine(QPointF(kLensDiameter, kLensDiameter), QPointF(kGlyphSize - 1, kGlyphSize - 1));
    // The minus bar runs across the lens centre from x 4 to x 8. Zoom in adds the upright bar from
    // y 4 to y 8, which turns it into a plus.
    painter.drawLine(QPointF(kLensCentre - kMarkHalf, kLensCentre),
                     QPointF(kLensCentre + kMarkHalf, kLensCentre));
    if (kind == TZoomGlyph::In) {
        painter.drawLine(QPointF(kLensCentre, kLensCentre - kMarkHalf),
                         QPointF(kLensCentre, kLensCentre + kMarkHalf));
    }
    return QIcon(glyph);
}

QToolButton* GlyphButton(QWidget* parent, const char* name, const QString& hint, const QIcon& glyph) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(glyph);
    button->setAutoRaise(true);
    return button;
}
