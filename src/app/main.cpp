// The program: the main window, the bases of the command line and of the
// last run, the message loop until the main window closes.
#include "ui/AppSetup.h"
#include "ui/LanguageCommand.h"
#include "ui/Unit1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InitApplication(app);
    TForm1 form;
    QObject::connect(&form, &TForm1::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // Every window of the program is made now and kept.
    CreateAppForms(form);
    form.SetStartFiles(QApplication::arguments().mid(1));
    form.show();
    return app.exec();
}
