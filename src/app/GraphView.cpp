#include "GraphView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "GridOverlay.h"
#include "Picture.h"

namespace {

// The display pixel under the pointer.
QPoint PixelAt(const QMouseEvent* event) {
    return {int(std::floor(event->position().x())), int(std::floor(event->position().y()))};
}

}  // namespace

TGraphView::TGraphView(QWidget* parent) : QWidget(parent) {
    // Every exposed pixel is painted, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The selection is moved from the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    // The status bar follows the pointer also while no button is down.
    setMouseTracking(true);
    resize(0, 0);
}

void TGraphView::ShowPicture(const TPicture* picture, double scale, const TDisplaySize& size) {
    picture_ = picture;
    scale_ = scale;
    outlines_.clear();
    resize(size.Width, size.Height);
    update();
}

void TGraphView::ToggleOutline(const TOutline& outline) {
    const auto found = std::find(outlines_.begin(), outlines_.end(), outline);
    if (found != outlines_.end()) {
        outlines_.erase(found);
    } else {
        outlines_.push_back(outline);
    }
    UpdateOutline(outline);
}

void TGraphView::ShowGrid(const std::optional<TSheetLayout>& grid) {
    if (grid != grid_) {
        grid_ = grid;
        update();
    }
}

void TGraphView::UpdateOutline(const TOutline& outline) {
    const TDisplayRect bounds{0, 0, width(), height()};
    // With the grid's lines shown the outline is painted two pixels wide.
    const bool painted = grid_ && GridShownAt(*grid_, scale_);
    std::vector<TDisplayRect> segments;
    if (painted) {
        const auto ring = PaintedOutlineSegments(outline);
        segments.assign(ring.begin(), ring.end());
    } else {
        const auto ring = OutlineSegments(outline.X, outline.Y, outline.W, outline.H);
        segments.assign(ring.begin(), ring.end());
    }
    for (const TDisplayRect& segment : segments) {
        const TDisplayRect part = Intersect(segment, bounds);
        if (!part.IsEmpty()) {
            update(QRect(int(part.Left), int(part.Top), int(part.Right - part.Left),
                         int(part.Bottom - part.Top)));
        }
    }
}

void TGraphView::paintEvent(QPaintEvent* event) {
    if (picture_ == nullptr) {
        return;
    }
    QPainter painter(this);
    for (const QRect& rect : event->region()) {
        const QRect region = rect.intersected(QRect(QPoint(0, 0), size()));
        if (!region.isEmpty()) {
            painter.drawImage(region.topLeft(), RenderDisplayRegion(*picture_, scale_, region, outlines_,
                                                                    grid_ ? &*grid_ : nullptr));
        }
    }
}

void TGraphView::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) {
        const QPoint at = PixelAt(event);
        OnMouseDown(event->button(), event->modifiers(), at.x(), at.y());
    }
}

void TGraphView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = PixelAt(event);
    if (OnMouseMove && event->buttons() != Qt::NoButton) {
        OnMouseMove(event->modifiers(), at.x(), at.y());
    }
    if (OnPointer) {
        OnPointer(rect().contains(at) ? std::optional<QPoint>(at) : std::nullopt);
    }
}

void TGraphView::leaveEvent(QEvent* event) {
    if (OnPointer) {
        OnPointer(std::nullopt);
    }
    QWidget::leaveEvent(event);
}

void TGraphView::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp) {
        const QPoint at = PixelAt(event);
        OnMouseUp(event->button(), event->modifiers(), at.x(), at.y());
    }
    // The pop-up menu follows the release of the right button, after the selection is settled.
    if (event->button() == Qt::RightButton && OnPopup) {
        OnPopup(event->globalPosition().toPoint());
    }
}

void TGraphView::contextMenuEvent(QContextMenuEvent* event) {
    // Mouse requests are served on release (above); the keyboard's menu key opens it here.
    if (event->reason() != QContextMenuEvent::Mouse && OnPopup) {
        OnPopup(event->globalPos());
    }
    event->accept();
}

void TGraphView::keyPressEvent(QKeyEvent* event) {
    if (OnKey && OnKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
