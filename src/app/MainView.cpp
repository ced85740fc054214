#include <QAction>
#include <QFrame>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "GraphView.h"
#include "Main.h"
#include "OuterWidthFit.h"
#include "ViewGeometry.h"

namespace {

// A display picture at most this wide gets a window of kFittedOuterWidth, so the tool bar fits.
constexpr int kNarrowDisplayWidth = 420;
constexpr int kFittedOuterWidth = 430;

// Zooming is offered only toward scales at which the picture can be shown, so every step taken can
// be taken back.
void UpdateZoomCommands(TfmMain& window) {
    const int width = window.Bmp.Width();
    const int height = window.Bmp.Height();
    const bool zoomIn = ZoomReachable(window.ZoomExp + kZoomStep, width, height);
    const bool zoomOut = ZoomReachable(window.ZoomExp - kZoomStep, width, height);
    window.mnBig->setEnabled(zoomIn);
    window.btnBig->setEnabled(zoomIn);
    window.mnSmall->setEnabled(zoomOut);
    window.btnSmall->setEnabled(zoomOut);
}

}  // namespace

void TfmMain::UpdateView(bool fit) {
    // A picture that grew past what the view can show at this zoom is shown at the nearest zoom that fits.
    ZoomExp = ShowableZoomExp(ZoomExp, Bmp.Width(), Bmp.Height());
    const double scale = DisplayScale(ZoomExp);
    const TDisplaySize display = *DisplaySizeAt(Bmp.Width(), Bmp.Height(), scale);
    const bool normalState =
        !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    if (fit && !Bmp.Empty() && normalState) {
        FitWindow(display);
    }
    Graph->ShowPicture(&Picture.Current(), scale, display);
    UpdateGridLines();
    DrawSelection();
    UpdateZoomCommands(*this);
}

void TfmMain::FitWindow(const TDisplaySize& display) {
    const QSize frame = frameGeometry().size() - size();
    const bool narrow = display.Width <= kNarrowDisplayWidth;
    int clientWidth = narrow ? kFittedOuterWidth - frame.width() : display.Width;
    int clientHeight = display.Height + bvButtons->height();
    // Larger than the screen the window could not be seen whole; the scroll box shows the rest.
    const QSize screenRoom = screen()->availableGeometry().size() - frame;
    clientWidth = std::min(clientWidth, screenRoom.width());
    int menuHeight = menuBar()->heightForWidth(clientWidth);
    if (menuHeight < 0) {
        menuHeight = menuBar()->sizeHint().height();
    }
    clientHeight = std::min(clientHeight, screenRoom.height() - menuHeight);
    if (narrow) {
        // The outer width holds also once the window manager's frame is known.
        outerWidthFit_->Fit(kFittedOuterWidth, clientHeight + menuHeight);
    } else {
        outerWidthFit_->Forget();
        resize(clientWidth, clientHeight + menuHeight);
    }
}

void TfmMain::DrawSelection() {
    if (SelX == -1) {
        return;
    }
    const double scale = DisplayScale(ZoomExp);
    Graph->ToggleOutline({PictureToDisplay(SelX, scale), PictureToDisplay(SelY, scale),
                          PictureToDisplay(SelWd, scale), PictureToDisplay(SelHt, scale)});
}

void TfmMain::ZoomTo(float zoomExp) {
    // Zooming past what the view can show is ignored.
    if (!DisplaySizeAt(Bmp.Width(), Bmp.Height(), DisplayScale(zoomExp))) {
        return;
    }
    QScrollBar* across = ScrollBox1->horizontalScrollBar();
    QScrollBar* down = ScrollBox1->verticalScrollBar();
    const QSize view = ScrollBox1->viewport()->size();
    const QSize display = Graph->size();
    const QPoint scroll(across->value(), down->value());
    const double oldScale = DisplayScale(ZoomExp);
    ZoomExp = zoomExp;
    UpdateView(true);
    // The picture point at the middle of the view stays there.
    const double newScale = DisplayScale(ZoomExp);
    const QSize newView = ScrollBox1->viewport()->size();
    across->setValue(int(ScrollKeepingCentre(scroll.x(), view.width(), display.width(), oldScale, newScale,
                                             Graph->width(), newView.width())));
    down->setValue(int(ScrollKeepingCentre(scroll.y(), view.height(), display.height(), oldScale, newScale,
                                           Graph->height(), newView.height())));
}

void TfmMain::mnZoomNormalClick() { ZoomTo(0); }

void TfmMain::mnBigClick() { ZoomTo(ZoomExp + kZoomStep); }

void TfmMain::mnSmallClick() { ZoomTo(ZoomExp - kZoomStep); }
