#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kinolent");
    QMainWindow window;
    window.setWindowTitle("Kinolent");
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
