#include <QFrame>
#include <QMenuBar>
#include <QScreen>

#include "GraphView.h"
#include "Main.h"
#include "ViewGeometry.h"

namespace {

// A display picture at most this wide gets a window of kFittedOuterWidth, so the tool bar fits.
constexpr int kNarrowDisplayWidth = 420;
constexpr int kFittedOuterWidth = 430;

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
    DrawSelection();
}

void TfmMain::FitWindow(const TDisplaySize& display) {
    const QSize frame = frameGeometry().size() - size();
    int clientWidth =
        display.Width <= kNarrowDisplayWidth ? kFittedOuterWidth - frame.width() : display.Width;
    int clientHeight = display.Height + bvButtons->height();
    // Larger than the screen the window could not be seen whole; the scroll box shows the rest.
    const QSize screenRoom = screen()->availableGeometry().size() - frame;
    clientWidth = std::min(clientWidth, screenRoom.width());
    int menuHeight = menuBar()->heightForWidth(clientWidth);
    if (menuHeight < 0) {
        menuHeight = menuBar()->sizeHint().height();
    }
    clientHeight = std::min(clientHeight, screenRoom.height() - menuHeight);
    resize(clientWidth, clientHeight + menuHeight);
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
    ZoomExp = zoomExp;
    UpdateView(true);
}

void TfmMain::mnZoomNormalClick() { ZoomTo(0); }

void TfmMain::mnBigClick() { ZoomTo(ZoomExp + kZoomStep); }

void TfmMain::mnSmallClick() { ZoomTo(ZoomExp - kZoomStep); }
