// The file association and the desktop shortcut written into a temporary
// home: the quoting of program paths in Exec, the files and their places,
// the argument lists of the desktop tools, and a message for every failure.
#include "base/DesktopFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

namespace {

// Records every run and answers from a table by program name.
class TFakeRunner : public TProcessRunner {
public:
    // One recorded call: the program name and its arguments exactly as the code under test passed
    // them, so tests can check both the order of calls and each argument list.
    struct TRun {
        QString Program;
        QStringList Arguments;
    };
    std::vector<TRun> Runs;
    // Per-program answers; a program missing from the map gets a default-constructed
    // TProcessOutcome, and the tests that expect no failure messages rely on that default counting
    // as success.
    std::map<QString, TProcessOutcome> Outcomes;
    // The run is recorded before the outcome is looked up, so a tool that is made to fail still
    // appears in Runs; the failure tests count on this when they expect three runs.
    TProcessOutcome Run(const QString& program, const QStringList& arguments) override {
        Runs.push_back({program, arguments});
        const auto it = Outcomes.find(program);
        return it == Outcomes.end() ? TProcessOutcome{} : it->second;
    }
};

// Yields an empty array when the file cannot be opened, so a missing file shows up as a failed
// content check rather than an error here.
QByteArray ReadFileBytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of Key in a desktop entry's text.
QString EntryValue(const QByteArray& text, const QString& key) {
    // Splits on '\n' only and returns the rest of the first line that starts with "Key=", with no
    // unescaping; tests therefore compare the raw escaped text. For example, the line Exec="/k" %f
    // with key Exec gives "/k" %f, quotes included.
    for (const QString& line : QString::fromUtf8(text).split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    // A marker that no real entry value is expected to match, so an absent key fails the
    // comparison instead of passing as an empty value.
    return QStringLiteral("<missing>");
}

// The icon is 32x32, but the association test expects the installed icon to be 48x48, so the code
// under test must scale it.
QImage Icon() {
    QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::darkCyan);
    return icon;
}

} // namespace


class TestDesktopFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // The data folder and desktop folder handed to the code under test; both lie inside the
    // temporary home and are reset before every test.
    TDesktopPlaces m_places;

