// The program: the main window, the bases of the command line and of the
// last run, the message loop until the main window closes.
#include "ui/Unit1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kinolent"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kinolent"));
    // The program ends when the main window closes, also when it closes from
    // the tray menu while hidden, and not when a message box closes while the
    // window sits in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    TForm1 form;
    QObject::connect(&form, &TForm1::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.SetStartFiles(QApplication::arguments().mid(1));
    form.show();
    return app.exec();
}
