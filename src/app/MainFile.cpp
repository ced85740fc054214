#include <QFileInfo>
#include <QScreen>

#include "AtomicFile.h"
#include "DPanel.h"
#include "FileNames.h"
#include "Main.h"
#include "PictureFileKind.h"
#include "PictureFiles.h"
#include "PluginPicture.h"
#include "SaveQuestion.h"
#include "Translation.h"

namespace {

constexpr const char* kAppCaption = "Tessard";

TPictureFileKind KindOf(const QString& path) { return PictureFileKindOf(path.toStdString()); }

}  // namespace

std::optional<TPicture> TfmMain::ReadImageFile(const QString& fileName) {
    if (!MaySetPictureAside(prompt_, this, document_.Modified(), [this] { return mnSaveClick(); })) {
        return std::nullopt;
    }
    return ReadPictureFile(fileName);
}

// A save of the file that was cut off (by a power cut, say) left its old contents beside it: the
// user may have them back before the file is read.
void TfmMain::OfferOldCopyBack(const QString& fileName) {
    const std::string oldCopy = OldCopyOfCutOffSave(LocalPath(fileName));
    if (oldCopy.empty()) {
        return;
    }
    const QString text = tr("画像ファイル %1 の前回の保存は途中で中断されました。元の内容が %2 "
                            "に残っています。元の内容に戻しますか？")
                             .arg(fileName, QString::fromStdString(oldCopy));
    if (prompt_.Message(this, kAppCaption, text, TMessageButtons::YesNo, TMessageIcon::Question) ==
        TMessageAnswer::Yes) {
        try {
            RestoreOldCopy(LocalPath(fileName));
        } catch (const std::exception& error) {
            ShowFailure(ErrorText(error));
        }
    }
}

std::optional<TPicture> TfmMain::ReadPictureFile(const QString& fileName, TBmpUnmaskedAlpha unmasked) {
    dlgOpen.InitialDir = ExtractFileDir(fileName);
    OfferOldCopyBack(fileName);
    const TPictureFileKind kind = KindOf(fileName);
    std::optional<TPicture> picture;
    // The reader's reason, when it gave one.
    QString reason;
    readPngExtras_.reset();
    if (kind != TPictureFileKind::Other) {
        try {
            if (kind == TPictureFileKind::Png) {
                // The file's other data, written again when the picture is saved over it.
                TPngFileExtras extras;
                picture = ReadPngPicture(LocalPath(fileName), extras);
                readPngExtras_ = extras;
            } else {
                picture = ReadPictureOfKind(kind, LocalPath(fileName), unmasked);
            }
        } catch (const std::exception& error) {
            reason = ReadFailureText(error);
        }
    } else {
        spiDir_ = ExcludeTrailingSeparator(spiDir_);
        TBitmap decoded;
        TBitmap alpha;
        switch (ReadPluginPicture(prompt_, this, SpiHostProgram(exeDir_), LocalPath(spiDir_), fileName,
                                  decoded, alpha, reason)) {
            case TPluginRead::Decoded:
                picture = TPicture(std::move(decoded), std::move(alpha));
                break;
            case TPluginRead::Stopped:
                // The user ended it: nothing to tell.
                return std::nullopt;
            case TPluginRead::Failed:
                break;
        }
    }
    if (picture && picture->Empty()) {
        prompt_.Message(this, tr("エラー"), tr("画像ファイル %1 には絵がありません。").arg(fileName),
                        TMessageButtons::Ok, TMessageIcon::Stop);
        return std::nullopt;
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
    openedPngExtras_ = readPngExtras_;
    openedPngFile_ = fileName;
    pngLossAccepted_ = false;
    // Maximized before the view fits the window to the picture.
    const QSize screenSize = screen()->size();
    if (picture->Width() >= screenSize.width() || picture->Height() >= screenSize.height()) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    // Looked up before the picture takes the name, which remembers the grid in force under it.
    const std::optional<TRememberedGrid> grid =
        remembered_.Grids.Find(QFileInfo(fileName).absoluteFilePath().toStdString());
    document_.Open(std::move(*picture), fileName.toStdString());
    if (grid) {
        RestoreGrid(*grid);
    }
}

void TfmMain::UpdateOpenFilter() {
    dlgOpen.Filter = PictureOpenFilter(SpiHostProgram(exeDir_), LocalPath(spiDir_));
}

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

// Saving over a file whose last save was cut off drops the old contents that save kept: the user
// says whether to.
bool TfmMain::MayDropOldCopy(const QString& fileName) {
    const std::string oldCopy = OldCopyOfCutOffSave(LocalPath(fileName));
    if (oldCopy.empty()) {
        return true;
    }
    const QString text = tr("画像ファイル %1 の前回の保存は途中で中断され、元の内容が %2 "
                            "に残っています。保存するとこの元の内容は削除されます。保存しますか？")
                             .arg(fileName, QString::fromStdString(oldCopy));
    if (prompt_.Message(this, kAppCaption, text, TMessageButtons::YesNo, TMessageIcon::Question) !=
        TMessageAnswer::Yes) {
        return false;
    }
    DropOldCopy(LocalPath(fileName));
    return true;
}

// The picture model holds 8 bits a sample and no other data of a PNG file: before that is lost in
// the file the picture came from, the user says whether to save, once for the file.
bool TfmMain::MayLosePngExtras(const QString& fileName) {
    if (!openedPngExtras_ || !openedPngExtras_->LosesSomething() || pngLossAccepted_ ||
        fileName != openedPngFile_) {
        return true;
    }
    QStringList lost;
    if (openedPngExtras_->SixteenBitSamples()) {
        lost << tr("16 ビットのサンプル");
    }
    if (openedPngExtras_->OtherText) {
        lost << tr("テキスト");
    }
    if (openedPngExtras_->Exif) {
        lost << tr("EXIF");
    }
    const QString text =
        tr("この画像を保存すると失われる情報があります: %1。保存しますか？").arg(lost.join(tr("、")));
    if (prompt_.Message(this, kAppCaption, text, TMessageButtons::YesNo, TMessageIcon::Question) !=
        TMessageAnswer::Yes) {
        return false;
    }
    pngLossAccepted_ = true;
    return true;
}

// The picture takes the name only once it is written there: a failed or refused save leaves name and
// caption as they were.
bool TfmMain::WritePicture(const QString& fileName) {
    if (!MayDropOldCopy(fileName)) {
        return false;
    }
    try {
        if (KindOf(fileName) == TPictureFileKind::Png && openedPngExtras_) {
            if (!MayLosePngExtras(fileName)) {
                return false;
            }
            WritePngPicture(document_.Current(), LocalPath(fileName), *openedPngExtras_);
        } else {
            WritePictureOfKind(KindOf(fileName), document_.Current(), LocalPath(fileName));
        }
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
