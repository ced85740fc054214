#include <QAction>
#include <QFrame>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "GraphView.h"
#include "Main.h"
#include "OuterWidthFit.h"
#include "ViewGeometry.h"

namespace {

// A display picture at most this wide gets a window of kFittedOuterWidth (or as wide as the tool bar
// needs), so the tool bar fits.
constexpr int kNarrowDisplayWidth = 420;
constexpr int kFittedOuterWidth = 430;

// Zooming is offered only toward scales at which the picture can be shown, so every step taken can
// be taken back.
void UpdateZoomCommands(TfmMain& window) {
    const TDocument& document = window.Document();
    const int width = document.Bmp().Width();
    const int height = document.Bmp().Height();
    const bool zoomIn = ZoomReachable(document.ZoomExp() + kZoomStep, width, height);
    const bool zoomOut = ZoomReachable(document.ZoomExp() - kZoomStep, width, height);
    window.mnBig->setEnabled(zoomIn);
    window.btnBig->setEnabled(zoomIn);
    window.mnSmall->setEnabled(zoomOut);
    window.btnSmall->setEnabled(zoomOut);
}

}  // namespace

void TfmMain::UpdateView(bool fit) {
    const TBitmap& Bmp = document_.Bmp();
    // A picture that grew past what the view can show at this zoom is shown at the nearest zoom that
    // fits; the document's zoom follows without telling of it again.
    const float zoomExp = ShowableZoomExp(document_.ZoomExp(), Bmp.Width(), Bmp.Height());
    if (zoomExp != document_.ZoomExp()) {
        auto onChanged = std::exchange(document_.OnChanged, nullptr);
        document_.SetZoomExp(zoomExp);
        document_.OnChanged = std::move(onChanged);
    }
    const double scale = DisplayScale(zoomExp);
    const TDisplaySize display = *DisplaySizeAt(Bmp.Width(), Bmp.Height(), scale);
    const bool normalState =
        !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    if (fit && !Bmp.Empty() && normalState) {
        FitWindow(display);
    }
    Graph->ShowPicture(&document_.Current(), scale, display);
    shownSelection_.reset();
    UpdateGridLines();
    DrawSelection();
    UpdateZoomCommands(*this);
}

QSize TfmMain::ScreenRoom(bool inPlace) const {
    const QSize frame = frameGeometry().size() - size();
    const QRect screenArea = screen()->availableGeometry();
    QSize room = screenArea.size() - frame;
    if (inPlace) {
        // A window that grew past the screen's edge would be moved back by the window manager, and
        // the picture with it (away from under the pointer): it grows only as far as the screen's edge.
        room = room.boundedTo(QSize(screenArea.right() + 1 - frameGeometry().left(),
                                    screenArea.bottom() + 1 - frameGeometry().top()) -
                              frame);
    }
    return room;
}

void TfmMain::FitWindow(const TDisplaySize& display) {
    const QSize frame = frameGeometry().size() - size();
    // Wider than kFittedOuterWidth where the tool bar's controls need it, so none of them is cut off.
    const int fittedOuterWidth = std::max(kFittedOuterWidth, toolStrip_->sizeHint().width() + frame.width());
    const bool narrow = display.Width <= kNarrowDisplayWidth + (fittedOuterWidth - kFittedOuterWidth);
    int clientWidth = narrow ? fittedOuterWidth - frame.width() : display.Width;
    int clientHeight = display.Height + bvButtons->height();
    // Larger than the screen the window could not be seen whole; the scroll box shows the rest.
    const QSize screenRoom = ScreenRoom(fitInPlace_);
    clientWidth = std::min(clientWidth, screenRoom.width());
    int menuHeight = menuBar()->heightForWidth(clientWidth);
    if (menuHeight < 0) {
        menuHeight = menuBar()->sizeHint().height();
    }
    // The menu bar lies above the client area, the status bar below it.
    const int barsHeight = menuHeight + (statusBar()->isHidden() ? 0 : statusBar()->sizeHint().height());
    clientHeight = std::min(clientHeight, screenRoom.height() - barsHeight);
    if (narrow) {
        // The outer width holds also once the window manager's frame is known.
        outerWidthFit_->Fit(fittedOuterWidth, clientHeight + barsHeight);
    } else {
        outerWidthFit_->Forget();
        resize(clientWidth, clientHeight + barsHeight);
    }
}

