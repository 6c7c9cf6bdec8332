/*
 * Registers the program with a freedesktop desktop: a shared-mime-info package for base files, a
 * launcher in the applications folder and a 48-pixel icon under the XDG data home, followed by the
 * update tools and xdg-mime, plus an optional launcher on the desktop. Each step adds readable
 * lines to a failure list instead of throwing, and the caller gets that list back. Outside
 * programs run through the TProcessRunner interface, so CreateFileAssociation can be driven
 * without starting real tools.
 */
#include "base/DesktopFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Outside programs are quick; one that hangs must not hold the window.
constexpr int ProcessTimeoutMs = 30000;

const QString IconName = QStringLiteral("kinolent");

// Writes a whole file through a temporary one; false (with the failure
// added) when the folder or the file cannot be written.
bool WriteFile(const QString& fileName, const QByteArray& bytes, QStringList& failures,
               bool executable = false) {
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder)) {
        failures << QStringLiteral("Не удалось создать папку ") + folder + ".";
        return false;
    }
    // QSaveFile writes a temporary file and puts it in place on commit, so a failed write never
    // leaves a half-written file in place of the old one.
    QSaveFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    // Permissions go on before commit, adding the owner's read, write and execute bits.
    if (ok && executable)
        ok = file.setPermissions(file.permissions() | QFileDevice::ExeOwner |
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ok = ok && file.commit();
    if (!ok) {
        // Discards the temporary file; an existing file stays as it was.
        file.cancelWriting();
        failures << QStringLiteral("Не удалось записать файл ") + fileName + ".";
    }
    return ok;
}

QString IconFile(const TDesktopPlaces& places) {
    return places.DataHome + QStringLiteral("/icons/hicolor/48x48/apps/") + IconName +
           QStringLiteral(".png");
}

bool WriteIcon(const QImage& icon, const TDesktopPlaces& places, QStringList& failures) {
    // No icon is not a failure: nothing is written and the caller goes on.
    if (icon.isNull())
        return true;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The aspect ratio is kept, so a 96x48 image becomes 48x24, not a square.
    icon.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG");
    return WriteFile(IconFile(places), png, failures);
}

// Runs a tool and adds a line for every way it failed. A tool that is only
// useful where it is installed may be missing.
void RunTool(TProcessRunner& runner, const QString& program, const QStringList& arguments,
             const QString& package, bool optional, QStringList& failures) {
    const TProcessOutcome outcome = runner.Run(program, arguments);
    if (!outcome.Found) {
        // A missing optional tool adds no line.
        if (!optional)
            failures << QStringLiteral("Не найдена программа ") + program +
                            QStringLiteral(" (пакет ") + package + QStringLiteral(").");
        return;
    }
    // A tool that did not finish reports only that; its exit code is checked only after a normal
    // finish.
    if (!outcome.Finished)
        failures << QStringLiteral("Программа ") + program +
                        QStringLiteral(" не запустилась или не завершилась.");
    else if (outcome.ExitCode != 0)
        failures << QStringLiteral("Программа ") + program +
                        QStringLiteral(" завершилась с кодом ") +
                        QString::number(outcome.ExitCode) + ".";
}

QByteArray EntryText(const QStringList& lines) {
    // Lines joined by newlines, with a final newline, as UTF-8.
    return (lines.join('\n') + '\n').toUtf8();
}

} // namespace

TProcessOutcome TQProcessRunner::Run(const QString& program, const QStringList& arguments) {
    TProcessOutcome outcome;
    // Searches the executable path; a program not found is never started.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        outcome.Found = false;
        return outcome;
    }
    QProcess process;
    // All three streams go to the null device, so a tool waiting for input reads end of file and
    // its output cannot fill a pipe and stall it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, arguments);
    // Start and finish each get the full timeout; a crash counts as not finished, like a hang, and
    // the process is killed and given a second to exit.
    if (!process.waitForStarted(ProcessTimeoutMs) || !process.waitForFinished(ProcessTimeoutMs) ||
        process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(1000);
        outcome.Finished = false;
        return outcome;
    }
    outcome.ExitCode = process.exitCode();
    return outcome;
}

TDesktopPlaces TDesktopPlaces::Current() {
    TDesktopPlaces places;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored, as the XDG base directory rules require, and
    // ~/.local/share is used instead.
    places.DataHome = QDir::isAbsolutePath(dataHome)
                          ? QDir::cleanPath(dataHome)
                          : QDir::homePath() + QStringLiteral("/.local/share");
    // May be empty where no desktop folder is known; CreateDesktopShortcut checks for that.
    places.Desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return places;
}

