#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include "CellSizeText.h"
#include "Main.h"
#include "ViewGeometry.h"

bool TfmMain::FixedSize() const { return btnSetCurrSize->isChecked(); }

void TfmMain::GraphMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    const double scale = DisplayScale(document_.ZoomExp());
    const int px = DisplayToPicture(X, scale);
    const int py = DisplayToPicture(Y, scale);
    // A right click inside the selection (edges included) keeps it for the pop-up menu.
    if (Button != Qt::LeftButton && document_.InSelection(px, py)) {
        return;
    }
    document_.SetFixedSize(FixedSize());
    document_.BeginDrag(px, py);
}

void TfmMain::GraphMouseMove(Qt::KeyboardModifiers, int X, int Y) {
    const double scale = DisplayScale(document_.ZoomExp());
    document_.DragTo(DisplayToPicture(X, scale), DisplayToPicture(Y, scale));
}

void TfmMain::GraphMouseUp(Qt::MouseButton, Qt::KeyboardModifiers Shift, int X, int Y) {
    if (document_.Dragging()) {
        GraphMouseMove(Shift, X, Y);
        document_.EndDrag();
    }
}

void TfmMain::edWdChange() {
    int cellWd = document_.CellWd();
    int cellHt = document_.CellHt();
    if (const auto size = ParseCellSize(edWd->text().toStdString(), cellHt, document_.Bmp().Width())) {
        cellWd = *size;
    }
    if (edHt->text().isEmpty()) {
        cellHt = cellWd;
    }
    document_.SetFixedSize(FixedSize());
    document_.SetCellSize(cellWd, cellHt);
    FinishCellSizeChange();
}

void TfmMain::edHtChange() {
    int cellWd = document_.CellWd();
    int cellHt = document_.CellHt();
    if (const auto size = ParseCellSize(edHt->text().toStdString(), cellWd, document_.Bmp().Height())) {
        cellHt = *size;
    }
    if (edWd->text().isEmpty()) {
        cellWd = cellHt;
    }
    document_.SetFixedSize(FixedSize());
    document_.SetCellSize(cellWd, cellHt);
    FinishCellSizeChange();
}

void TfmMain::FinishCellSizeChange() { UpdateView(true); }

void TfmMain::seXYChange() { document_.SetOffset(seX->value(), seY->value()); }

void TfmMain::seSpacingChange() { document_.SetSpacing(seSpacingX->value(), seSpacingY->value()); }

void TfmMain::ShowGridBoxes() {
    const TSheetGrid& grid = document_.Grid();
    const std::pair<QSpinBox*, int> boxes[] = {
        {seX, grid.OffsetX}, {seY, grid.OffsetY}, {seSpacingX, grid.SpacingX}, {seSpacingY, grid.SpacingY}};
    for (const auto& [box, value] : boxes) {
        // The document holds this value already; the box only shows it.
        const QSignalBlocker quiet(box);
        box->setValue(value);
    }
}

void TfmMain::btnSetCurrSizeMouseMove() {
    btnSetCurrSize->setToolTip(QStringLiteral("(%1,%2)").arg(document_.SelWd()).arg(document_.SelHt()));
}

void TfmMain::mnClearSelectClick() {
    document_.ClearSelection();
    btnSetCurrSize->setChecked(false);
}
