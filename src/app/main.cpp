#include "Main.h"
#include "QtPrompt.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tessard");
    TQtPrompt prompt;
    TfmMain fmMain(prompt, QApplication::arguments().mid(1));
    fmMain.show();
    return QApplication::exec();
}
