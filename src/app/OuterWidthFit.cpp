#include "OuterWidthFit.h"

#include <QEvent>
#include <QWidget>

TOuterWidthFit::TOuterWidthFit(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
}

int TOuterWidthFit::FrameWidth() const { return window_->frameGeometry().width() - window_->width(); }

int TOuterWidthFit::ClientWidthFor(int outerWidth) {
    wanted_ = outerWidth;
    frameWidthUsed_ = FrameWidth();
    return outerWidth - frameWidthUsed_;
}

bool TOuterWidthFit::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == window_ && wanted_ &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)) {
        const int frame = FrameWidth();
        if (frame != frameWidthUsed_) {
            // The frame changed since the width was set: set it again, once.
            frameWidthUsed_ = frame;
            const int outer = *wanted_;
            wanted_.reset();
            if (!(window_->windowState() &
                  (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
                window_->resize(outer - frame, window_->height());
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
