#pragma once
// The application object as the program sets it up before its main window:
// its name, Qt's own texts in Russian, and the window life cycle.
class QApplication;

// The application is named "Kinolent". It sets no display name: the window
// system would add it after every window title, and the main window's title
// is "Kinolent - " and the base caption alone. Qt's Russian translations
// (file dialogs, standard buttons) are loaded when installed; true when they
// were.
bool InitApplication(QApplication& app);
