#include <QFile>
#include <QScreen>

#include "DPanel.h"
#include "FileNames.h"
#include "Main.h"
#include "PictureFiles.h"
#include "PluginPicture.h"
#include "SaveQuestion.h"

namespace {

constexpr const char* kBmpExt = ".bmp";
constexpr const char* kPngExt = ".png";
constexpr const char* kUntitledName = "無題.bmp";
constexpr const char* kErrorCaption = "エラー";

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool IsBmp(const QString& ext) { return ext.compare(kBmpExt, Qt::CaseInsensitive) == 0; }
bool IsPng(const QString& ext) { return ext.compare(kPngExt, Qt::CaseInsensitive) == 0; }

}  // namespace

std::optional<TPicture> TfmMain::ReadImageFile(const QString& fileName) {
    if (!MaySetPictureAside(prompt_, this, Modified, [this] { return mnSaveClick(); })) {
        return std::nullopt;
    }
    dlgOpen.InitialDir = ExtractFileDir(fileName);
    const QString ext = ExtractFileExt(fileName);
    std::optional<TPicture> picture;
    if (IsBmp(ext) || IsPng(ext)) {
        try {
            picture = IsBmp(ext) ? ReadBmpPicture(LocalPath(fileName)) : ReadPngPicture(LocalPath(fileName));
        } catch (const std::exception&) {
            // Every reader failure ends in the one message below.
        }
    } else {
        SpiDir = ExcludeTrailingSeparator(SpiDir);
        TBitmap decoded;
        if (LoadPluginPicture(LocalPath(SpiDir), LocalPath(fileName), decoded)) {
            picture = TPicture(std::move(decoded));
        }
    }
    if (!picture) {
        prompt_.Message(this, kErrorCaption, "画像ファイル " + fileName + " は開けません。",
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
        LoadImageFile(dlgOpen.FileName, Picture);
    }
}

void TfmMain::DPanelDropFiles(TDropPanel&, int iFiles, const QStringList& DropFileNames) {
    if (iFiles > 0) {
        LoadImageFile(DropFileNames.constFirst(), Picture);
    }
}

bool TfmMain::mnSaveClick() {
    const QString ext = ExtractFileExt(FileName).toLower();
    if (ext != kBmpExt && ext != kPngExt) {
        return mnSaveAsClick();
    }
    return WritePicture();
}

bool TfmMain::mnSaveAsClick() {
    for (;;) {
        const QString ext = ExtractFileExt(FileName).toLower();
        if (FileName.isEmpty()) {
            dlgSave.FileName = kUntitledName;
        } else if (ext != kBmpExt && ext != kPngExt) {
            dlgSave.FileName = ChangeFileExt(FileName, kBmpExt);
        }
        if (!prompt_.Execute(this, dlgSave)) {
            return false;
        }
        FileName = dlgSave.FileName;
        const QString chosenExt = ExtractFileExt(FileName).toLower();
        // Only BMP and PNG can be written: any other name brings the dialog back.
        if (chosenExt == kBmpExt || chosenExt == kPngExt) {
            return WritePicture();
        }
    }
}

bool TfmMain::WritePicture() {
    SetCaption(FileName);
    try {
        if (ExtractFileExt(FileName).toLower() == kPngExt) {
            WritePngPicture(Picture.Current(), LocalPath(FileName));
        } else {
            WriteBmpPicture(Picture.Current(), LocalPath(FileName));
        }
    } catch (const std::exception& error) {
        ShowFailure(QStringLiteral("\"%1\" could not be saved: %2")
                        .arg(FileName, QString::fromStdString(error.what())));
        return false;
    }
    Picture.MarkClean();
    Modified = false;
    return true;
}
