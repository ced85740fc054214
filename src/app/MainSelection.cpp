/*
 * Turns mouse, keyboard and tool bar input into changes of the document's selection and grid.
 * Mouse positions arrive in display pixels, are scaled back to picture pixels and drive a drag
 * through BeginDrag, DragTo and EndDrag. Arrow, Home and End keys move the selection over the
 * sheet layout. The cell size edits take a pixel count or a "/n" division, and refused text gets a
 * red border and a reason in its tool tip. The grid boxes only mirror the document and are filled
 * with their signals blocked.
 */
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <optional>

#include "CellSizeText.h"
#include "GridKeys.h"
#include "Main.h"
#include "SheetGrid.h"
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
    // The fixed-size button is read at each press, so a change to it takes effect on the next
    // drag.
    document_.SetFixedSize(FixedSize());
    document_.BeginDrag(px, py);
}

void TfmMain::GraphMouseMove(Qt::KeyboardModifiers, int X, int Y) {
    const double scale = DisplayScale(document_.ZoomExp());
    document_.DragTo(DisplayToPicture(X, scale), DisplayToPicture(Y, scale));
}

void TfmMain::GraphMouseUp(Qt::MouseButton, Qt::KeyboardModifiers Shift, int X, int Y) {
    if (document_.Dragging()) {
        // The release point is applied before the drag ends, so a button released away from the
        // last move still counts there.
        GraphMouseMove(Shift, X, Y);
        document_.EndDrag();
    }
}

namespace {

// "/n" divides the picture into n cells.
constexpr QChar kCellDivisionMark = u'/';

std::optional<TSelectionKey> SelectionKey(int key, bool control) {
    switch (key) {
        case Qt::Key_Left:
            return TSelectionKey::Left;
        case Qt::Key_Right:
            return TSelectionKey::Right;
        case Qt::Key_Up:
            return TSelectionKey::Up;
        case Qt::Key_Down:
            return TSelectionKey::Down;
        case Qt::Key_Home:
            // Ctrl+Home goes to the first cell and Home alone to the row's start; End has no Ctrl
            // form.
            return control ? TSelectionKey::First : TSelectionKey::RowStart;
        case Qt::Key_End:
            return TSelectionKey::RowEnd;
        default:
            return std::nullopt;
    }
}

}  // namespace

bool TfmMain::GraphKey(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Escape) {
        mnClearSelectClick();
        return true;
    }
    const std::optional<TSelectionKey> selectionKey = SelectionKey(key, modifiers & Qt::ControlModifier);
    if (!selectionKey) {
        // False leaves any other key to the caller.
        return false;
    }
    const TCellSelection before{document_.SelX(), document_.SelY(), document_.SelWd(), document_.SelHt()};
    const TSheetLayout layout(document_.Grid(), document_.Bmp().Width(), document_.Bmp().Height());
    // Shift extends the selection instead of moving it; a selection that is None is passed as a
    // default one.
    const TCellSelection after = KeySelection(before.None() ? TCellSelection{} : before, *selectionKey,
                                              modifiers & Qt::ShiftModifier, layout);
    if (after.None()) {
        // The key is still taken when it gives no selection, so it goes no further.
        return true;
    }
    document_.Select(Rect(after.X, after.Y, after.X + after.Wd, after.Y + after.Ht));
    // The far corner first, so that the near one stays in view when the selection is larger than the view.
    const double scale = DisplayScale(document_.ZoomExp());
    const auto display = [scale](int p) { return int(PictureToDisplay(p, scale)); };
    ScrollBox1->ensureVisible(display(after.X + after.Wd), display(after.Y + after.Ht), 0, 0);
    ScrollBox1->ensureVisible(display(after.X), display(after.Y), 0, 0);
    return true;
}

void TfmMain::edWdChange() {
    int cellWd = document_.CellWd();
    int cellHt = document_.CellHt();
    // A refused text keeps the document's current width.
    if (const auto size = CheckedCellSize(edWd, cellHt, document_.Bmp().Width())) {
        cellWd = *size;
    }
    // An empty height box follows the width, so a width of 24 with no height gives 24 by 24 cells.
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
    if (const auto size = CheckedCellSize(edHt, cellWd, document_.Bmp().Height())) {
        cellHt = *size;
    }
    if (edWd->text().isEmpty()) {
        cellWd = cellHt;
    }
    document_.SetFixedSize(FixedSize());
    document_.SetCellSize(cellWd, cellHt);
    FinishCellSizeChange();
}

std::optional<int> TfmMain::CheckedCellSize(QLineEdit* edit, int otherCellSize, int pictureExtent) {
    const QString text = edit->text();
    std::optional<int> size = ParseCellSize(text.toStdString(), otherCellSize, pictureExtent);
    // A "/" followed by more text counts as a division; "/" alone is neither a division nor a
    // number.
    const bool divided = text.startsWith(kCellDivisionMark) && text.size() > 1;
    const bool number = !text.isEmpty() && !text.startsWith(kCellDivisionMark);
    QString why;
    // Only a plain number is checked against the picture here: 300 on a picture 256 pixels wide is
    // refused. A picture extent of 0 skips the check.
    if (size && number && pictureExtent > 0 && *size > pictureExtent) {
        why = tr("セルが画像より大きくなります（%1 ピクセルまで）。").arg(pictureExtent);
        size.reset();
    } else if (!size) {
        why = CellSizeTrouble(text);
    }
    // The border and tool tip are set on every call, so a text that becomes valid loses its mark.
    edit->setStyleSheet(why.isEmpty() ? QString() : QStringLiteral("QLineEdit { border: 2px solid red; }"));
    if (!why.isEmpty()) {
        edit->setToolTip(why);
    } else if (divided) {
        // For a division, the tool tip shows the pixel size it came to.
        edit->setToolTip(tr("セルの大きさ: %1 ピクセル").arg(*size));
    } else {
        edit->setToolTip(QString());
    }
    return size;
}

// CheckedCellSize uses this only when ParseCellSize refused the text. Each branch therefore ends
// with the case that remains: a positive count or size that does not fit the picture.
QString TfmMain::CellSizeTrouble(const QString& text) const {
    bool isNumber = false;
    if (text.startsWith(kCellDivisionMark)) {
        // An empty rest or non-digits fail toLongLong, so "/x" gets the first message.
        const qlonglong cells = text.mid(1).toLongLong(&isNumber);
        if (!isNumber) {
            return tr("「/」の後には分ける数を書きます。");
        }
        if (cells <= 0) {
            return tr("分ける数は 1 以上です。");
        }
        return tr("画像が小さすぎて %1 個に分けられません。").arg(cells);
    }
    const qlonglong size = text.toLongLong(&isNumber);
    if (!isNumber) {
        return tr("セルの大きさは数字で書きます。");
    }
    if (size <= 0) {
        return tr("セルの大きさは 1 ピクセル以上です。");
    }
    return tr("セルが大きすぎます。");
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
    // Shows the current selection's width and height.
    btnSetCurrSize->setToolTip(QStringLiteral("(%1,%2)").arg(document_.SelWd()).arg(document_.SelHt()));
}

void TfmMain::mnClearSelectClick() {
    document_.ClearSelection();
    // The fixed-size button is released as well, so the next press reads it as off.
    btnSetCurrSize->setChecked(false);
}
