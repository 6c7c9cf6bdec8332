#pragma once
// What the film commands of the main window keep between uses: the text
// search prompt, and the parts that tests replace (the prompt's run, the
// mask builder, the outside programs and the user's folders).
#include "base/DesktopFiles.h"

#include <QPointer>
#include <QString>
#include <functional>

class TForm1;
class TFindTextForm;

class TFilmCommands {
public:
    explicit TFilmCommands(TForm1& form);
    ~TFilmCommands();
    TFilmCommands(const TFilmCommands&) = delete;
    TFilmCommands& operator=(const TFilmCommands&) = delete;

    // The text search prompt, made at its first use and kept with its text.
    TFindTextForm& FindTextForm();

    // Shows the prompt modally; true on OK.
    std::function<bool(TFindTextForm&)> ExecFindText;
    // The mask builder, offered the expression of the search entry; true on
    // OK with the expression to search.
    std::function<bool(QString& expression)> RunMaskBuilder;
    // The user's folders for the association and the shortcut.
    std::function<TDesktopPlaces()> Places = &TDesktopPlaces::Current;
    // Runs the desktop tools (not owned); the QProcess runner by default.
    TProcessRunner* Runner = nullptr;
    // The program file the association and the shortcut start.
    QString ProgramPath;

private:
    TForm1& m_form;
    QPointer<TFindTextForm> m_findText;
    TQProcessRunner m_processes;
};
