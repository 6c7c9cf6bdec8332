#pragma once
// The application object as the program sets it up before its main window:
// its name, Qt's own texts in Russian, the window life cycle and the files
// named on its command line.
#include <QStringList>

class QApplication;

// The application is named "Kinolent". It sets no display name: the window
// system would add it after every window title, and the main window's title
// is "Kinolent - " and the base caption alone. Qt's Russian translations
// (file dialogs, standard buttons) are loaded when installed; true when they
// were.
bool InitApplication(QApplication& app);

// The files named on the command line, each relative name made absolute
// against StartFolder, the folder the program was started in: the remembered
// list of open bases must still name them after a start from elsewhere.
// Empty arguments stay empty.
QStringList CommandLineFiles(const QStringList& arguments, const QString& startFolder);