void TfmMain::DrawSelection() {
    std::optional<TOutline> wanted;
    // A selection dragged past the left edge starts left of the picture and is drawn there too.
    if (document_.SelX() != -1) {
        const double scale = DisplayScale(document_.ZoomExp());
        wanted =
            TOutline{PictureToDisplay(document_.SelX(), scale), PictureToDisplay(document_.SelY(), scale),
                     PictureToDisplay(document_.SelWd(), scale), PictureToDisplay(document_.SelHt(), scale)};
    }
    if (wanted == shownSelection_) {
        return;
    }
    // The outline inverts the pixels under it: drawing the old one again removes it.
    if (shownSelection_) {
        Graph->ToggleOutline(*shownSelection_);
    }
    if (wanted) {
        Graph->ToggleOutline(*wanted);
    }
    shownSelection_ = wanted;
}

void TfmMain::ZoomTo(float zoomExp, std::optional<QPoint> anchor, bool inPlace) {
    const TBitmap& Bmp = document_.Bmp();
    // Zooming past what the view can show is ignored.
    if (!DisplaySizeAt(Bmp.Width(), Bmp.Height(), DisplayScale(zoomExp))) {
        return;
    }
    QScrollBar* across = ScrollBox1->horizontalScrollBar();
    QScrollBar* down = ScrollBox1->verticalScrollBar();
    const QSize view = ScrollBox1->viewport()->size();
    const QSize display = Graph->size();
    const QPoint scroll(across->value(), down->value());
    const double oldScale = DisplayScale(document_.ZoomExp());
    fitInPlace_ = inPlace || anchor.has_value();
    const auto fitted = qScopeGuard([this] { fitInPlace_ = false; });
    document_.SetZoomExp(zoomExp);
    const double newScale = DisplayScale(document_.ZoomExp());
    const QSize newView = ScrollBox1->viewport()->size();
    if (anchor) {
        // The picture point under the pointer stays under it.
        across->setValue(int(ScrollKeepingPoint(scroll.x(), anchor->x(), oldScale, newScale, Graph->width(),
                                                newView.width())));
        down->setValue(int(ScrollKeepingPoint(scroll.y(), anchor->y(), oldScale, newScale, Graph->height(),
                                              newView.height())));
        return;
    }
    // The picture point at the middle of the view stays there.
    across->setValue(int(ScrollKeepingCentre(scroll.x(), view.width(), display.width(), oldScale, newScale,
                                             Graph->width(), newView.width())));
    down->setValue(int(ScrollKeepingCentre(scroll.y(), view.height(), display.height(), oldScale, newScale,
                                           Graph->height(), newView.height())));
}

// From the keyboard or the menu the point under the pointer stays where it is when the pointer is
// over the view, as with the wheel.
void TfmMain::mnZoomNormalClick() { ZoomTo(0, PointerInViewport()); }

void TfmMain::mnBigClick() { ZoomTo(document_.ZoomExp() + kZoomStep, PointerInViewport()); }

void TfmMain::mnSmallClick() { ZoomTo(document_.ZoomExp() - kZoomStep, PointerInViewport()); }

void TfmMain::DocumentChanged(TDocumentChange change) {
    const auto status = qScopeGuard([this] {
        setWindowModified(document_.Modified());
        UpdateStatus();
    });
    FollowDocument(change);
    switch (change) {
        case TDocumentChange::Picture:
        case TDocumentChange::Zoom:
            UpdateView(true);
            break;
        case TDocumentChange::Selection:
            DrawSelection();
            break;
        case TDocumentChange::Grid:
            ShowGridBoxes();
            UpdateGridLines();
            DrawSelection();
            break;
        case TDocumentChange::File:
            // An untitled picture keeps the program's name as the caption.
            if (!document_.FileName().empty()) {
                SetCaption(QString::fromStdString(document_.FileName()));
            }
            break;
    }
}
