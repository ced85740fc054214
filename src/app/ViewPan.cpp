/*
 * Filters the view's key, focus and mouse events. Space sets a held flag that changes the cursor,
 * and a qualifying press starts a pan that is remembered by its button. While panning, each move
 * scrolls both bars against the pointer's movement, and only the release of that same button ends
 * the pan. Every event that belongs to a pan returns true, so the view never receives it.
 */
#include "ViewPan.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

TViewPan::TViewPan(QScrollArea* scrollArea, QWidget* view)
    : QObject(view), scrollArea_(scrollArea), view_(view) {
    // The filter's QObject parent is the view, so the filter is destroyed along with the view.
    view_->installEventFilter(this);
}

void TViewPan::SetSpaceHeld(bool held) {
    spaceHeld_ = held;
    ShowCursor();
}

// The cursor is a closed hand while panning, an open hand while Space alone is held, and otherwise
// the view's own cursor.
void TViewPan::ShowCursor() {
    if (Panning()) {
        view_->setCursor(Qt::ClosedHandCursor);
    } else if (spaceHeld_) {
        view_->setCursor(Qt::OpenHandCursor);
    } else {
        view_->unsetCursor();
    }
}

bool TViewPan::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Space) {
                return false;
            }
            // Auto-repeated Space events change nothing, but every Space event is swallowed, so
            // the view never gets Space at all.
            if (!key->isAutoRepeat()) {
                SetSpaceHeld(event->type() == QEvent::KeyPress);
            }
            return true;
        }
        case QEvent::FocusOut:
            // The release of Space may go to another window.
            SetSpaceHeld(false);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A pan starts with no other button down, so a selection being dragged ends as it began.
            const bool pans =
                (mouse->button() == Qt::MiddleButton || (mouse->button() == Qt::LeftButton && spaceHeld_)) &&
                mouse->buttons() == mouse->button();
            // A press during a pan, such as a second button, is swallowed and leaves the pan
            // button as it is.
            if (!pans && !Panning()) {
                return false;
            }
            if (!Panning()) {
                panButton_ = mouse->button();
                lastGlobal_ = mouse->globalPosition().toPoint();
                ShowCursor();
            }
            return true;
        }
        case QEvent::MouseMove: {
            if (!Panning()) {
                return false;
            }
            // Global positions: the view moves under the pointer while it scrolls.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->globalPosition().toPoint();
            // For example, a pointer that moves 5 right and 3 down lowers the horizontal bar by 5
            // and the vertical bar by 3, so the picture follows the pointer. QScrollBar clamps
            // each value to its range.
            const QPoint moved = at - lastGlobal_;
            lastGlobal_ = at;
            QScrollBar* across = scrollArea_->horizontalScrollBar();
            QScrollBar* down = scrollArea_->verticalScrollBar();
            across->setValue(across->value() - moved.x());
            down->setValue(down->value() - moved.y());
            if (OnPointer) {
                OnPointer(at);
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!Panning()) {
                return false;
            }
            // Releasing any other button is swallowed, and the pan goes on.
            if (static_cast<QMouseEvent*>(event)->button() == panButton_) {
                panButton_ = Qt::NoButton;
                ShowCursor();
            }
            return true;
        }
        default:
            return false;
    }
}
