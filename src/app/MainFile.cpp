#include <QFile>
#include <QScreen>

#include "DPanel.h"
#include "FileNames.h"
#include "Main.h"
#include "PictureFileKind.h"
#include "PluginPicture.h"
#include "PngPicture.h"
#include "SaveQuestion.h"

namespace {

constexpr const char* kBmpExt = ".bmp";
constexpr const char* kUntitledName = "無題.bmp";
constexpr const char* kErrorCaption = "エラー";

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

TPictureFileKind KindOf(const QString& path) { return PictureFileKindOf(path.toStdString()); }

}  // namespace

void TfmMain::LoadImageFile(const QString& fileName, TBitmap& target) {
    if (!MaySetPictureAside(prompt_, this, Modified, [this] { return mnSaveClick(); })) {
        return;
    }
    dlgOpen.InitialDir = ExtractFileDir(fileName);
    const TPictureFileKind kind = KindOf(fileName);
    bool ok = false;
    if (kind != TPictureFileKind::Other) {
        try {
            if (kind == TPictureFileKind::Bmp) {
                target.LoadFromFile(LocalPath(fileName));
            } else {
                LoadPngPicture(LocalPath(fileName), target);
            }
            ok = true;
        } catch (const std::exception&) {
            // Every reader failure ends in the one message below.
        }
    } else {
        SpiDir = ExcludeTrailingSeparator(SpiDir);
        ok = LoadPluginPicture(LocalPath(SpiDir), LocalPath(fileName), target);
    }
    if (!ok) {
        prompt_.Message(this, kErrorCaption, "画像ファイル " + fileName + " は開けません。",
                        TMessageButtons::Ok, TMessageIcon::Stop);
        return;
    }
    if (&target == &Bmp) {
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

void TfmMain::mnOpenClick() {
    if (prompt_.Execute(this, dlgOpen)) {
        LoadImageFile(dlgOpen.FileName, Bmp);
    }
}

void TfmMain::DPanelDropFiles(TDropPanel&, int iFiles, const QStringList& DropFileNames) {
    if (iFiles > 0) {
        LoadImageFile(DropFileNames.constFirst(), Bmp);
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
            dlgSave.FileName = kUntitledName;
        } else if (KindOf(FileName) == TPictureFileKind::Other) {
            dlgSave.FileName = ChangeFileExt(FileName, kBmpExt);
        } else if (!dlgSave.FileName.isEmpty() && !ExtractFileDir(FileName).isEmpty()) {
            // The name shown last, in the picture's folder.
            dlgSave.FileName =
                IncludeTrailingSeparator(ExtractFileDir(FileName)) + ExtractFileName(dlgSave.FileName);
        }
        // The dialog starts in the picture's folder.
        dlgSave.InitialDir = ExtractFileDir(FileName);
        if (!prompt_.Execute(this, dlgSave)) {
            return false;
        }
        FileName = dlgSave.FileName;
        // Only BMP and PNG can be written: any other name brings the dialog back.
        if (KindOf(FileName) != TPictureFileKind::Other) {
            return WritePicture();
        }
    }
}

bool TfmMain::WritePicture() {
    SetCaption(FileName);
    try {
        if (KindOf(FileName) == TPictureFileKind::Png) {
            SavePngPicture(Bmp, LocalPath(FileName));
        } else {
            Bmp.SaveToFile(LocalPath(FileName));
        }
    } catch (const std::exception& error) {
        ShowFailure(QStringLiteral("画像ファイル %1 は保存できません。\n%2")
                        .arg(FileName, QString::fromStdString(error.what())));
        return false;
    }
    Modified = false;
    return true;
}
