#include <QScreen>

#include "DPanel.h"
#include "FileNames.h"
#include "Main.h"
#include "PictureFileKind.h"
#include "PictureFiles.h"
#include "PluginPicture.h"
#include "SaveQuestion.h"
#include "Translation.h"

namespace {

TPictureFileKind KindOf(const QString& path) { return PictureFileKindOf(path.toStdString()); }

}  // namespace

std::optional<TPicture> TfmMain::ReadImageFile(const QString& fileName) {
    if (!MaySetPictureAside(prompt_, this, document_.Modified(), [this] { return mnSaveClick(); })) {
        return std::nullopt;
    }
    return ReadPictureFile(fileName);
}

std::optional<TPicture> TfmMain::ReadPictureFile(const QString& fileName, TBmpUnmaskedAlpha unmasked) {
    dlgOpen.InitialDir = ExtractFileDir(fileName);
    const TPictureFileKind kind = KindOf(fileName);
    std::optional<TPicture> picture;
    // The reader's reason, when it gave one.
    QString reason;
    if (kind != TPictureFileKind::Other) {
        try {
            picture = ReadPictureOfKind(kind, LocalPath(fileName), unmasked);
        } catch (const std::exception& error) {
            reason = ErrorText(error);
        }
    } else {
        spiDir_ = ExcludeTrailingSeparator(spiDir_);
        TBitmap decoded;
        TBitmap alpha;
        if (LoadPluginPicture(LocalPath(spiDir_), LocalPath(fileName), decoded, alpha)) {
            picture = TPicture(std::move(decoded), std::move(alpha));
        }
    }
    if (!picture) {
        QString text = tr("画像ファイル %1 は開けません。").arg(fileName);
        if (!reason.isEmpty()) {
            text += "\n" + reason;
        }
        prompt_.Message(this, tr("エラー"), text, TMessageButtons::Ok, TMessageIcon::Stop);
    }
    return picture;
}

void TfmMain::LoadImageFile(const QString& fileName) {
    std::optional<TPicture> picture = ReadImageFile(fileName);
    if (!picture) {
        return;
    }
    // Maximized before the view fits the window to the picture.
    const QSize screenSize = screen()->size();
    if (picture->Width() >= screenSize.width() || picture->Height() >= screenSize.height()) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    document_.Open(std::move(*picture), fileName.toStdString());
}

void TfmMain::UpdateOpenFilter() { dlgOpen.Filter = PictureOpenFilter(LocalPath(spiDir_)); }

void TfmMain::mnOpenClick() {
    // The plug-ins of the folder in force name what they read.
    UpdateOpenFilter();
    if (prompt_.Execute(this, dlgOpen)) {
        LoadImageFile(dlgOpen.FileName);
    }
}

void TfmMain::DPanelDropFiles(TDropPanel&, int iFiles, const QStringList& DropFileNames) {
    if (iFiles > 0) {
        LoadImageFile(DropFileNames.constFirst());
    }
}

bool TfmMain::mnSaveClick() {
    const QString fileName = QString::fromStdString(document_.FileName());
    if (KindOf(fileName) == TPictureFileKind::Other) {
        return mnSaveAsClick();
    }
    return WritePicture(fileName);
}

bool TfmMain::mnSaveAsClick() {
    const QString FileName = QString::fromStdString(document_.FileName());
    QString shownName = FileName;
    for (;;) {
        if (shownName.isEmpty()) {
            dlgSave.FileName = tr("無題.bmp");
        } else if (KindOf(shownName) == TPictureFileKind::Other) {
            dlgSave.FileName = ChangeFileExt(
                shownName, QString::fromStdString(PictureFileExtension(kDefaultPictureFileKind)));
        } else if (!dlgSave.FileName.isEmpty() && !ExtractFileDir(FileName).isEmpty()) {
            // The name shown last, in the picture's folder.
            dlgSave.FileName =
                IncludeTrailingSeparator(ExtractFileDir(FileName)) + ExtractFileName(dlgSave.FileName);
        }
        // The dialog starts in the picture's folder, with the filter of the proposed name's kind.
        dlgSave.InitialDir = ExtractFileDir(FileName);
        // The save dialog's filters come in the order of the writable kinds.
        dlgSave.FilterIndex = PictureFileKindIndex(KindOf(dlgSave.FileName));
        if (!prompt_.Execute(this, dlgSave)) {
            return false;
        }
        shownName = dlgSave.FileName;
        // A name without extension takes the chosen filter's.
        if (ExtractFileExt(shownName).isEmpty()) {
            shownName += QString::fromStdString(PictureFileExtension(PictureFileKindAt(dlgSave.FilterIndex)));
            dlgSave.FileName = shownName;
        }
        // Only the writable kinds can be written: any other name brings the dialog back.
        if (KindOf(shownName) != TPictureFileKind::Other) {
            return WritePicture(shownName);
        }
    }
}

// The picture takes the name only once it is written there: a failed save leaves name and caption.
bool TfmMain::WritePicture(const QString& fileName) {
    try {
        WritePictureOfKind(KindOf(fileName), document_.Current(), LocalPath(fileName));
    } catch (const std::exception& error) {
        ShowWriteFailure(fileName, error);
        return false;
    }
    document_.Saved(fileName.toStdString());
    return true;
}

void TfmMain::ShowWriteFailure(const QString& fileName, const std::exception& error) {
    ShowFailure(tr("画像ファイル %1 は保存できません。\n%2").arg(fileName, ErrorText(error)));
}
