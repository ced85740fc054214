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

constexpr const char* kBmpExt = ".bmp";
constexpr const char* kPngExt = ".png";
// The pairs of the save dialog's filter.
constexpr int kBmpFilter = 0;
constexpr int kPngFilter = 1;
constexpr const char* kAppCaption = "Tessard";

TPictureFileKind KindOf(const QString& path) { return PictureFileKindOf(path.toStdString()); }

}  // namespace

std::optional<TPicture> TfmMain::ReadImageFile(const QString& fileName) {
    if (!MaySetPictureAside(prompt_, this, Modified, [this] { return mnSaveClick(); })) {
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
    ReadPngExtras.reset();
    if (kind != TPictureFileKind::Other) {
        try {
            if (kind == TPictureFileKind::Bmp) {
                picture = ReadBmpPicture(LocalPath(fileName), unmasked);
            } else {
                TPngFileExtras extras;
                picture = ReadPngPicture(LocalPath(fileName), extras);
                ReadPngExtras = extras;
            }
        } catch (const std::exception&) {
            // Every reader failure ends in the one message below.
        }
    } else {
        SpiDir = ExcludeTrailingSeparator(SpiDir);
        TBitmap decoded;
        TBitmap alpha;
        if (LoadPluginPicture(LocalPath(SpiDir), LocalPath(fileName), decoded, alpha)) {
            picture = TPicture(std::move(decoded), std::move(alpha));
        }
    }
    if (picture && picture->Empty()) {
        prompt_.Message(this, tr("エラー"), tr("画像ファイル %1 には絵がありません。").arg(fileName),
                        TMessageButtons::Ok, TMessageIcon::Stop);
        return std::nullopt;
    }
    if (!picture) {
        prompt_.Message(this, tr("エラー"), tr("画像ファイル %1 は開けません。").arg(fileName),
                        TMessageButtons::Ok, TMessageIcon::Stop);
    }
    return picture;
}

void TfmMain::LoadImageFile(const QString& fileName, TEditedPicture& target) {
    std::optional<TPicture> picture = ReadImageFile(fileName);
    if (!picture) {
        return;
    }
    target.Open(std::move(*picture));
    if (&target == &Picture) {
        OpenedPngExtras = ReadPngExtras;
        OpenedPngFile = fileName;
        PngLossAccepted = false;
        FileName = fileName;
        SetCaption(FileName);
        const QSize screenSize = screen()->size();
        if (Bmp.Width() >= screenSize.width() || Bmp.Height() >= screenSize.height()) {
            setWindowState(windowState() | Qt::WindowMaximized);
        }
        SelWd = Bmp.Width();
        SelHt = Bmp.Height();
        UpdateView(true);
    }
    Modified = false;
}

void TfmMain::UpdateOpenFilter() { dlgOpen.Filter = PictureOpenFilter(LocalPath(SpiDir)); }

void TfmMain::mnOpenClick() {
    // The plug-ins of the folder in force name what they read.
    UpdateOpenFilter();
    if (prompt_.Execute(this, dlgOpen)) {
        LoadImageFile(dlgOpen.FileName, Picture);
    }
}

void TfmMain::DPanelDropFiles(TDropPanel&, int iFiles, const QStringList& DropFileNames) {
    if (iFiles > 0) {
        LoadImageFile(DropFileNames.constFirst(), Picture);
    }
}

bool TfmMain::mnSaveClick() {
    if (KindOf(FileName) == TPictureFileKind::Other) {
        return mnSaveAsClick();
    }
    return WritePicture();
}

bool TfmMain::mnSaveAsClick() {
    for (;;) {
        if (FileName.isEmpty()) {
            dlgSave.FileName = tr("無題.bmp");
        } else if (KindOf(FileName) == TPictureFileKind::Other) {
            dlgSave.FileName = ChangeFileExt(FileName, kBmpExt);
        } else if (!dlgSave.FileName.isEmpty() && !ExtractFileDir(FileName).isEmpty()) {
            // The name shown last, in the picture's folder.
            dlgSave.FileName =
                IncludeTrailingSeparator(ExtractFileDir(FileName)) + ExtractFileName(dlgSave.FileName);
        }
        // The dialog starts in the picture's folder, with the filter of the proposed name's kind.
        dlgSave.InitialDir = ExtractFileDir(FileName);
        dlgSave.FilterIndex = KindOf(dlgSave.FileName) == TPictureFileKind::Png ? kPngFilter : kBmpFilter;
        if (!prompt_.Execute(this, dlgSave)) {
            return false;
        }
        FileName = dlgSave.FileName;
        // A name without extension takes the chosen filter's.
        if (ExtractFileExt(FileName).isEmpty()) {
            FileName += dlgSave.FilterIndex == kPngFilter ? kPngExt : kBmpExt;
            dlgSave.FileName = FileName;
        }
        // Only BMP and PNG can be written: any other name brings the dialog back.
        if (KindOf(FileName) != TPictureFileKind::Other) {
            return WritePicture();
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
bool TfmMain::MayLosePngExtras() {
    if (!OpenedPngExtras || !OpenedPngExtras->LosesSomething() || PngLossAccepted ||
        FileName != OpenedPngFile) {
        return true;
    }
    QStringList lost;
    if (OpenedPngExtras->SixteenBitSamples) {
        lost << tr("16 ビットのサンプル");
    }
    if (OpenedPngExtras->OtherText) {
        lost << tr("テキスト");
    }
    if (OpenedPngExtras->Exif) {
        lost << tr("EXIF");
    }
    const QString text =
        tr("この画像を保存すると失われる情報があります: %1。保存しますか？").arg(lost.join(tr("、")));
    if (prompt_.Message(this, kAppCaption, text, TMessageButtons::YesNo, TMessageIcon::Question) !=
        TMessageAnswer::Yes) {
        return false;
    }
    PngLossAccepted = true;
    return true;
}

bool TfmMain::WritePicture() {
    SetCaption(FileName);
    if (!MayDropOldCopy(FileName)) {
        return false;
    }
    try {
        if (KindOf(FileName) == TPictureFileKind::Png && OpenedPngExtras) {
            if (!MayLosePngExtras()) {
                return false;
            }
            WritePngPicture(Picture.Current(), LocalPath(FileName), *OpenedPngExtras);
        } else if (KindOf(FileName) == TPictureFileKind::Png) {
            WritePngPicture(Picture.Current(), LocalPath(FileName));
        } else {
            WriteBmpPicture(Picture.Current(), LocalPath(FileName));
        }
    } catch (const std::exception& error) {
        ShowWriteFailure(FileName, error);
        return false;
    }
    Picture.MarkClean();
    Modified = false;
    return true;
}

void TfmMain::ShowWriteFailure(const QString& fileName, const std::exception& error) {
    ShowFailure(tr("画像ファイル %1 は保存できません。\n%2").arg(fileName, ErrorText(error)));
}
