#include "Main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include "FileNames.h"
#include "Option.h"
#include "OuterWidthFit.h"
#include "PluginPicture.h"
#include "RecoveryKeeper.h"
#include "Resize.h"
#include "SaveQuestion.h"
#include "SettingsPlace.h"
#include "Translation.h"
#include "UserStore.h"

namespace {

constexpr const char* kAppTitle = "Tessard";
// Where the window title shows that the picture has unsaved changes.
constexpr const char* kModifiedMark = "[*]";
// Where the image plug-ins' host keeps its folder, and the value's name.
constexpr const char* kSusieKey = "Software\\Quillimo\\Susie\\Plug-in";
constexpr const char* kSusieFolderValue = "Path";
constexpr int kBlankPictureWidth = 420;
constexpr int kBlankPictureHeight = 315;
// How long start-up waits for the window system to put the window on the screen.
constexpr int kExposeWaitMs = 2000;
constexpr int kExposeWaitStepMs = 20;
// When set, the window closes itself once start-up (the settings, the command-line picture) is done:
// a check of an installed program starts it without anyone to close it.
constexpr const char* kQuitAfterStartVariable = "TESSARD_QUIT_AFTER_START";

}  // namespace

TfmMain::TfmMain(TPrompt& prompt, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), prompt_(prompt), arguments_(arguments) {
    // "[*]" shows an asterisk while the picture has unsaved changes.
    setWindowTitle(QString(kAppTitle) + kModifiedMark);
    outerWidthFit_ = new TOuterWidthFit(this);
    CreateToolBar();
    CreateMenus();
    CreateClientArea();
    CreateDialogs();
    document_.OnChanged = [this](TDocumentChange change) {
        DocumentChanged(change);
        if (recovery_) {
            recovery_->DocumentChanged(change);
        }
    };
    fmOption = new TfmOption(prompt_, this);
    fmResize = new TfmResize(*this, prompt_);

    exeDir_ = IncludeTrailingSeparator(QCoreApplication::applicationDirPath());
    tempDir_ = QString::fromStdString(SettingsPlaceFor(exeDir_.toStdString()).DefaultTempDir);
    const auto folder = ReadUserValue(kSusieKey, kSusieFolderValue);
    spiDir_ = folder ? QString::fromStdString(*folder) : BundledPluginFolder(exeDir_);
    UpdateOpenFilter();
}

TfmMain::~TfmMain() { FormDestroy(); }

bool TfmMain::event(QEvent* event) {
    // A shortcut obeys the edit items' states as the edit menu shows them: they are brought up to date
    // before the shortcut finds its item.
    if (event->type() == QEvent::ShortcutOverride) {
        RunCommand([this] { mnEditClick(); });
    }
    return QMainWindow::event(event);
}

void TfmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!formShown_) {
        formShown_ = true;
        // Once the window is on the screen, so that a message about the command-line picture
        // appears over it.
        QTimer::singleShot(0, this, [this] {
            WaitUntilExposed();
            RunCommand([this] { FormShow(); });
            if (qEnvironmentVariableIsSet(kQuitAfterStartVariable)) {
                close();
            }
        });
    }
}

void TfmMain::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    RunCommand([&] { FormCloseQuery(canClose); });
    // Closing a modified picture is the user's word that it goes.
    if (canClose && recovery_) {
        recovery_->Discard();
    }
    if (canClose) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TfmMain::WaitUntilExposed() {
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() != nullptr && !windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kExposeWaitStepMs);
    }
}

void TfmMain::FormShow() {
    LoadSettings();
    if (OfferRecoveryCopies()) {
        return;
    }
    if (!arguments_.isEmpty()) {
        RestoreWindowPlace();
        LoadImageFile(arguments_.constFirst());
        return;
    }
    document_.New(TPicture(TBitmap(kBlankPictureWidth, kBlankPictureHeight)));
    // The blank picture leaves the window where and as large as the last run left it.
    RestoreWindowPlace();
}

void TfmMain::FormCloseQuery(bool& CanClose) {
    CanClose = MaySetPictureAside(prompt_, this, document_.Modified(), [this] { return mnSaveClick(); });
}

// A window that was never shown has not read the settings: writing its defaults would lose them.
void TfmMain::FormDestroy() {
    if (formShown_) {
        RunCommand([this] { SaveSettings(); });
    }
}

void TfmMain::mnEndClick() { close(); }

void TfmMain::mnAboutClick() {
    const QString settingsFile = QString::fromStdString(SettingsPlaceFor(exeDir_.toStdString()).File);
    const QString text = QStringLiteral("%1 %2").arg(kAppTitle, TESSARD_VERSION) + "\n\n" +
                         tr("画像をグリッドで区切ってスプライトやタイルを切り出し、貼り戻すツールです。") +
                         "\n\n" + tr("設定ファイル: %1").arg(settingsFile);
    prompt_.Message(this, tr("バージョン情報"), text, TMessageButtons::Ok, TMessageIcon::Information);
}

void TfmMain::RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        ShowFailure(ErrorText(error));
    }
}

void TfmMain::ShowFailure(const QString& text) {
    prompt_.Message(this, kAppTitle, text, TMessageButtons::Ok, TMessageIcon::Stop);
}

void TfmMain::SetCaption(const QString& fileName) {
    setWindowTitle(ExtractFileName(fileName) + kModifiedMark);
}
