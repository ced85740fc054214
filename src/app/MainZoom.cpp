#include <QApplication>
#include <QFrame>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

#include "Main.h"
#include "ViewGeometry.h"

namespace {

// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

}  // namespace

std::optional<QPoint> TfmMain::PointerInViewport() const { return pointerAt_; }

QSize TfmMain::ViewRoom() const {
    const bool normalState =
        !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    if (!normalState) {
        return ScrollBox1->viewport()->size();
    }
    // In the normal state the window is fitted to the picture after the zoom, at most as large as
    // the screen lets it be where it stands.
    const QSize screenRoom = ScreenRoom(true);
    int menuHeight = menuBar()->heightForWidth(screenRoom.width());
    if (menuHeight < 0) {
        menuHeight = menuBar()->sizeHint().height();
    }
    const int statusHeight = statusBar()->isHidden() ? 0 : statusBar()->sizeHint().height();
    return {screenRoom.width(), screenRoom.height() - menuHeight - statusHeight - bvButtons->height()};
}

void TfmMain::mnFitWholeClick() {
    const QSize room = ViewRoom();
    ZoomTo(FitZoomExp(document_.ZoomExp(), document_.Bmp().Width(), document_.Bmp().Height(), room.width(),
                      room.height()),
           std::nullopt, true);
}

void TfmMain::ViewportWheel(Qt::KeyboardModifiers modifiers, QPoint angleDelta, QPoint position) {
    // A wheel that turns only sideways (a tilt wheel, a touch pad) scrolls across as Shift does.
    const bool sideways = angleDelta.y() == 0 && angleDelta.x() != 0;
    const int turn = sideways ? angleDelta.x() : angleDelta.y();
    if (modifiers & Qt::ControlModifier) {
        // Parts of a notch add up to one step.
        wheelZoomTurn_ += turn;
        while (wheelZoomTurn_ >= kWheelNotch) {
            wheelZoomTurn_ -= kWheelNotch;
            ZoomTo(document_.ZoomExp() + kZoomStep, position);
        }
        while (wheelZoomTurn_ <= -kWheelNotch) {
            wheelZoomTurn_ += kWheelNotch;
            ZoomTo(document_.ZoomExp() - kZoomStep, position);
        }
        return;
    }
    wheelZoomTurn_ = 0;
    // Shift turns the wheel across (a scroll bar alone would take it for pages).
    QScrollBar* bar = ScrollBox1->horizontalScrollBar();
    // As far as the wheel scrolls lines of text elsewhere.
    const int pixels = turn * QApplication::wheelScrollLines() * bar->singleStep() / kWheelNotch;
    bar->setValue(bar->value() - pixels);
}
