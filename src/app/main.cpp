#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tessard");
    QMainWindow window;
    window.setWindowTitle("Tessard");
    window.show();
    return app.exec();
}
