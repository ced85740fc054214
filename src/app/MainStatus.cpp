/*
 * Builds the main window's status bar from five labels and refreshes their texts from
 * StatusFactsOf, given the document and the pointer's position. The pointer is stored in viewport
 * coordinates and mapped onto the picture widget; outside that widget it is treated as absent.
 * CreateStatusBar must run before UpdateStatus, because it creates the labels that UpdateStatus
 * writes to.
 */
#include <QLabel>
#include <QScrollArea>
#include <QStatusBar>

#include "GraphView.h"
#include "Main.h"
#include "StatusFacts.h"
#include "ViewGeometry.h"

namespace {

QLabel* StatusLabel(QStatusBar* bar, const char* name) {
    auto* label = new QLabel(bar);
    label->setObjectName(name);
    return label;
}

}  // namespace

void TfmMain::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    // The window's width follows the picture; the grip would only get in the way of the fit.
    bar->setSizeGripEnabled(false);
    sbPointer = StatusLabel(bar, "sbPointer");
    sbSelection = StatusLabel(bar, "sbSelection");
    sbCellSize = StatusLabel(bar, "sbCellSize");
    sbZoom = StatusLabel(bar, "sbZoom");
    sbPicture = StatusLabel(bar, "sbPicture");
    // The pointer's and the selection's texts change all the time and may be cut; the others keep
    // their room at the right.
    bar->addWidget(sbPointer);
    bar->addWidget(sbSelection);
    // Permanent widgets sit at the right edge and are not squeezed by the changing texts on the
    // left.
    for (QLabel* label : {sbCellSize, sbZoom, sbPicture}) {
        bar->addPermanentWidget(label);
    }
    // Fills the labels at once, so they are not blank before the first change.
    UpdateStatus();
}

void TfmMain::UpdateStatus() {
    std::optional<TPoint> pointer;
    if (pointerAt_) {
        const QPoint at = Graph->mapFrom(ScrollBox1->viewport(), *pointerAt_);
        // A pointer over the viewport but outside the picture widget leaves the pointer text
        // empty.
        if (Graph->rect().contains(at)) {
            pointer = TPoint{at.x(), at.y()};
        }
    }
    const TStatusFacts facts = StatusFactsOf(document_, pointer);

    QString where;
    if (facts.Pointer) {
        where = QStringLiteral("%1, %2").arg(facts.Pointer->X).arg(facts.Pointer->Y);
        // The column, row and index are added only when the facts place the pointer in a cell.
        if (const auto& cell = facts.Pointer->Cell) {
            where += "  " + tr("セル %1, %2 (#%3)").arg(cell->Column).arg(cell->Row).arg(cell->Index);
        }
    }
    sbPointer->setText(where);

    if (const auto& selection = facts.Selection) {
        sbSelection->setText(tr("選択 %1, %2, %3 × %4 (%5 × %6 セル)")
                                 .arg(selection->X)
                                 .arg(selection->Y)
                                 .arg(selection->Wd)
                                 .arg(selection->Ht)
                                 .arg(selection->Columns)
                                 .arg(selection->Rows));
    } else {
        sbSelection->setText(tr("選択なし"));
    }

    sbCellSize->setText(tr("セル %1 × %2").arg(facts.CellWd).arg(facts.CellHt));
    sbZoom->setText(QString::fromStdString(ZoomPercentText(facts.ZoomExp)));

    const TPictureFacts& picture = facts.Picture;
    QString kind;
    // For example, an 8-bit palette picture reads "8 bit palette", 16 bits without a palette read
    // "16 bit RGB", and 24 or more bits read RGB or RGBA depending on transparency.
    if (picture.Palette) {
        kind = tr("%1 ビット パレット").arg(picture.Bits);
    } else if (picture.Bits < 24) {
        kind = tr("%1 ビット RGB").arg(picture.Bits);
    } else {
        kind = picture.Transparency ? QStringLiteral("RGBA") : QStringLiteral("RGB");
    }
    // RGBA says it already.
    if (picture.Transparency && (picture.Palette || picture.Bits < 24)) {
        kind = tr("%1, 透過あり").arg(kind);
    }
    sbPicture->setText(QStringLiteral("%1 × %2, %3").arg(picture.Width).arg(picture.Height).arg(kind));
}
