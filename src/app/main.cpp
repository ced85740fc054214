#include "Main.h"

#include <QApplication>
#include <exception>

#include "QtPrompt.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tessard");
    TQtPrompt prompt;
    try {
        TfmMain fmMain(prompt, QApplication::arguments().mid(1));
        fmMain.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        prompt.Message(nullptr, QApplication::applicationName(), QString::fromStdString(error.what()),
                       TMessageButtons::Ok, TMessageIcon::Stop);
        return 1;
    }
}
