#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include "CellSizeText.h"
#include "Grid.h"
#include "Main.h"
#include "ViewGeometry.h"

bool TfmMain::FixedSize() const { return btnSetCurrSize->isChecked(); }

void TfmMain::GraphMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    const double scale = DisplayScale(ZoomExp);
    const int px = DisplayToPicture(X, scale);
    const int py = DisplayToPicture(Y, scale);
    // A right click inside the selection (edges included) keeps it for the pop-up menu; the test
    // uses the fields also when there is no selection.
    const bool inside = SelX <= px && int64_t(px) <= int64_t(SelX) + SelWd && SelY <= py &&
                        int64_t(py) <= int64_t(SelY) + SelHt;
    if (Button != Qt::LeftButton && inside) {
        return;
    }
    DrawSelection();
    SelX = AnchorX = Snap(px, seX->value(), CellWd);
    SelY = AnchorY = Snap(py, seY->value(), CellHt);
    if (!FixedSize()) {
        SelWd = CellWd;
        SelHt = CellHt;
    }
    DrawSelection();
}

void TfmMain::GraphMouseMove(Qt::KeyboardModifiers, int X, int Y) {
    if (AnchorX >= 0) {
        const double scale = DisplayScale(ZoomExp);
        DragTo(DisplayToPicture(X, scale), DisplayToPicture(Y, scale));
    }
}

void TfmMain::GraphMouseUp(Qt::MouseButton, Qt::KeyboardModifiers Shift, int X, int Y) {
    if (AnchorX >= 0) {
        GraphMouseMove(Shift, X, Y);
        AnchorX = AnchorY = -1;
    }
}

void TfmMain::DragTo(int px, int py) {
    DrawSelection();
    const int cx = Snap(px, seX->value(), CellWd);
    const int cy = Snap(py, seY->value(), CellHt);
    if (FixedSize()) {
        SelX = cx;
        SelY = cy;
    } else {
        const TDragSpan across = DragSpan(AnchorX, cx, CellWd);
        const TDragSpan down = DragSpan(AnchorY, cy, CellHt);
        SelX = across.Start;
        SelWd = across.Length;
        SelY = down.Start;
        SelHt = down.Length;
    }
    DrawSelection();
}

void TfmMain::edWdChange() {
    if (const auto size = ParseCellSize(edWd->text().toStdString(), CellHt, Bmp.Width())) {
        CellWd = *size;
    }
    if (edHt->text().isEmpty()) {
        CellHt = CellWd;
    }
    FinishCellSizeChange();
}

void TfmMain::edHtChange() {
    if (const auto size = ParseCellSize(edHt->text().toStdString(), CellWd, Bmp.Height())) {
        CellHt = *size;
    }
    if (edWd->text().isEmpty()) {
        CellWd = CellHt;
    }
    FinishCellSizeChange();
}

void TfmMain::FinishCellSizeChange() {
    if (!FixedSize()) {
        SelWd = CellWd;
        SelHt = CellHt;
    }
    UpdateView(true);
}

void TfmMain::seXYChange() {
    if (SelX < 0) {
        return;
    }
    DrawSelection();
    SelX = NearestCellEdge(SelX, seX->value(), CellWd);
    SelY = NearestCellEdge(SelY, seY->value(), CellHt);
    DrawSelection();
}

void TfmMain::btnSetCurrSizeMouseMove() {
    btnSetCurrSize->setToolTip(QStringLiteral("(%1,%2)").arg(SelWd).arg(SelHt));
}

void TfmMain::mnClearSelectClick() {
    DrawSelection();
    SelX = SelY = -1;
    SelWd = Bmp.Width();
    SelHt = Bmp.Height();
    btnSetCurrSize->setChecked(false);
}
