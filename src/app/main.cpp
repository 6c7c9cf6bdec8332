// The program: the main window, the bases of the command line and of the
// last run, the message loop until the main window closes.
#include "ui/Unit1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kinolent"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kinolent"));
    TForm1 form;
    form.SetStartFiles(QApplication::arguments().mid(1));
    form.show();
    return app.exec();
}