private slots:
    // Runs before each test function and each data row. Replacing the QTemporaryDir deletes the
    // previous home, so no test sees another's files. The desktop folder is created with a
    // non-ASCII name containing a blank, but DataHome is left missing, so the code under test must
    // create it.
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        m_places.DataHome = m_home->filePath(QStringLiteral("share"));
        m_places.Desktop = m_home->filePath(QStringLiteral("Рабочий стол"));
        QVERIFY(QDir().mkpath(m_places.Desktop));
    }

    // Exec quotes the program by the Desktop Entry rules: the reserved
    // characters escaped inside double quotes, "%" doubled, then the
    // backslashes of a string value doubled once more.
    void execQuotesTheProgramPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/kinolent/kinolent"
                               << "\"/opt/kinolent/kinolent\"";
        QTest::newRow("blanks") << "/home/u/Мои программы/kino lent"
                                << "\"/home/u/Мои программы/kino lent\"";
        // Trace: the path /a"b/k has its quote escaped as \" inside the double quotes, and the
        // string-level doubling turns that into \\", which the C++ literal spells with five
        // backslashes.
        QTest::newRow("double quote") << "/a\"b/k"
                                      << "\"/a\\\\\"b/k\"";
        QTest::newRow("apostrophe") << "/it's/k"
                                    << "\"/it's/k\"";
        // Each % is doubled so that it cannot be read as a field code: 100% becomes 100%% and %f
        // becomes %%f.
        QTest::newRow("percent") << "/100%/k%f"
                                 << "\"/100%%/k%%f\"";
        // $ and ` each receive one backslash inside the quotes, which the string-level doubling
        // turns into two.
        QTest::newRow("dollar and backquote") << "/$HOME/`x`"
                                              << "\"/\\\\$HOME/\\\\`x\\\\`\"";
        QTest::newRow("backslash") << "/a\\b"
                                   << "\"/a\\\\\\\\b\"";
    }
    void execQuotesTheProgramPath() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        // The association entry appends " %f" so the chosen file is passed to the program; the
        // shortcut's Exec line carries no field code.
        QCOMPARE(EntryValue(DesktopEntryText(path), "Exec"), exec + " %f");
        QCOMPARE(EntryValue(ShortcutText(path), "Exec"), exec);
    }

    void associationWritesTheUsersFilesAndRunsTheTools() {
        const QString program = QStringLiteral("/home/u/My \"films\" 100%/kinolent");
        TFakeRunner runner;
        // An empty list means no failure messages, with every tool getting the fake runner's
        // default outcome.
        QCOMPARE(CreateFileAssociation(program, Icon(), m_places, runner), QStringList());

        const QByteArray mime = ReadFileBytes(m_places.DataHome + "/mime/packages/kinolent.xml");
        QVERIFY(mime.contains("<mime-type type=\"application/x-kinolent-base\">"));
        QVERIFY(mime.contains("<glob pattern=\"*.mvk\"/>"));
        // Both lower-case and upper-case globs are registered, so the extension matches in either
        // case.
        QVERIFY(mime.contains("<glob pattern=\"*.MVK\"/>"));
        const QByteArray entry = ReadFileBytes(m_places.DataHome + "/applications/kinolent.desktop");
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QCOMPARE(EntryValue(entry, "Exec"),
                 QStringLiteral("\"/home/u/My \\\\\"films\\\\\" 100%%/kinolent\" %f"));
        QCOMPARE(EntryValue(entry, "MimeType"), QStringLiteral("application/x-kinolent-base;"));
        QCOMPARE(EntryValue(entry, "Icon"), QStringLiteral("kinolent"));
        QImage icon;
        // The icon is saved as a PNG under the hicolor 48x48 apps folder of the data home, named
        // to match the entry's Icon value.
        QVERIFY(icon.load(m_places.DataHome + "/icons/hicolor/48x48/apps/kinolent.png"));
        QCOMPARE(icon.size(), QSize(48, 48));

        // The order of the three runs is checked: the MIME database is rebuilt first, then the
        // desktop database, and only then is the default handler set.
        QCOMPARE(int(runner.Runs.size()), 3);
        QCOMPARE(runner.Runs[0].Program, QStringLiteral("update-mime-database"));
        QCOMPARE(runner.Runs[0].Arguments, QStringList{m_places.DataHome + "/mime"});
        QCOMPARE(runner.Runs[1].Program, QStringLiteral("update-desktop-database"));
        QCOMPARE(runner.Runs[1].Arguments, QStringList{m_places.DataHome + "/applications"});
        QCOMPARE(runner.Runs[2].Program, QStringLiteral("xdg-mime"));
        QCOMPARE(runner.Runs[2].Arguments,
                 QStringList({"default", "kinolent.desktop", "application/x-kinolent-base"}));
        // Nothing outside the user's data folder and desktop.
        QCOMPARE(QDir(m_home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"share", "Рабочий стол"}));
        // The association writes nothing to the desktop folder.
        QVERIFY(QDir(m_places.Desktop).isEmpty());
    }

    // Every tool that fails is named with how it failed; a missing
    // update-desktop-database is no failure.
    void associationNamesEveryFailingTool_data() {
        QTest::addColumn<QString>("program");
        // Judging by the rows' messages, an outcome's three values read as found, finished and
        // exit code.
        QTest::addColumn<TProcessOutcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("mime database missing")
            << "update-mime-database" << TProcessOutcome{false, false, 0}
            << "Не найдена программа update-mime-database (пакет shared-mime-info).";
        QTest::newRow("mime database exit code")
            << "update-mime-database" << TProcessOutcome{true, true, 2}
            << "Программа update-mime-database завершилась с кодом 2.";
        QTest::newRow("desktop database exit code")
            << "update-desktop-database" << TProcessOutcome{true, true, 1}
            << "Программа update-desktop-database завершилась с кодом 1.";
        // An empty message stands for an empty failure list, so a missing update-desktop-database
        // is tolerated.
        QTest::newRow("desktop database missing")
            << "update-desktop-database" << TProcessOutcome{false, false, 0} << "";
        QTest::newRow("xdg-mime missing") << "xdg-mime" << TProcessOutcome{false, false, 0}
                                          << "Не найдена программа xdg-mime (пакет xdg-utils).";
        QTest::newRow("xdg-mime crashed")
            << "xdg-mime" << TProcessOutcome{true, false, 0}
            << "Программа xdg-mime не запустилась или не завершилась.";
    }
    void associationNamesEveryFailingTool() {
        QFETCH(QString, program);
        QFETCH(TProcessOutcome, outcome);
        QFETCH(QString, message);
        TFakeRunner runner;
        // Only the named tool gets the failing outcome; the other two get the default.
        runner.Outcomes[program] = outcome;
        const QStringList failures =
            CreateFileAssociation(QStringLiteral("/k"), Icon(), m_places, runner);
        QCOMPARE(failures, message.isEmpty() ? QStringList() : QStringList{message});
        // The other tools still ran.
        QCOMPARE(int(runner.Runs.size()), 3);
    }

    void anUnwritableDataFolderIsNamedAndNoToolRuns() {
        // A file where the folder should be.
        QFile blocker(m_places.DataHome);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TFakeRunner runner;
        const QStringList failures =
            CreateFileAssociation(QStringLiteral("/k"), Icon(), m_places, runner);
        QCOMPARE(failures,
                 QStringList{"Не удалось создать папку " + m_places.DataHome + "/mime/packages."});
        // A failure to write the files stops the work before any tool is run.
        QVERIFY(runner.Runs.empty());

        // A folder that exists but cannot be written.
        TDesktopPlaces places = m_places;
        places.DataHome = m_home->filePath(QStringLiteral("locked"));
        const QString packages = places.DataHome + "/mime/packages";
        QVERIFY(QDir().mkpath(packages));
        // The packages folder stays readable and searchable, so only writing the XML file into it
        // can fail.
        QVERIFY(QFile::setPermissions(packages, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Some accounts can write regardless of permission bits; then the call is skipped instead
        // of giving a false failure.
        const bool stillWritable = QFileInfo(packages).isWritable();
        const QStringList locked =
            stillWritable ? QStringList()
                          : CreateFileAssociation(QStringLiteral("/k"), Icon(), places, runner);
        // Write permission is restored before QSKIP or any comparison that may return early, so
        // the temporary home can still be deleted.
        QFile::setPermissions(packages, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
        if (stillWritable)
            QSKIP("running with rights that write anywhere");
        QCOMPARE(locked, QStringList{"Не удалось записать файл " + places.DataHome +
                                     "/mime/packages/kinolent.xml."});
        QVERIFY(runner.Runs.empty());
    }

    void shortcutIsAnExecutableLauncherReplacingOnlyItself() {
        const QString program = QStringLiteral("/opt/Kino Lent/kinolent");
        const QString launcher = m_places.Desktop + "/Kinolent.desktop";
        // A stale launcher of the same name must be overwritten, while Other.desktop must survive
        // untouched.
        QFile old(launcher);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old launcher");
        old.close();
        QFile other(m_places.Desktop + "/Other.desktop");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("kept");
        other.close();

        QCOMPARE(CreateDesktopShortcut(program, Icon(), m_places), QStringList());
        const QByteArray text = ReadFileBytes(launcher);
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QCOMPARE(EntryValue(text, "Type"), QStringLiteral("Application"));
        QCOMPARE(EntryValue(text, "Exec"), QStringLiteral("\"/opt/Kino Lent/kinolent\""));
        // Path, the working directory of the launch, is the program's own folder, with its blank
        // left unquoted.
        QCOMPARE(EntryValue(text, "Path"), QStringLiteral("/opt/Kino Lent"));
        // The launcher must carry the owner execute bit.
        QVERIFY(QFileInfo(launcher).permissions() & QFileDevice::ExeOwner);
        QCOMPARE(ReadFileBytes(m_places.Desktop + "/Other.desktop"), QByteArray("kept"));
        // Exactly two files remain, so the launcher replaced the old one instead of being written
        // beside it.
        QCOMPARE(QDir(m_places.Desktop).entryList(QDir::Files).size(), 2);
        // The shortcut installs the icon into the data home as the association does.
        QVERIFY(QFileInfo::exists(m_places.DataHome + "/icons/hicolor/48x48/apps/kinolent.png"));
    }

    void aMissingDesktopGetsNothing() {
        TDesktopPlaces places = m_places;
        places.Desktop = m_home->filePath(QStringLiteral("Desktop"));
        // A desktop folder that does not exist yields one message naming it, and the folder is not
        // created.
        QCOMPARE(CreateDesktopShortcut(QStringLiteral("/k"), Icon(), places),
                 QStringList{"Папка рабочего стола не найдена: " + places.Desktop + "."});
        QVERIFY(!QFileInfo::exists(places.Desktop));
        places.Desktop.clear();
        // An empty desktop path also gives exactly one message; its text is not checked.
        QCOMPARE(CreateDesktopShortcut(QStringLiteral("/k"), Icon(), places).size(), 1);
        // Neither call created the data home, so no icon is installed when the desktop is missing.
        QVERIFY(!QFileInfo::exists(m_places.DataHome));
    }

    // The real runner finds programs on the search path and passes
    // arguments as they are, blanks and quotes included.
    void theProcessRunnerPassesArgumentsUnchanged() {
        TQProcessRunner runner;
        const TProcessOutcome missing = runner.Run(QStringLiteral("kinolent-no-such-tool"), {});
        QVERIFY(!missing.Found);
        const QString out = m_home->filePath(QStringLiteral("out"));
        const TProcessOutcome ok = runner.Run(
            QStringLiteral("sh"), {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "\"q\" $x"});
        QVERIFY(ok.Found && ok.Finished);
        QCOMPARE(ok.ExitCode, 0);
        QCOMPARE(ReadFileBytes(out), QByteArray("a b|\"q\" $x|"));
        const TProcessOutcome failed = runner.Run(QStringLiteral("sh"), {"-c", "exit 3"});
        // A non-zero exit status is reported unchanged.
        QCOMPARE(failed.ExitCode, 3);
    }
};

QTEST_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