QString DesktopExecArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    return quoted + '"';
}

QString DesktopStringValue(const QString& value) {
    QString escaped;
    // The escapes of a desktop-file string value, applied on top of the Exec quoting, so each
    // backslash of that layer is doubled: \$ is written as \\$.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QByteArray MimePackageText() {
    return EntryText({
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<mime-info "
                       "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"),
        QStringLiteral("  <mime-type type=\"") + BaseMimeType + QStringLiteral("\">"),
        QStringLiteral("    <comment>Kinolent film base</comment>"),
        QStringLiteral("    <comment xml:lang=\"ru\">База фильмов Kinolent</comment>"),
        QStringLiteral("    <icon name=\"") + IconName + QStringLiteral("\"/>"),
        QStringLiteral("    <glob pattern=\"*.mvk\"/>"),
        QStringLiteral("    <glob pattern=\"*.MVK\"/>"),
        QStringLiteral("  </mime-type>"),
        QStringLiteral("</mime-info>"),
    });
}

namespace {

// The lines both launchers start with.
QStringList LauncherHead() {
    return {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Version=1.0"),
        QStringLiteral("Name=Kinolent"),
        QStringLiteral("Comment=Каталог коллекции фильмов"),
        QStringLiteral("Icon=") + IconName,
        QStringLiteral("Terminal=false"),
    };
}

} // namespace

QByteArray DesktopEntryText(const QString& programPath) {
    // %f stays outside the quoted path so it remains a field code, where the desktop puts the one
    // file being opened.
    return EntryText(LauncherHead() + QStringList{
                                          QStringLiteral("Exec=") +
                                              DesktopStringValue(DesktopExecArgument(programPath) +
                                                                 QStringLiteral(" %f")),
                                          QStringLiteral("MimeType=") + BaseMimeType + ';',
                                          QStringLiteral("Categories=AudioVideo;Video;"),
                                      });
}

// Has no %f, and Path makes the program's folder the working directory.
QByteArray ShortcutText(const QString& programPath) {
    return EntryText(
        LauncherHead() +
        QStringList{
            QStringLiteral("Exec=") + DesktopStringValue(DesktopExecArgument(programPath)),
            QStringLiteral("Path=") + DesktopStringValue(QFileInfo(programPath).absolutePath()),
        });
}

QStringList CreateFileAssociation(const QString& programPath, const QImage& icon,
                                  const TDesktopPlaces& places, TProcessRunner& runner) {
    QStringList failures;
    const QString mimeDir = places.DataHome + QStringLiteral("/mime");
    const QString appsDir = places.DataHome + QStringLiteral("/applications");
    // The tools would register files that are not there: stop at the first
    // file that cannot be written.
    if (!WriteFile(mimeDir + QStringLiteral("/packages/kinolent.xml"), MimePackageText(),
                   failures) ||
        !WriteFile(appsDir + '/' + DesktopEntryName, DesktopEntryText(programPath), failures) ||
        !WriteIcon(icon, places, failures))
        return failures;
    // The tools run in order, each even after another has failed; only update-desktop-database may
    // be missing without a failure line.
    RunTool(runner, QStringLiteral("update-mime-database"), {mimeDir},
            QStringLiteral("shared-mime-info"), false, failures);
    RunTool(runner, QStringLiteral("update-desktop-database"), {appsDir},
            QStringLiteral("desktop-file-utils"), true, failures);
    // Makes the launcher just written the default program for the base MIME type.
    RunTool(runner, QStringLiteral("xdg-mime"),
            {QStringLiteral("default"), DesktopEntryName, BaseMimeType},
            QStringLiteral("xdg-utils"), false, failures);
    return failures;
}

QStringList CreateDesktopShortcut(const QString& programPath, const QImage& icon,
                                  const TDesktopPlaces& places) {
    QStringList failures;
    // A desktop that is not there gets nothing, not a folder of our making.
    if (places.Desktop.isEmpty() || !QFileInfo(places.Desktop).isDir()) {
        failures << QStringLiteral("Папка рабочего стола не найдена: ") + places.Desktop + ".";
        return failures;
    }
    // The launcher is written executable; the icon follows only when the launcher was written, and
    // an icon failure is reported without removing the launcher.
    if (WriteFile(places.Desktop + '/' + ShortcutName, ShortcutText(programPath), failures, true))
        WriteIcon(icon, places, failures);
    return failures;
}
