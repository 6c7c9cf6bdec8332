#pragma once
// The file association of base files and the desktop shortcut, as the
// freedesktop desktops know them, for the current user only: a
// shared-mime-info package for "*.mvk", a desktop entry that opens a base
// with the program, the program's icon among the user's icons, and a
// launcher on the desktop. Outside programs run through a runner with
// argument lists, never through a shell.
#include <QImage>
#include <QString>
#include <QStringList>

// How an outside program ended.
struct TProcessOutcome {
    bool Found = true;    // the program exists on the search path
    bool Finished = true; // it ran to its end (no crash, no time-out)
    int ExitCode = 0;
};

class TProcessRunner {
public:
    virtual ~TProcessRunner() = default;
    virtual TProcessOutcome Run(const QString& program, const QStringList& arguments) = 0;
};

// Runs the program found on the search path with QProcess and waits for it.
class TQProcessRunner : public TProcessRunner {
public:
    TProcessOutcome Run(const QString& program, const QStringList& arguments) override;
};

// Where the files go: the user's data folder (XDG_DATA_HOME) and desktop.
struct TDesktopPlaces {
    QString DataHome;
    QString Desktop;
    // The current user's folders as the desktop standards define them.
    static TDesktopPlaces Current();
};

inline constexpr char BaseMimeType[] = "application/x-kinolent-base";
inline constexpr char DesktopEntryName[] = "kinolent.desktop";
inline constexpr char ShortcutName[] = "Kinolent.desktop";

// One argument of a desktop entry's Exec key, quoted by the Desktop Entry
// rules ("%" doubled, the reserved characters escaped), before the escapes
// of a string value.
QString DesktopExecArgument(const QString& argument);
// A string value of a desktop entry: backslashes and control characters
// escaped.
QString DesktopStringValue(const QString& value);

// The texts of the three files.
QByteArray MimePackageText();
QByteArray DesktopEntryText(const QString& programPath);
QByteArray ShortcutText(const QString& programPath);

// Writes the association files and runs update-mime-database,
// update-desktop-database (where present) and xdg-mime. Returns what
// failed, one line each; empty on success.
QStringList CreateFileAssociation(const QString& programPath, const QImage& icon,
                                  const TDesktopPlaces& places, TProcessRunner& runner);
// Writes the launcher "Kinolent.desktop" on the desktop (replacing only a
// launcher of that name) and the program's icon. Returns what failed.
QStringList CreateDesktopShortcut(const QString& programPath, const QImage& icon,
                                  const TDesktopPlaces& places);
