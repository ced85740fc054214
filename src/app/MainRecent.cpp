// What the window remembers from one run to the next (the recent pictures, the grid of each picture,
// the window's place), and the animation preview that follows the document.
#include <QAction>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>

#include "AnimationPreview.h"
#include "CellSizeText.h"
#include "Main.h"
#include "OuterWidthFit.h"

namespace {

// A long path is shortened in its middle to this many pixels in the menu; the tool tip shows it whole.
constexpr int kRecentItemWidth = 480;
// Items 1 ... 9 take their digit as mnemonic, the tenth takes 0.
constexpr int kMnemonicDigits = 10;

QString AbsolutePath(const std::string& fileName) {
    return fileName.empty() ? QString() : QFileInfo(QString::fromStdString(fileName)).absoluteFilePath();
}

// The edit's text when it gives a cell size and the settings file can keep it, else the size the grid
// has (a text being typed, or one refused, is not what the picture is cut with).
std::string CellSizeTextOf(const QLineEdit* edit, int cellSize, int otherCellSize, int pictureExtent) {
    const std::string text = edit->text().trimmed().toStdString();
    return IsCellSizeText(text) && ParseCellSize(text, otherCellSize, pictureExtent) == cellSize
               ? text
               : std::to_string(cellSize);
}

}  // namespace

void TfmMain::CreateRecentMenu() {
    mnRecent = new QMenu(tr("最近使ったファイル(&R)"), mnFile);
    mnRecent->setObjectName("mnRecent");
    mnRecent->menuAction()->setObjectName("mnRecent");
    mnFile->addMenu(mnRecent);
    mnClearRecent = new QAction(tr("一覧を消去"), mnRecent);
    mnClearRecent->setObjectName("mnClearRecent");
    connect(mnClearRecent, &QAction::triggered, this,
            [this] { RunCommand([this] { mnClearRecentClick(); }); });
    connect(mnRecent, &QMenu::aboutToShow, this, [this] { UpdateRecentMenu(); });
    UpdateRecentMenu();
}

// Made anew each time the menu opens, so that a file deleted meanwhile shows greyed out.
void TfmMain::UpdateRecentMenu() {
    for (QAction* item : mnRecent->actions()) {
        if (item != mnClearRecent) {
            mnRecent->removeAction(item);
            item->deleteLater();
        }
    }
    const QFontMetrics metrics(mnRecent->font());
    int place = 0;
    for (const std::string& file : remembered_.Recent.Files()) {
        const QString path = QString::fromStdString(file);
        const QString shown = metrics.elidedText(path, Qt::ElideMiddle, kRecentItemWidth);
        ++place;
        auto* item = new QAction(QStringLiteral("&%1 %2")
                                     .arg(place % kMnemonicDigits)
                                     .arg(QString(shown).replace('&', QStringLiteral("&&"))),
                                 mnRecent);
        item->setObjectName(QStringLiteral("mnRecent%1").arg(place));
        item->setToolTip(path);
        item->setStatusTip(path);
        item->setData(path);
        item->setEnabled(QFileInfo::exists(path));
        connect(item, &QAction::triggered, this,
                [this, path] { RunCommand([this, path] { OpenRecentFile(path); }); });
        mnRecent->insertAction(mnClearRecent, item);
    }
    if (place > 0) {
        mnRecent->insertSeparator(mnClearRecent);
    }
    mnClearRecent->setEnabled(place > 0);
    mnRecent->addAction(mnClearRecent);
}

void TfmMain::OpenRecentFile(const QString& fileName) { LoadImageFile(fileName); }

void TfmMain::mnClearRecentClick() {
    remembered_.Recent.Clear();
    UpdateRecentMenu();
}

// A file opened or saved becomes the most recent one.
void TfmMain::FollowDocument(TDocumentChange change) {
    if (change == TDocumentChange::File && !document_.FileName().empty()) {
        remembered_.Recent.Add(AbsolutePath(document_.FileName()).toStdString());
    }
    if (change == TDocumentChange::File || change == TDocumentChange::Grid) {
        RememberGrid();
    }
    const bool framesChanged = change == TDocumentChange::Picture || change == TDocumentChange::Selection ||
                               change == TDocumentChange::Grid;
    if (framesChanged && fmAnimationPreview != nullptr && fmAnimationPreview->isVisible()) {
        fmAnimationPreview->DocumentChanged();
    }
}

// The grid the picture's file is cut with now.
void TfmMain::RememberGrid() {
    const QString path = AbsolutePath(document_.FileName());
    if (path.isEmpty()) {
        return;
    }
    const TSheetGrid& grid = document_.Grid();
    remembered_.Grids.Remember(path.toStdString(),
                               {CellSizeTextOf(edWd, grid.CellWd, grid.CellHt, document_.Bmp().Width()),
                                CellSizeTextOf(edHt, grid.CellHt, grid.CellWd, document_.Bmp().Height()),
                                grid.OffsetX, grid.OffsetY, grid.SpacingX, grid.SpacingY});
}

// Through the tool bar's boxes, so that a "/N" text is worked out for this picture as if typed.
void TfmMain::RestoreGrid(const TRememberedGrid& grid) {
    seX->setValue(grid.OffsetX);
    seY->setValue(grid.OffsetY);
    seSpacingX->setValue(grid.SpacingX);
    seSpacingY->setValue(grid.SpacingY);
    edWd->setText(QString::fromStdString(grid.CellWd));
    edHt->setText(QString::fromStdString(grid.CellHt));
    RememberGrid();
}

TWindowPlace TfmMain::CurrentWindowPlace() const {
    const bool maximized = isMaximized();
    const QRect shown = maximized ? normalGeometry() : geometry();
    // The frame's top-left corner, where move() puts it again.
    const QPoint corner = maximized ? shown.topLeft() - (geometry().topLeft() - pos()) : pos();
    return {corner.x(), corner.y(), shown.width(), shown.height(), maximized};
}

// A place on no screen now (one unplugged since) is not taken: the window manager places the window.
void TfmMain::RestoreWindowPlace() {
    const std::optional<TWindowPlace>& place = remembered_.Window;
    if (!place) {
        return;
    }
    outerWidthFit_->Forget();
    const QPoint corner(place->Left, place->Top);
    if (QGuiApplication::screenAt(corner + QPoint(place->Width / 2, place->Height / 2)) != nullptr) {
        move(corner);
    }
    resize(place->Width, place->Height);
    if (place->Maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TfmMain::mnAnimationPreviewClick() {
    if (fmAnimationPreview == nullptr) {
        fmAnimationPreview = new TfmAnimationPreview(document_, this);
    }
    fmAnimationPreview->show();
    fmAnimationPreview->raise();
    fmAnimationPreview->activateWindow();
}
