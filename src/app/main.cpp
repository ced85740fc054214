/*
 * Starts the program: names the application, loads the translations for the user's language from
 * the folder found next to the executable, then opens the main window with the given file
 * arguments, keeps recovery copies in the default folder and runs the event loop.
 */
#include "Main.h"

#include <QApplication>
#include <QIcon>
#include <exception>

#include "FileNames.h"
#include "Language.h"
#include "ProgramPlace.h"
#include "QtPrompt.h"
#include "RecoveryStore.h"
#include "Translation.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tessard");
    // The desktop entry and the icon an installation brings: desktops match the window to them by
    // these names.
    QApplication::setDesktopFileName("tessard");
    QApplication::setWindowIcon(QIcon::fromTheme("tessard"));
    const std::string exeDir = IncludeTrailingSeparator(QApplication::applicationDirPath()).toStdString();
    const TLanguageTranslations translations(
        UserLanguage(), QString::fromStdString(ProgramPlaceFor(exeDir).TranslationFolder));
    TQtPrompt prompt;
    // An exception from building or running the main window is shown in a message box, and the
    // process exits with 1.
    try {
        TfmMain fmMain(prompt, QApplication::arguments().mid(1));
        fmMain.KeepRecoveryCopies(TRecoveryStore::DefaultFolder());
        fmMain.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        prompt.Message(nullptr, QApplication::applicationName(), ErrorText(error), TMessageButtons::Ok,
                       TMessageIcon::Stop);
        return 1;
    }
}
