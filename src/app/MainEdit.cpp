#include <QAction>
#include <QFileInfo>
#include <QScopeGuard>

#include "FileNames.h"
#include "Main.h"
#include "PictureClipboard.h"
#include "PictureFileKind.h"
#include "PictureFiles.h"

namespace {

constexpr int kCutTag = 1;
constexpr const char* kAppCaption = "Tessard";
constexpr const char* kClipboardErrorCaption = "Error";

// The name a piece is copied to: the chosen one with the extension of the chosen kind. A name already
// ending in it in any case is the chosen file itself and stays as it is.
QString PieceFileName(const QString& chosen, const QString& ext) {
    return ExtractFileExt(chosen).compare(ext, Qt::CaseInsensitive) == 0 ? chosen
                                                                         : ChangeFileExt(chosen, ext);
}

}  // namespace

void TfmMain::mnEditClick() {
    UpdateHistoryItems();
    const bool canPaste = ClipboardHoldsPicture();
    mnPaste->setEnabled(canPaste);
    mnPasteActualSize->setEnabled(canPaste);
    const bool selected = document_.Selected();
    mnCut->setEnabled(selected);
    mnClearSelect->setEnabled(selected);
    // Copy, the file items and the canvas size are never disabled.
}

void TfmMain::PasteBitmap(const TPicture& b) { document_.Paste(b); }

void TfmMain::mnCutCopyClick(QAction* Sender) {
    PutPictureOnClipboard(document_.Piece());
    // Cut is offered only with a selection: without one there is no piece to blank.
    if (Sender->data().toInt() == kCutTag) {
        document_.Cut();
    }
}

void TfmMain::mnPasteClick() { PasteFromClipboard(false); }

void TfmMain::mnPasteActualSizeClick() { PasteFromClipboard(true); }

void TfmMain::PasteFromClipboard(bool actualSize) {
    TClipboardPicture content;
    if (ClipboardHoldsPicture()) {
        try {
            content = ReadClipboardPicture();
        } catch (const std::exception&) {
            prompt_.Message(this, kClipboardErrorCaption, tr("クリップボードから読み込めません"),
                            TMessageButtons::Ok, TMessageIcon::None);
            return;
        }
    }
    if (!content.FileName.isEmpty()) {
        PasteImageFile(content.FileName, actualSize);
        return;
    }
    if (actualSize) {
        document_.PasteActualSize(content.Picture);
    } else {
        PasteBitmap(content.Picture);
    }
}

void TfmMain::mnCopyToFileClick() {
    const QString pictureFilter = dlgOpen.Filter;
    const int pictureFilterIndex = dlgOpen.FilterIndex;
    const auto restoreDialog = qScopeGuard([&] {
        dlgOpen.Title.clear();
        dlgOpen.Filter = pictureFilter;
        dlgOpen.FilterIndex = pictureFilterIndex;
        dlgOpen.AcceptLabel.clear();
    });
    dlgOpen.Title = tr("ﾌｧｲﾙへｺﾋﾟｰ");
    dlgOpen.Filter = tr("ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)") + "|*.bmp|" + tr("PNG 画像 (*.png)") + "|*.png";
    dlgOpen.FilterIndex = 0;
    // The dialog writes a file, whatever kind of dialog it is.
    dlgOpen.AcceptLabel = tr("保存");
    if (!prompt_.Execute(this, dlgOpen)) {
        return;
    }
    // The filters come in the order of the writable kinds.
    const TPictureFileKind kind = PictureFileKindAt(dlgOpen.FilterIndex);
    const QString chosen = dlgOpen.FileName;
    const QString fileName = PieceFileName(chosen, QString::fromStdString(PictureFileExtension(kind)));
    dlgOpen.FileName = fileName;
    // A file the user picked is replaced as chosen; one whose name the program made up is not
    // replaced unasked.
    if (fileName != chosen && QFileInfo::exists(fileName) &&
        prompt_.Message(this, kAppCaption, tr("%1 は既に存在します。\n上書きしますか？").arg(fileName),
                        TMessageButtons::YesNo, TMessageIcon::Question) != TMessageAnswer::Yes) {
        return;
    }
    try {
        WritePictureOfKind(kind, document_.Piece(), LocalPath(fileName));
    } catch (const std::exception& error) {
        ShowWriteFailure(fileName, error);
    }
}

void TfmMain::mnPasteFromFileClick() {
    const auto restoreDialog = qScopeGuard([this] { dlgOpen.Title.clear(); });
    dlgOpen.Title = tr("ﾌｧｲﾙから貼り付け");
    UpdateOpenFilter();
    if (prompt_.Execute(this, dlgOpen)) {
        PasteImageFile(dlgOpen.FileName);
    }
}

// The file's picture goes into the current one, so no save question is asked; a file that cannot be
// read leaves the pixels as they are after the loader's message.
void TfmMain::PasteImageFile(const QString& fileName, bool actualSize) {
    const std::optional<TPicture> picture = ReadPictureFile(fileName);
    if (actualSize) {
        document_.PasteActualSize(picture ? *picture : TPicture());
    } else {
        PasteBitmap(picture ? *picture : TPicture());
    }
}
