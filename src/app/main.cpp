// The program: the main window, the bases of the command line and of the
// last run, the message loop until the main window closes.
#include "ui/AppGuard.h"
#include "ui/AppSetup.h"
#include "ui/LanguageCommand.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"

#include <QDir>

int main(int argc, char* argv[]) {
    // Named files are relative to the folder the program was started in.
    const QString startFolder = QDir::currentPath();
    TGuardedApplication app(argc, argv);
    InitApplication(app);
    TForm1 form;
    // A failure that reaches the event loop is told over the main window.
    app.Report = [&form](const QString& text) {
        form.Prompts().MessageDlg(text, TMsgDlgType::Error, mbOK);
    };
    QObject::connect(&form, &TForm1::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // Every window of the program is made now and kept.
    CreateAppForms(form);
    form.SetStartFiles(CommandLineFiles(QApplication::arguments().mid(1), startFolder));
    form.show();
    const int result = app.exec();
    app.Report = nullptr; // the main window goes first
    return result;
}
