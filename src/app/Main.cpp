#include "Main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QShowEvent>

#include "FileNames.h"
#include "PluginPicture.h"
#include "SaveQuestion.h"
#include "UserStore.h"

namespace {

constexpr const char* kAppTitle = "Tessard";
// Where the image plug-ins' host keeps its folder, and the value's name.
constexpr const char* kSusieKey = "Software\\Quillimo\\Susie\\Plug-in";
constexpr const char* kSusieFolderValue = "Path";
constexpr const char* kAboutCaption = "バージョン情報";
constexpr int kBlankPictureWidth = 420;
constexpr int kBlankPictureHeight = 315;

}  // namespace

TfmMain::TfmMain(TPrompt& prompt, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), prompt_(prompt), arguments_(arguments) {
    setWindowTitle(kAppTitle);
    CreateToolBar();
    CreateMenus();
    CreateClientArea();
    CreateDialogs();

    ExeDir = IncludeTrailingSeparator(QCoreApplication::applicationDirPath());
    TempDir = ExeDir;
    const auto folder = ReadUserValue(kSusieKey, kSusieFolderValue);
    SpiDir = folder ? QString::fromStdString(*folder) : BundledPluginFolder(ExeDir);
}

TfmMain::~TfmMain() { FormDestroy(); }

void TfmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!formShown_) {
        formShown_ = true;
        RunCommand([this] { FormShow(); });
    }
}

void TfmMain::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    RunCommand([&] { FormCloseQuery(canClose); });
    if (canClose) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TfmMain::FormShow() {
    LoadSettings();
    Modified = false;
    if (!arguments_.isEmpty()) {
        LoadImageFile(arguments_.constFirst(), Bmp);
        return;
    }
    Bmp.SetSize(kBlankPictureWidth, kBlankPictureHeight);
    Bmp.FillRect(Rect(0, 0, kBlankPictureWidth, kBlankPictureHeight), clWhite);
    UpdateView(true);
}

void TfmMain::FormCloseQuery(bool& CanClose) {
    CanClose = MaySetPictureAside(prompt_, this, Modified, [this] { return mnSaveClick(); });
}

void TfmMain::FormDestroy() { SaveSettings(); }

void TfmMain::mnEndClick() { close(); }

void TfmMain::mnAboutClick() {
    prompt_.Message(this, kAboutCaption, QStringLiteral("%1 %2").arg(kAppTitle, TESSARD_VERSION),
                    TMessageButtons::Ok, TMessageIcon::Information);
}

void TfmMain::RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        ShowFailure(QString::fromStdString(error.what()));
    }
}

void TfmMain::ShowFailure(const QString& text) {
    prompt_.Message(this, kAppTitle, text, TMessageButtons::Ok, TMessageIcon::Stop);
}

void TfmMain::SetCaption(const QString& fileName) { setWindowTitle(ExtractFileName(fileName)); }
