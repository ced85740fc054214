/*
 * Keeps resizing a watched window until its outer width and client height match a wanted size. Fit
 * records the target and resets the count of corrections. Apply turns the outer width into a
 * client width using the frame measured at that moment. The event filter re-applies the size on
 * each move or resize of the window, until the framed window fits or the corrections run out.
 */
#include "OuterWidthFit.h"

#include <QEvent>
#include <QWidget>

namespace {

// Enough for the window manager's late answers; a user's own resize is not fought for long.
constexpr int kMaxCorrections = 4;

}  // namespace

TOuterWidthFit::TOuterWidthFit(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
}

void TOuterWidthFit::Fit(int outerWidth, int clientHeight) {
    wanted_ = QSize(outerWidth, clientHeight);
    corrections_ = 0;
    Apply();
}

void TOuterWidthFit::Apply() {
    // This is the frame's share of the width, and it is 0 until the window manager has framed the
    // window. For example, an 810-wide frame geometry around an 800-wide client gives 10, so a
    // wanted outer width of 800 sets the client to 790.
    const int frameWidth = window_->frameGeometry().width() - window_->width();
    window_->resize(wanted_->width() - frameWidth, wanted_->height());
}

bool TOuterWidthFit::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == window_ && wanted_ && (type == QEvent::Move || type == QEvent::Resize)) {
        const bool normalState =
            !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
        const bool fitted =
            window_->frameGeometry().width() == wanted_->width() && window_->height() == wanted_->height();
        const bool framed = window_->frameGeometry() != window_->geometry();
        // An unframed window can report the wanted size with no frame counted in it, so the fit
        // counts as done only once the frame and client geometry differ.
        if (fitted && framed) {
            // Done: later sizes are the user's.
            wanted_.reset();
        } else if (normalState && !fitted && corrections_ < kMaxCorrections) {
            ++corrections_;
            Apply();
        }
    }
    // Every event is passed on unchanged; the filter only watches.
    return QObject::eventFilter(watched, event);
}
