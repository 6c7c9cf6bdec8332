// The main window driven offscreen: new, open, open without settings, save,
// save as and close with every answer to the save questions, the command
// enable table, start-up reopening and the shut-down reopen list.
#include "base/DateTime.h"
#include "base/FileLayer.h"
#include "base/FilmClass.h"
#include "base/FilmTexts.h"
#include "base/FilmTree.h"
#include "base/MyUtils.h"
#include "base/PlatformUtils.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "script_prompts.h"
#include "ui/BaseCommands.h"
#include "ui/HotKeys.h"
#include "ui/Registry.h"
#include "ui/StatusParts.h"
#include "ui/Unit1.h"
#include "ui/controls/AlphaButton.h"
#include "ui/controls/DockHandler.h"
#include "ui/controls/DockPanel.h"
#include "ui/controls/MyPBar.h"
#include "ui/controls/PageControlHost.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <deque>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray ReadFileBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Reads the first four bytes as a little-endian count and gives -2 when the file is missing or
// shorter. The rows show what the header holds. A base made with no films reads -1, one film added
// and saved reads 0, and a two-film file with one more reads 2.
int32_t HeaderCount(const QString& fileName) {
    const QByteArray bytes = ReadFileBytes(fileName);
    return bytes.size() >= 4 ? qFromLittleEndian<int32_t>(bytes.constData()) : -2;
}

// A base file with Films films.
void MakeBaseFile(const QString& fileName, int films = 0) {
    // FullRewrite is set to 1, the value newBaseIsActiveAndSavesThroughSaveAs expects of a base
    // made from the menu.
    TFilmClass base(QString(), false, QStringLiteral("x"));
    base.FullRewrite = 1;
    for (int i = 0; i < films; ++i) {
        base.Films.push_back(NewFilm());
        base.Films.back()->FilmId = i;
    }
    // The ids run 0 to films - 1, so AddFilm's ++LastFilmId continues with the next free id.
    base.LastFilmId = films - 1;
    QVERIFY(base.SaveBase(fileName));
}

// Gives a base a new film and marks it modified: a save then raises the
// film count in the file's header.
void AddFilm(TFilmClass* base) {
    // SetModified is what enables the save commands and makes closing ask about saving.
    base->Films.push_back(NewFilm());
    base->Films.back()->FilmId = ++base->LastFilmId;
    base->SetModified(true);
}

// The docked base windows; the side panes dock beside them.
QList<QWidget*> DockedBaseWindows(const TDockPanel& area) {
    // Only TMyForm windows count, so the side panes docked in the same area are skipped.
    QList<QWidget*> windows;
    for (QWidget* window : area.DockedWindows())
        if (qobject_cast<TMyForm*>(window))
            windows << window;
    return windows;
}

// Each call opens the user settings anew and keeps that newest object in the static.
QSettings& Registry() {
    static std::unique_ptr<QSettings> registry;
    registry = OpenUserRegistry();
    return *registry;
}

// Reads through an object of its own, after the form has written its list.
QString AutoOpenValue(const QString& name) {
    auto registry = OpenUserRegistry();
    return registry->value(QStringLiteral("Vasko/AutoOpen/") + name).toString();
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    // Made anew in init, so each test function gets empty folders for its base files.
    std::unique_ptr<QTemporaryDir> m_dir;
    TScriptPrompts m_prompts;
    std::unique_ptr<TForm1> m_form;

    QString Path(const QString& name) const { return m_dir->filePath(name); }
    TForm1& Form() { return *m_form; }
    bool Enabled(const char* name) {
        return Form().Command(QString::fromLatin1(name))->isEnabled();
    }

private slots:
    // Test mode for standard paths, together with the INI path below, keeps the form's settings
    // away from the real ones.
    void initTestCase() {
        QVERIFY(m_settingsDir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    // The settings file is removed first, so no reopen list or dialog folder from an earlier test
    // function carries over.
    void init() {
        QFile::remove(OpenUserRegistry()->fileName());
        m_dir = std::make_unique<QTemporaryDir>();
        m_form = NewScriptedForm(m_prompts);
    }

    // Unexpected is raised by a question without a scripted answer. Every scripted answer and file
    // name must also have been used up.
    void cleanup() {
        QVERIFY2(!m_prompts.Unexpected, qPrintable(m_prompts.Texts.join(" | ")));
        QVERIFY(m_prompts.Answers.empty());
        QVERIFY(m_prompts.Files.empty());
        m_form.reset();
        // Destroying the form must leave no active base behind.
        QCOMPARE(ActiveBase, nullptr);
    }

    void startsWithNoBaseAndEveryBaseCommandDisabled() {
        QCOMPARE(Form().windowTitle(), QStringLiteral("Kinolent"));
        // 688 by 368 is the size the window starts with when no placement is stored.
        QCOMPARE(Form().size(), QSize(688, 368));
        QVERIFY(Form().OpenBases().empty());
        for (const QString& name : BaseCommandNames())
            QVERIFY2(!Form().Command(name)->isEnabled(), qPrintable(name));
        QVERIFY(Enabled("OpenBaseButton"));
        QVERIFY(Enabled("CreateBaseMenuItem"));
        QVERIFY(Enabled("ExitMenuItem"));
        QVERIFY(Form().PBar()->isHidden());
        QVERIFY(Form().Animated()->isHidden());
    }

    void newBaseIsActiveAndSavesThroughSaveAs() {
        Form().CreateBaseMenuItemClick();
        QCOMPARE(int(Form().OpenBases().size()), 1);
        TFilmClass* base = ActiveBase;
        QVERIFY(base);
        QCOMPARE(base->Caption, QStringLiteral("Новая база"));
        QCOMPARE(base->FullRewrite, uint8_t(1));
        QCOMPARE(Form().windowTitle(), QStringLiteral("Kinolent - Новая база"));
        QVERIFY(Enabled("SaveAsBaseMenuItem"));
        QVERIFY(Enabled("CloseBaseMenu"));
        QVERIFY(!Enabled("SaveBaseButton"));
        // A new, unmodified base cannot be saved; only Save As is open to it.
        QVERIFY(!Enabled("SaveMenuItem"));
        QVERIFY(Enabled("CreateFilmButton"));
        QVERIFY(Enabled("FindButton2"));

        AddFilm(base);
        QVERIFY(Enabled("SaveBaseButton"));
        QVERIFY(Enabled("SaveMenuItem"));

        // A name typed without an extension gets ".mvk"; an unnamed base has
        // no file to copy first.
        m_prompts.Files = {Path("films")};
        Form().SpeedButton2Click();
        const QString saved = Path("films.mvk");
        QCOMPARE(base->FileName, saved);
        // The base had one film added, so the header reads 0.
        QCOMPARE(HeaderCount(saved), 0);
        QVERIFY(!base->GetModified());
        QVERIFY(!Enabled("SaveBaseButton"));
        QCOMPARE(Form().BaseWindow(base)->windowTitle(), saved);
        // The file's folder is remembered, with a trailing slash, for the next base dialog.
        QCOMPARE(LoadDialogDir(QString::fromLatin1(kvdMVKBases)), m_dir->path() + "/");
        // The main caption shows the new name at once.
        QCOMPARE(Form().windowTitle(), QStringLiteral("Kinolent - ") + saved);
        QVERIFY(m_prompts.Texts.isEmpty());
    }

    // Every road that names a new base's file renames the main caption at
    // once; another base's save leaves it to the active base.
    void savingUnderANameRenamesTheCaption_data() {
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("save as") << true;
        QTest::newRow("save of an unnamed base") << false;
    }
    void savingUnderANameRenamesTheCaption() {
        QFETCH(bool, saveAs);
        MakeBaseFile(Path("other.mvk"));
        // This base is opened first; another base's save under a new name must not change the main
        // caption.
        TFilmClass* other = Form().OpenBase(Path("other.mvk"));
        Form().CreateBaseMenuItemClick();
        TFilmClass* fresh = ActiveBase;
        QCOMPARE(Form().windowTitle(), QStringLiteral("Kinolent - Новая база"));
        m_prompts.Files = {Path("named")};
        if (saveAs)
            Form().SaveAsBaseMenuItemClick();
        else
            Form().SpeedButton2Click();
        const QString named = Path("named.mvk");
        QCOMPARE(fresh->FileName, named);
        QCOMPARE(Form().windowTitle(), QStringLiteral("Kinolent - ") + named);
        QCOMPARE(Form().BaseWindow(fresh)->windowTitle(), named);
        // The other base saved under a new name keeps the caption on the
        // active one.
        TFilmClass* active = ActiveBase;
        // Saving the other base under a new name renames only its own window; the active base and
        // the main caption stay.
        QVERIFY(other->SaveBase(Path("moved.mvk")));
        QCOMPARE(ActiveBase, active);
        QCOMPARE(Form().windowTitle(), QStringLiteral("Kinolent - ") + named);
        QCOMPARE(Form().BaseWindow(other)->windowTitle(), Path("moved.mvk"));
    }

    // The file starts with two films. A third is added, so the copy saved as second.mvk reads 2 in
    // its header.
    void saveAsWritesTheBaseUnderTheNewName() {
        const QString first = Path("first.mvk");
        MakeBaseFile(first, 2);
        const QByteArray before = ReadFileBytes(first);
        TFilmClass* base = Form().OpenBase(first);
        QVERIFY(base);
        AddFilm(base);

        // Cancelled: nothing changes.
        m_prompts.Files = {QString()};
        Form().SaveAsBaseMenuItemClick();
        QCOMPARE(base->FileName, first);
        QVERIFY(base->GetModified());
        // Nothing remembered yet: the dialog starts in the base's folder.
        QCOMPARE(m_prompts.DialogFolders.last(), m_dir->path() + "/");

        const QString second = Path("second.mvk");
        m_prompts.Files = {second};
        Form().SaveAsBaseMenuItemClick();
        QCOMPARE(base->FileName, second);
        QCOMPARE(base->Caption, second);
        QCOMPARE(HeaderCount(second), 2);
        // Save As must leave the first file byte for byte as it was.
        QCOMPARE(ReadFileBytes(first), before);
        QVERIFY(Form().PBar()->isHidden());

        // Save as onto the base's own name writes it without copying it
        // onto itself.
        AddFilm(base);
        m_prompts.Files = {second};
        Form().SaveAsBaseMenuItemClick();
        // With a fourth film the header reads 3, and reading the file back gives 4 films.
        QCOMPARE(HeaderCount(second), 3);
        TFilmClass reread(second, false, QStringLiteral("r"));
        QCOMPARE(int(reread.Films.size()), 4);
    }

    // A successful open remembers the folder. A failed open reports the file's name once and adds
    // no base.
    void openCommandRemembersTheFolderAndFailsCleanly() {
        const QString file = Path("open.mvk");
        MakeBaseFile(file, 1);
        m_prompts.Files = {file};
        Form().OpenBaseMenuClick();
        QCOMPARE(ActiveBase->FileName, file);
        QCOMPARE(LoadDialogDir(QString::fromLatin1(kvdMVKBases)), m_dir->path() + "/");
        TFilmClass* opened = ActiveBase;

        // A missing file: an error, no new base, the active base kept.
        m_prompts.Files = {Path("missing.mvk")};
        Form().OpenBaseMenuClick();
        QCOMPARE(m_prompts.Texts.size(), 1);
        QVERIFY(m_prompts.Texts[0].contains("missing.mvk"));
        QCOMPARE(int(Form().OpenBases().size()), 1);
        QCOMPARE(ActiveBase, opened);
        QVERIFY(Form().PBar()->isHidden());

        // The dialog starts in the remembered folder.
        m_prompts.Files = {QString()};
        Form().OpenBaseMenuClick();
        QCOMPARE(m_prompts.DialogFolders.last(), m_dir->path() + "/");
        QCOMPARE(int(Form().OpenBases().size()), 1);
    }

    // How a base is closed, what the user answers, and what must follow.
    void closeQuestions_data() {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<QList<int>>("answers"); // TModalResult values
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("savedCount"); // header count afterwards, -2 no file

        const QString menuQ =
            QStringLiteral("Изменения в базе не записаны! Вы действительно хотите закрыть базу?");
        const QString baseQ = QStringLiteral("Изменения в базе %1 не записаны! Записать базу?");
        const int yes = int(TModalResult::Yes), no = int(TModalResult::No);
        QTest::newRow("unmodified, close box") << true << false << false << QList<int>{}
                                               << QStringList{} << QStringList{} << true << -1;
        QTest::newRow("unmodified, menu") << true << false << true << QList<int>{} << QStringList{}
                                          << QStringList{} << true << -1;
        QTest::newRow("menu, No keeps it open")
            << true << true << true << QList<int>{no} << QStringList{} << QStringList{menuQ}
            << false << -1;
        QTest::newRow("menu, Yes then Yes saves")
            << true << true << true << QList<int>{yes, yes} << QStringList{}
            << QStringList{menuQ, baseQ} << true << 0;
        QTest::newRow("menu, Yes then No closes unsaved")
            << true << true << true << QList<int>{yes, no} << QStringList{}
            << QStringList{menuQ, baseQ} << true << -1;
        QTest::newRow("close box, Yes saves") << true << true << false << QList<int>{yes}
                                              << QStringList{} << QStringList{baseQ} << true << 0;
        QTest::newRow("close box, No closes unsaved")
            << true << true << false << QList<int>{no} << QStringList{} << QStringList{baseQ}
            << true << -1;
        QTest::newRow("unnamed, Yes and a name writes it")
            << false << true << false << QList<int>{yes} << QStringList{"named"}
            << QStringList{baseQ} << true << 0;
        QTest::newRow("unnamed, dialog cancelled keeps it open")
            << false << true << false << QList<int>{yes} << QStringList{""} << QStringList{baseQ}
            << false << -2;
        // Yes to both questions, and the file dialog then cancelled, leaves the base open and
        // modified with no file written.
        QTest::newRow("unnamed by menu, Yes, dialog cancelled keeps it open")
            << false << true << true << QList<int>{yes, yes} << QStringList{""}
            << QStringList{menuQ, baseQ} << false << -2;
    }

    // Every row starts with one base, named or new, and optionally adds one film before closing
    // it.
    void closeQuestions() {
        QFETCH(bool, named);
        QFETCH(bool, modified);
        QFETCH(bool, byMenu);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, files);
        QFETCH(QStringList, texts);
        QFETCH(bool, closed);
        QFETCH(int, savedCount);

        const QString file = Path("base.mvk");
        TFilmClass* base = nullptr;
        if (named) {
            MakeBaseFile(file);
            base = Form().OpenBase(file);
        } else {
            Form().CreateBaseMenuItemClick();
            base = ActiveBase;
        }
        QVERIFY(base);
        if (modified)
            AddFilm(base);
        for (int a : answers)
            m_prompts.Answers.push_back(TModalResult(a));
        for (const QString& f : files)
            m_prompts.Files.push_back(f.isEmpty() ? f : Path(f));

        if (byMenu)
            Form().CloseBaseMenuClick();
        else
            Form().CloseBaseWindow(base);

        QStringList expected;
        for (const QString& t : texts)
            expected << (t.contains("%1") ? t.arg(named ? file : QString()) : t);
        QCOMPARE(m_prompts.Texts, expected);
        QCOMPARE(Form().OpenBases().empty(), closed);
        if (closed) {
            QCOMPARE(ActiveBase, nullptr);
            QCOMPARE(Form().BaseWindow(base), nullptr);
            // Closing the last base must disable every base command again.
            for (const QString& name : BaseCommandNames())
                QVERIFY2(!Form().Command(name)->isEnabled(), qPrintable(name));
        } else {
            QCOMPARE(ActiveBase, base);
            QVERIFY(base->GetModified());
        }
        // An unnamed base can only have been written under the "named" answer.
        const QString written = named ? file : Path("named.mvk");
        QCOMPARE(HeaderCount(written), savedCount);
    }

    // Closing the middle base of a, b and c activates c, the last one, and not a.
    void closingTheSecondOfThreeActivatesTheLast() {
        QList<TFilmClass*> bases;
        for (const char* name : {"a.mvk", "b.mvk", "c.mvk"}) {
            MakeBaseFile(Path(name));
            bases << Form().OpenBase(Path(name));
        }
        Form().ShowBase(bases[0]);
        QCOMPARE(Form().IndexOfActiveBase(), 0);
        Form().CloseBaseWindow(bases[1]);
        QCOMPARE(Form().OpenBases(), (std::vector<TFilmClass*>{bases[0], bases[2]}));
        QCOMPARE(ActiveBase, bases[2]);
        QCOMPARE(Form().windowTitle(), QStringLiteral("Kinolent - ") + Path("c.mvk"));
        // The menu closes the active base and shows the first one left.
        Form().CloseBaseMenuClick();
        QCOMPARE(ActiveBase, bases[0]);
        QCOMPARE(Form().IndexOfActiveBase(), 0);
        Form().CloseBaseMenuClick();
        QCOMPARE(ActiveBase, nullptr);
        // The caption keeps the last base's name.
        QCOMPARE(Form().windowTitle(), QStringLiteral("Kinolent - ") + Path("a.mvk"));
    }

    // A second base becomes a tab beside the first; choosing a tab makes its
    // base active, and a base window closes through its own close.
    void baseWindowsDockAsTabsAndCloseThroughTheirWindow() {
        MakeBaseFile(Path("a.mvk"));
        MakeBaseFile(Path("b.mvk"), 3);
        Form().show();
        QVERIFY(QTest::qWaitForWindowActive(&Form()));
        TFilmClass* a = Form().OpenBase(Path("a.mvk"));
        TFilmClass* b = Form().OpenBase(Path("b.mvk"));
        TMyForm* wa = Form().BaseWindow(a);
        TMyForm* wb = Form().BaseWindow(b);
        QCOMPARE(DockedBaseWindows(*Form().DockArea()), (QList<QWidget*>{wa, wb}));
        const TDockNode* root = Form().DockArea()->Tree().Find(wa)->parent;
        QCOMPARE(root->kind, TDockNode::Kind::Tabs);
        TPageControlHost* host = Form().DockArea()->HostOf(wa);
        QVERIFY(host);
        QCOMPARE(host->PageControl()->currentIndex(), 1);
        QVERIFY(wb->isVisible());
        QVERIFY(wa->objectName() != wb->objectName());
        // Each base window gets its own object name with this prefix, so docking can tell them
        // apart.
        QVERIFY(wa->objectName().startsWith("Moravik"));
        QCOMPARE(ActiveBase, b);
        // The rows show the active base's window with Tag 2 and the other one with 1. Choosing tab
        // 0 below swaps the values.
        QCOMPARE(wb->property("Tag").toInt(), 2);
        QCOMPARE(wa->property("Tag").toInt(), 1);

        // A third base joins as a tab too (a fresh window may be a page).
        MakeBaseFile(Path("c.mvk"));
        TFilmClass* c = Form().OpenBase(Path("c.mvk"));
        QCOMPARE(host->PageCount(), 3);
        QCOMPARE(ActiveBase, c);
        // The tabs name the files; the folder would not fit.
        QStringList tabs;
        for (int i = 0; i < host->PageCount(); ++i)
            tabs << host->PageControl()->tabText(i);
        QCOMPARE(tabs, (QStringList{"a.mvk", "b.mvk", "c.mvk"}));
        // Writes a picture of the tabs only when KINO_SCREENSHOT_TABS names a file.
        if (const QString shot = qEnvironmentVariable("KINO_SCREENSHOT_TABS"); !shot.isEmpty()) {
            QTest::qWait(200);
            QVERIFY(Form().grab().save(shot));
        }

        // The tab the user chooses makes its base the active one.
        host->PageControl()->setCurrentIndex(0);
        QVERIFY(wa->isVisible());
        QCOMPARE(ActiveBase, a);
        QCOMPARE(Form().windowTitle(), QStringLiteral("Kinolent - ") + Path("a.mvk"));
        QCOMPARE(wa->property("Tag").toInt(), 2);
        QCOMPARE(wb->property("Tag").toInt(), 1);

        // Closing the window asks its question; the base leaves the area.
        AddFilm(a);
        m_prompts.Answers = {TModalResult::No};
        QVERIFY(wa->close());
        QCOMPARE(m_prompts.Texts.size(), 1);
        QCOMPARE(Form().OpenBases(), (std::vector<TFilmClass*>{b, c}));
        QCOMPARE(ActiveBase, c);
        // QTRY_COMPARE waits until the docking area has dropped the closed window.
        QTRY_COMPARE(DockedBaseWindows(*Form().DockArea()),
                     (QList<QWidget*>{wb, Form().BaseWindow(c)}));
    }

    // Whichever of three tabbed bases closes, and however, the tab shown, the
    // tab area's caption, the main caption and the active base are one base.
    void afterACloseTheTabShownIsTheActiveBase_data() {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("closed");
        QTest::addColumn<bool>("byMenu");
        for (int active = 0; active < 3; ++active)
            for (int closed = 0; closed < 3; ++closed)
                for (bool byMenu : {true, false}) {
                    if (byMenu && closed != active)
                        continue; // the menu closes the active base
                    QTest::addRow("active %d, close %d%s", active, closed,
                                  byMenu ? " by the menu" : " by its window")
                        << active << closed << byMenu;
                }
    }
    // The three files get 1, 2 and 3 films through ++films.
    void afterACloseTheTabShownIsTheActiveBase() {
        QFETCH(int, active);
        QFETCH(int, closed);
        QFETCH(bool, byMenu);
        Form().show();
        QVERIFY(QTest::qWaitForWindowActive(&Form()));
        QList<TFilmClass*> bases;
        int films = 0;
        for (const char* name : {"a.mvk", "big1.mvk", "c.mvk"}) {
            MakeBaseFile(Path(name), ++films);
            bases << Form().OpenBase(Path(name));
        }
        Form().ShowBase(bases[active]);
        if (byMenu)
            Form().CloseBaseMenuClick();
        else
            QVERIFY(Form().BaseWindow(bases[closed])->close());
        QTRY_COMPARE(DockedBaseWindows(*Form().DockArea()).size(), 2);
        QVERIFY(ActiveBase && ActiveBase != bases[closed]);
        TMyForm* shown = Form().BaseWindow(ActiveBase);
        TPageControlHost* host = Form().DockArea()->HostOf(shown);
        QVERIFY(host);
        // The page shown in the tab host must be the active base's window, and the host's caption
        // must be that base's caption.
        QCOMPARE(host->PageWindow(host->PageControl()->currentIndex()), shown);
        QVERIFY(shown->isVisible());
        QCOMPARE(host->windowTitle(), ActiveBase->Caption);
        QCOMPARE(Form().windowTitle(), QStringLiteral("Kinolent - ") + ActiveBase->Caption);
        Form().close();
    }

    // The settings block in the file is the file's own until the base saves:
    // a base opened without its settings must not write its defaults over it.
    void openWithoutSettingsLeavesTheFileSettings_data() {
        QTest::addColumn<bool>("withSettings");
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("without settings, close box") << false << false << true;
        QTest::newRow("without settings, menu") << false << true << true;
        // Settings that could not be read are not written over either.
        QTest::newRow("with settings, close box") << true << false << true;
    }
    void openWithoutSettingsLeavesTheFileSettings() {
        QFETCH(bool, withSettings);
        QFETCH(bool, byMenu);
        QFETCH(bool, unchanged);
        const QString file = Path("settings.mvk");
        MakeBaseFile(file, 1);
        // Settings bytes that this program would not write itself.
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray head = f.read(8);
            const int32_t offset = qFromLittleEndian<int32_t>(head.constData() + 4);
            f.resize(offset);
            f.seek(offset);
            f.write(QByteArray("\x01\x02\x03\x04settings of another program", 32));
        }
        const QByteArray before = ReadFileBytes(file);
        if (withSettings) {
            Form().OpenBase(file);
            // The foreign block reads as damaged settings: told, defaults used.
            QCOMPARE(m_prompts.Texts.size(), 1);
        } else {
            m_prompts.Files = {file};
            Form().OpenBaseMenu1Click();
            QVERIFY(m_prompts.Texts.isEmpty());
        }
        TFilmClass* base = ActiveBase;
        QVERIFY(base);
        // The base is marked modified so the menu asks. Yes goes to the close question and No to
        // the save question, so it closes without writing.
        if (byMenu) {
            base->SetModified(true);
            m_prompts.Answers = {TModalResult::Yes, TModalResult::No};
            Form().CloseBaseMenuClick();
        } else {
            Form().CloseBaseWindow(base);
        }
        QVERIFY(Form().OpenBases().empty());
        // In every row the bytes must match, so neither the defaults nor settings that failed to
        // read get written back.
        QCOMPARE(ReadFileBytes(file) == before, unchanged);
    }

    void enableTable_data() {
        QTest::addColumn<bool>("hasBase");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("open");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<bool>("receives");
        QTest::addColumn<QStringList>("on");

        // The commands on whenever a base is active, whatever its state.
        const QStringList always = {
            "CreateFilmButton",    "EditFilmButton",      "DeleteFilmButton",
            "CopyFilmButton",      "FindButton1",         "FindButton2",
            "ExportButton",        "ImportButton",        "SetupButton",
            "ManageFriendButton",  "SaveAsBaseMenuItem",  "SaveIniMenuItem",
            "CloseBaseMenu",       "CreateMenuItem",      "EditFilmMenuItem",
            "DeleteMenuItem",      "CopyFilmMenuItem",    "BaseFindTextMenuItem",
            "BaseFindMenuItem",    "StatisticMenu",       "LinksMenuItem",
            "FragmentMenuItem",    "DiskNumbersMenuItem", "ExportMenuItem",
            "ImportMenuItem",      "ExpertMenu",          "ShowDeletedMenuItem",
            "RestoreFilmMenuItem", "ReindexBaseMenuItem", "SetupMenuItem",
            "ShowViewedMenuItem",  "ShowNewMenuItem",     "ContentsMenuItem",
            "SendFilmsMenuItem",   "DetailsMenuItem",     "RecycledMenuItem",
            "OpenTrashMenuItem",   "DiskSwapMenuItem"};
        const QStringList save = {"SaveBaseButton", "SaveMenuItem"};
        const QStringList compare = {"CompareButton", "CompareMenuItem"};
        // The rows show the rules. Save needs a modified base. Compare needs exactly two open
        // bases; three have none. DiskSwapButton gives way to DisableSwapButton when a partner is
        // set. SendFilmButton and CopyFilmsMenuItem come only with sending.
        QTest::newRow("no base") << false << false << 0 << false << false << QStringList{};
        QTest::newRow("one base") << true << false << 1 << false << false
                                  << always + QStringList{"DiskSwapButton"};
        QTest::newRow("modified") << true << true << 1 << false << false
                                  << always + save + QStringList{"DiskSwapButton"};
        QTest::newRow("two open") << true << false << 2 << false << false
                                  << always + compare + QStringList{"DiskSwapButton"};
        QTest::newRow("three open")
            << true << false << 3 << false << false << always + QStringList{"DiskSwapButton"};
        QTest::newRow("sends to a partner")
            << true << false << 2 << true << false
            << always + compare +
                   QStringList{"DisableSwapButton", "SendFilmButton", "CopyFilmsMenuItem"};
        QTest::newRow("receives from a partner")
            << true << false << 2 << false << true
            << always + compare + QStringList{"DisableSwapButton"};
    }
    // The table has one state per command name, and each state must be on exactly when its name is
    // in on.
    void enableTable() {
        QFETCH(bool, hasBase);
        QFETCH(bool, modified);
        QFETCH(int, open);
        QFETCH(bool, sends);
        QFETCH(bool, receives);
        QFETCH(QStringList, on);
        const auto states = BaseCommandStates({hasBase, modified, open, sends, receives});
        QCOMPARE(qsizetype(states.size()), BaseCommandNames().size());
        for (const auto& [name, enabled] : states)
            QVERIFY2(enabled == on.contains(name), qPrintable(name));
    }

    // The window applies the table to the commands it has; the ones of
    // later steps stay disabled whatever the table says.
    void windowFollowsTheActiveBase() {
        MakeBaseFile(Path("one.mvk"));
        MakeBaseFile(Path("two.mvk"));
        TFilmClass* one = Form().OpenBase(Path("one.mvk"));
        Form().OpenBase(Path("two.mvk"));
        AddFilm(one);
        // The other base's change does not move the save button.
        QVERIFY(!Enabled("SaveBaseButton"));
        Form().ShowBase(one);
        QCOMPARE(ActiveBase, one);
        for (const char* name :
             {"SaveBaseButton", "SaveMenuItem", "SaveAsBaseMenuItem", "CloseBaseMenu"})
            QVERIFY2(Enabled(name), name);
        for (const char* name : {"CompareButton", "DiskSwapButton"})
            QVERIFY2(Enabled(name), name);
        QVERIFY(!Enabled("SendFilmButton"));
        QCOMPARE(Form().windowTitle(), QStringLiteral("Kinolent - ") + Path("one.mvk"));
        // No answers the close's save question for the modified base.
        m_prompts.Answers = {TModalResult::No};
        Form().close();
    }

    // Command-line bases first, then the remembered ones in index order; a
    // base that does not open is reported and forgotten, the others open.
    void startUpReopens_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("count");          // "" leaves "Count" out
        QTest::addColumn<QStringList>("remembered"); // Base0, Base1, ...; "" none
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QStringList>("left"); // values afterwards

        QTest::newRow("arguments, then the list")
            << QStringList{"p1", "p2"} << "2" << QStringList{"r0", "r1", "r2"} << false
            << QStringList{"p1", "p2", "r0", "r1", "r2"} << 0 << QStringList{"r0", "r1", "r2"};
        QTest::newRow("ctrl held opens nothing")
            << QStringList{"p1"} << "1" << QStringList{"r0", "r1"} << true << QStringList{} << 0
            << QStringList{"r0", "r1"};
        QTest::newRow("no count reads Base0 only")
            << QStringList{} << "" << QStringList{"r0", "r1"} << false << QStringList{"r0"} << 0
            << QStringList{"r0", "r1"};
        QTest::newRow("values above the count are not read")
            << QStringList{} << "0" << QStringList{"r0", "r1"} << false << QStringList{"r0"} << 0
            << QStringList{"r0", "r1"};
        QTest::newRow("a gap is skipped")
            << QStringList{} << "2" << QStringList{"r0", "", "r2"} << false
            << QStringList{"r0", "r2"} << 0 << QStringList{"r0", "", "r2"};
        QTest::newRow("a missing base is dropped, the others open")
            << QStringList{"gone-arg"} << "2" << QStringList{"r0", "gone", "r2"} << false
            << QStringList{"r0", "r2"} << 2 << QStringList{"r0", "", "r2"};
        QTest::newRow("a damaged count opens what is there")
            << QStringList{} << "2000000000" << QStringList{"r0"} << false << QStringList{"r0"} << 0
            << QStringList{"r0"};
    }
    void startUpReopens() {
        QFETCH(QStringList, args);
        QFETCH(QString, count);
        QFETCH(QStringList, remembered);
        QFETCH(bool, ctrl);
        QFETCH(QStringList, opened);
        QFETCH(int, errors);
        QFETCH(QStringList, left);

        // An empty name stays empty, so a gap in remembered writes no value.
        auto file = [this](const QString& name) {
            return name.isEmpty() ? name : Path(name + ".mvk");
        };
        for (const char* name : {"p1", "p2", "r0", "r1", "r2"})
            MakeBaseFile(file(QString::fromLatin1(name)));
        {
            auto registry = OpenUserRegistry();
            if (!count.isEmpty())
                registry->setValue("Vasko/AutoOpen/Count", count.toInt());
            for (int i = 0; i < remembered.size(); ++i)
                if (!remembered[i].isEmpty())
                    registry->setValue(QStringLiteral("Vasko/AutoOpen/Base%1").arg(i),
                                       file(remembered[i]));
        }
        QStringList argFiles;
        for (const QString& a : args)
            argFiles << file(a);
        Form().SetStartFiles(argFiles);
        // Stands in for the keyboard state; Ctrl held at start-up opens no base and keeps the
        // list.
        Form().CtrlHeld = [ctrl] { return ctrl; };

        // Activation only starts the one-second timer and shows "Инициализация". Calling the
        // timer's slot directly does the opening without waiting.
        Form().FormActivate();
        QVERIFY(Form().OpenBasesTimer()->isActive());
        QCOMPARE(Form().OpenBasesTimer()->interval(), 1000);
        QCOMPARE(Form().StatusPanel1(), QStringLiteral("Инициализация"));
        Form().OpenBasesTimerTimer();
        QVERIFY(!Form().OpenBasesTimer()->isActive());
        // Later activations do not start it again.
        Form().FormActivate();
        QVERIFY(!Form().OpenBasesTimer()->isActive());

        QStringList openedFiles;
        for (TFilmClass* base : Form().OpenBases())
            openedFiles << base->FileName;
        QStringList expected;
        for (const QString& o : opened)
            expected << file(o);
        QCOMPARE(openedFiles, expected);
        if (!opened.isEmpty())
            QCOMPARE(ActiveBase, Form().OpenBases().back());
        QCOMPARE(int(m_prompts.Texts.size()), errors);
        if (count.isEmpty())
            QCOMPARE(OpenUserRegistry()->value("Vasko/AutoOpen/Count").toInt(), 0);
        for (int i = 0; i < left.size(); ++i)
            QCOMPARE(AutoOpenValue(QStringLiteral("Base%1").arg(i)), file(left[i]));
        // Destroyed here, so its shut-down runs before the settings are checked again.
        m_form.reset();
    }

    // A base named at every start that was also open at the last close
    // opens once, however it is spelled; the close remembers it once, also
    // when "Открыть" opened a second copy of it.
    void startOpensEachFileOnce_data() {
        QTest::addColumn<QString>("argument");
        QTest::newRow("the same name") << "b3.mvk";
        QTest::newRow("through its folder's parent") << "sub/../b3.mvk";
        QTest::newRow("through a link") << "link.mvk";
    }
    void startOpensEachFileOnce() {
        QFETCH(QString, argument);
        const QString file = Path("b3.mvk");
        const QString other = Path("other.mvk");
        MakeBaseFile(file);
        MakeBaseFile(other);
        // sub must exist, otherwise "sub/../b3.mvk" would not resolve.
        QVERIFY(QDir(m_dir->path()).mkdir("sub"));
        QVERIFY(QFile::link(file, Path("link.mvk")));
        // The files of the open bases, and those the close remembered.
        auto openFiles = [this] {
            QStringList files;
            for (TFilmClass* base : Form().OpenBases())
                files << QFileInfo(base->FileName).canonicalFilePath();
            return files;
        };
        auto remembered = [] {
            QStringList files;
            for (const TReopenEntry& entry : ReadAutoOpenList(*OpenUserRegistry()))
                files << QFileInfo(entry.FileName).canonicalFilePath();
            return files;
        };
        // The previous form is destroyed first, and its close writes the reopen list that the new
        // start reads.
        auto start = [this](const QStringList& args) {
            m_form.reset();
            m_form = NewScriptedForm(m_prompts);
            Form().SetStartFiles(args);
            Form().FormActivate();
            Form().OpenBasesTimerTimer();
        };

        // Started with the file named once, it opens once and is remembered once.
        start({Path(argument)});
        QCOMPARE(openFiles(), QStringList{file});
        QVERIFY(Form().close());
        QCOMPARE(remembered(), QStringList{file});

        // Named again, and remembered: activated, not opened again.
        start({Path(argument), other});
        QCOMPARE(openFiles(), (QStringList{file, other}));
        QVERIFY(Form().close());
        QCOMPARE(remembered(), (QStringList{file, other}));

        // Only the file is named this time; the remembered other still opens after it and ends up
        // active.
        start({Path(argument)});
        QCOMPARE(openFiles(), (QStringList{file, other}));
        QCOMPARE(ActiveBase, Form().OpenBases().back());
        // "Открыть" of an open file still opens a second copy; the close
        // remembers the file once.
        m_prompts.Files = {file};
        Form().OpenBaseMenuClick();
        QCOMPARE(openFiles(), (QStringList{file, other, file}));
        QVERIFY(Form().close());
        QCOMPARE(remembered(), (QStringList{file, other}));
        // Two entries, Base0 and Base1, give a Count of 1, the highest index.
        QCOMPARE(OpenUserRegistry()->value("Vasko/AutoOpen/Count").toInt(), 1);
    }

    // a is modified, the new base is unnamed and c is untouched, so only a's question is asked.
    // Yes saves a with its film, so the header reads 0.
    void shutDownWritesTheReopenListAndClosesEveryBase() {
        MakeBaseFile(Path("a.mvk"));
        MakeBaseFile(Path("c.mvk"));
        {
            // Left by an earlier close: must not come back for the unnamed base.
            auto registry = OpenUserRegistry();
            registry->setValue("Vasko/AutoOpen/Base1", Path("old.mvk"));
        }
        TFilmClass* a = Form().OpenBase(Path("a.mvk"));
        Form().CreateBaseMenuItemClick();
        Form().OpenBase(Path("c.mvk"));
        AddFilm(a);
        m_prompts.Answers = {TModalResult::Yes};
        QVERIFY(Form().close());
        QVERIFY(Form().OpenBases().empty());
        QCOMPARE(m_prompts.Texts, QStringList{QStringLiteral("Изменения в базе ") + Path("a.mvk") +
                                              QStringLiteral(" не записаны! Записать базу?")});
        QCOMPARE(HeaderCount(Path("a.mvk")), 0);
        auto registry = OpenUserRegistry();
        // The unnamed base keeps index 1 without a value. Count 2 is the highest index, and the
        // stale Base1 written above is removed.
        QCOMPARE(registry->value("Vasko/AutoOpen/Count").toInt(), 2);
        QCOMPARE(AutoOpenValue("Base0"), Path("a.mvk"));
        QVERIFY(!registry->contains("Vasko/AutoOpen/Base1"));
        QCOMPARE(AutoOpenValue("Base2"), Path("c.mvk"));
        // The placement of the window is kept.
        QVERIFY(registry->contains(PlacementGroup() + "/Geometry"));
    }

    // With no base open, Count is written as -1, one below the first index.
    void shutDownWithNoBaseWritesMinusOne() {
        QVERIFY(Form().close());
        QCOMPARE(OpenUserRegistry()->value("Vasko/AutoOpen/Count").toInt(), -1);
    }

    // The form that init built wrote the defaults: 1 for checking, 7 days, and a last update
    // within 1/24 of a day of now.
    void updateValuesAreWrittenOnceWithTheirDefaults() {
        auto registry = OpenUserRegistry();
        QCOMPARE(registry->value("Vasko/Kinolent/Updates/CheckUpdates").toInt(), 1);
        QCOMPARE(registry->value("Vasko/Kinolent/Updates/UpdateDays").toInt(), 7);
        const double written = ReadLastUpdate(*registry);
        QVERIFY(qAbs(written - Clock::Now()) < 1.0 / 24);
        registry->setValue("Vasko/Kinolent/Updates/CheckUpdates", 0);
        registry->setValue("Vasko/Kinolent/Updates/UpdateDays", 30);
        registry->sync();
        registry.reset();
        // A second form must find the changed values and leave them, and the last update too.
        TScriptPrompts prompts;
        TForm1 second(&prompts);
        registry = OpenUserRegistry();
        QCOMPARE(registry->value("Vasko/Kinolent/Updates/CheckUpdates").toInt(), 0);
        QCOMPARE(registry->value("Vasko/Kinolent/Updates/UpdateDays").toInt(), 30);
        QCOMPARE(ReadLastUpdate(*registry), written);
        Form1 = m_form.get();
    }

    void layoutPicture_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("picture");
        // Only US English picks layout picture 0; the other locales, C included, pick 1.
        QTest::newRow("US English") << "en_US" << 0;
        QTest::newRow("British English") << "en_GB" << 1;
        QTest::newRow("Russian") << "ru_RU" << 1;
        QTest::newRow("C") << "C" << 1;
    }
    void layoutPicture() {
        QFETCH(QString, locale);
        QFETCH(int, picture);
        QCOMPARE(LayoutPictureIndex(QLocale(locale)), picture);
    }

    void hotKeyWords_data() {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("keys");
        // The rows pair each word's high byte with modifiers and its low byte with a key. 0x40
        // goes with Ctrl, 0x80 with Alt, 0x20 with Shift and 0xC0 with Ctrl+Alt. A low byte with
        // no key gives an empty sequence.
        QTest::newRow("Ctrl+O") << 0x404F << "Ctrl+O";
        QTest::newRow("Ctrl+Alt+F") << 0xC046 << "Ctrl+Alt+F";
        QTest::newRow("Del") << 0x002E << "Del";
        QTest::newRow("Ins") << 0x002D << "Ins";
        QTest::newRow("Ctrl+F6") << 0x4075 << "Ctrl+F6";
        QTest::newRow("Alt+V") << 0x8056 << "Alt+V";
        QTest::newRow("Shift+Space") << 0x2020 << "Shift+Space";
        QTest::newRow("keypad 5") << 0x0065 << "Num+5";
        QTest::newRow("none") << 0 << "";
        QTest::newRow("a code without a key") << 0x40FF << "";
    }
    void hotKeyWords() {
        QFETCH(int, word);
        QFETCH(QString, keys);
        QCOMPARE(HotKeyToKeySequence(uint16_t(word)).toString(QKeySequence::PortableText), keys);
    }

    // Reading a base's settings puts its hot keys on the menu, and the first
    // base opened places the main window.
    void openingABaseAppliesItsSettingsToTheWindow() {
        const QString file = Path("keys.mvk");
        Form().CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        base->HotKeys[hkMenuOpenBase] = 0x404B; // Ctrl+K
        base->HotKeys[hkFilmFormDel] = 0x002E;
        base->HotKeys[hkFilmSendCopy] = 0xC050; // Ctrl+Alt+P
        base->View = 1;
        base->New = 0;
        // Saved with the base; the geometry set before the reopen must be replaced by this one.
        Form().setGeometry(20, 30, 610, 340);
        m_prompts.Files = {file};
        Form().SpeedButton2Click();
        Form().CloseBaseMenuClick();
        QVERIFY(Form().OpenBases().empty());

        Form().setGeometry(50, 60, 500, 300);
        TFilmClass* opened = Form().OpenBase(file);
        QVERIFY(opened);
        QCOMPARE(Form().Command("OpenBaseMenu")->shortcut(), QKeySequence("Ctrl+K"));
        QCOMPARE(Form().Command("DeleteMenuItem")->shortcut(), QKeySequence(Qt::Key_Delete));
        QCOMPARE(Form().Command("CopyFilmsMenuItem")->shortcut(), QKeySequence("Ctrl+Alt+P"));
        QCOMPARE(Form().geometry(), QRect(20, 30, 610, 340));
        QVERIFY(Form().Command("ShowViewedMenuItem")->isChecked());
        QVERIFY(!Form().Command("ShowNewMenuItem")->isChecked());

        // A second base, even one with a placement of its own, leaves the
        // window where it is.
        Form().setGeometry(50, 60, 500, 300);
        Form().OpenBase(file);
        QCOMPARE(Form().geometry(), QRect(50, 60, 500, 300));
    }

    // Sorting by title descending, with the second film "Асса" focused.
    void reopenedBaseKeepsItsSortAndFocusedFilm() {
        const QString file = Path("sorted.mvk");
        Form().CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        for (const char* title : {"Бег", "Асса", "Вий", "Гараж"}) {
            AddFilm(base);
            base->Films.back()->TranslatedTitles.Add(QString::fromUtf8(title));
        }
        base->FilterComboChange();
        TFilmTree& tree = *base->Tree;
        tree.Model().SetSortColumn(ckTitle, Qt::DescendingOrder);
        tree.FocusRow(tree.Model().RowOf(base->Films[1].get()), true);
        m_prompts.Files = {file};
        Form().SpeedButton2Click();
        Form().CloseBaseMenuClick();

        // The base is read before its window exists; the window still takes
        // the sort and the focused film the file keeps.
        TFilmClass* opened = Form().OpenBase(file);
        QVERIFY(opened);
        TFilmTree& back = *opened->Tree;
        QCOMPARE(back.Model().SortColumn(), int(ckTitle));
        QCOMPARE(back.Model().SortDirection(), Qt::DescendingOrder);
        QVERIFY(back.FocusedFilm());
        QCOMPARE(back.FocusedFilm()->TranslatedTitles.Get(0), QStringLiteral("Асса"));
        // Descending by title, the first row is "Гараж", the last of the four alphabetically.
        QCOMPARE(back.FilmAt(0)->TranslatedTitles.Get(0), QStringLiteral("Гараж"));
    }

    // With a tray, minimizing hides the window and shows the icon, and a double click reverses
    // both.
    void minimizingGoesToTheTrayWhereThereIsOne() {
        Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
        Form().TrayAvailable = true;
        Form().AppMinimize();
        QTRY_VERIFY(Form().isHidden());
        QVERIFY(Form().RxTrayIcon1()->isVisible());
        Form().RxTrayIcon1DblClick();
        QVERIFY(Form().isVisible());
        QVERIFY(!Form().RxTrayIcon1()->isVisible());
        // Without a tray minimizing only minimizes.
        Form().TrayAvailable = false;
        // Without a tray the window stays visible, as isVisible still holds for a minimized
        // window.
        Form().AppMinimize();
        QTest::qWait(10);
        QVERIFY(Form().isVisible());
        QVERIFY(!Form().RxTrayIcon1()->isVisible());
    }

    void hostShowsStatusAndProgress() {
        Form().show();
        Form().SetStatusText(1, QStringLiteral("Чтение базы"));
        Form().SetStatusText(2, QStringLiteral("3/1/0 = 0:00:00"));
        QCOMPARE(Form().StatusPanel1(), QStringLiteral("Чтение базы"));
        QCOMPARE(Form().StatusPanel2(), QStringLiteral("3/1/0 = 0:00:00"));
        QCOMPARE(Form().findChild<QLabel*>("StatusPanel1")->text(), QStringLiteral("Чтение базы"));
        Form().SetProgressMax(10);
        Form().SetProgressPosition(4);
        Form().SetProgressVisible(true);
        QVERIFY(Form().PBar()->isVisible());
        QCOMPARE(Form().PBar()->value(), 4);
        // 143 and 175 are the bar's place and width when it is shown alone.
        QCOMPARE(Form().PBar()->geometry().left(), 143);
        QCOMPARE(Form().PBar()->width(), 175);
        Form().SetBusy(true);
        QVERIFY(Form().Animated()->isVisible());
        QVERIFY(Form().Animated()->Active());
        Form().SetBusy(false);
        QVERIFY(!Form().Animated()->isVisible());
    }

    // Every default hot key of a new base is on its menu item while the base
    // is active, and the keys reach the commands.
    void defaultHotKeysReachTheMenu_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("keys");
        QTest::newRow("FilmFormDel") << "DeleteMenuItem"
                                     << "Del";
        QTest::newRow("FilmFormAdd") << "CreateMenuItem"
                                     << "Ins";
        QTest::newRow("MenuOpenBase") << "OpenBaseMenu"
                                      << "Ctrl+O";
        QTest::newRow("MenuSaveBase") << "SaveMenuItem"
                                      << "Ctrl+S";
        QTest::newRow("MenuCloseBase") << "CloseBaseMenu"
                                       << "Ctrl+E";
        QTest::newRow("MenuCalc") << "TimeCalcMenuItem"
                                  << "Ctrl+F6";
        QTest::newRow("MenuFindBase") << "BaseFindMenuItem"
                                      << "Ctrl+Alt+F";
        QTest::newRow("MenuFindTextBase") << "BaseFindTextMenuItem"
                                          << "Ctrl+F";
        QTest::newRow("MenuShowNew") << "ShowNewMenuItem"
                                     << "Ctrl+Alt+N";
        QTest::newRow("MenuShowViewed") << "ShowViewedMenuItem"
                                        << "Ctrl+Alt+V";
        QTest::newRow("MenuWindow1") << "ContentsMenuItem"
                                     << "Ctrl+F1";
        QTest::newRow("FilmSendBegin") << "DiskSwapMenuItem"
                                       << "";
        QTest::newRow("FilmSendCopy") << "CopyFilmsMenuItem"
                                      << "";
    }
    // Zeroing the second base's keys clears the menu while it is active, and showing the first
    // brings its keys back.
    void defaultHotKeysReachTheMenu() {
        QFETCH(QString, item);
        QFETCH(QString, keys);
        Form().CreateBaseMenuItemClick();
        QCOMPARE(Form().Command(item)->shortcut().toString(QKeySequence::PortableText), keys);
        // Another base with other keys takes the menu while it is active.
        TFilmClass* first = ActiveBase;
        Form().CreateBaseMenuItemClick();
        TFilmClass* second = ActiveBase;
        second->HotKeys.fill(0);
        Form().ShowBase(second);
        QCOMPARE(Form().Command(item)->shortcut(), QKeySequence());
        Form().ShowBase(first);
        QCOMPARE(Form().Command(item)->shortcut().toString(QKeySequence::PortableText), keys);
        Form().close();
    }

    // The keys go to the focused tree. Ctrl+S saves the new base through a save dialog, Ctrl+O
    // opens a dialog that is cancelled, and Ctrl+E closes the base. The two dialogs make two
    // dialog folders.
    void hotKeysWorkFromTheKeyboard() {
        // Before any base the menu carries the keys a new base gets.
        QCOMPARE(Form().Command("OpenBaseMenu")->shortcut(), QKeySequence("Ctrl+O"));
        Form().show();
        QVERIFY(QTest::qWaitForWindowActive(&Form()));
        Form().CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        AddFilm(base);
        QWidget* tree = Form().BaseWindow(base)->Tree();
        QTRY_VERIFY(tree->hasFocus());
        m_prompts.Files = {Path("keys.mvk")}; // the save dialog of a new base
        QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!base->GetModified());
        QCOMPARE(HeaderCount(Path("keys.mvk")), 0);
        m_prompts.Files = {QString()}; // the open dialog, cancelled
        QTest::keyClick(tree, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m_prompts.DialogFolders.size(), 2);
        QTest::keyClick(tree, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(Form().OpenBases().empty());
    }

    // Panel 2 shows the counts of the active base, also of an empty one;
    // the start leaves "Инициализация" also when no base opens.
    void statusFollowsTheActiveBase() {
        Form().FormActivate();
        QCOMPARE(Form().StatusPanel1(), QStringLiteral("Инициализация"));
        Form().OpenBasesTimerTimer();
        QCOMPARE(Form().StatusPanel1(), QString());

        const QString file = Path("three.mvk");
        Form().CreateBaseMenuItemClick();
        for (int i = 0; i < 3; ++i) {
            AddFilm(ActiveBase);
            ActiveBase->Films.back()->TranslatedTitles.Add(QString::number(i));
        }
        m_prompts.Files = {file};
        Form().SpeedButton2Click();
        Form().CloseBaseMenuClick();
        TFilmClass* full = Form().OpenBase(file);
        QVERIFY(full);
        // The reopened three-film base shows "3/3/1 = " followed by its time.
        QVERIFY2(Form().StatusPanel2().startsWith("3/3/1 = "), qPrintable(Form().StatusPanel2()));
        Form().CreateBaseMenuItemClick();
        // A new empty base shows zeros and zero time.
        QCOMPARE(Form().StatusPanel2(), QStringLiteral("0/0/0 = ") + SecondsToTimeStr(0));
        Form().ShowBase(full);
        QVERIFY2(Form().StatusPanel2().startsWith("3/3/"), qPrintable(Form().StatusPanel2()));
        Form().close();
        QCOMPARE(Form().StatusPanel2(), QString());
    }

    // A base saved and opened again the same day (at the next start) is not
    // modified: nothing asks to save it when the program closes.
    void reopenedBaseIsNotModified_data() {
        QTest::addColumn<double>("age"); // days since the films were changed
        QTest::addColumn<bool>("saveAtClose");
        QTest::newRow("new films") << 0.0 << false;
        QTest::newRow("new marks lapsed") << 30.0 << false;
        QTest::newRow("new marks lapsed, saved at the close") << 30.0 << true;
    }
    void reopenedBaseIsNotModified() {
        QFETCH(double, age);
        QFETCH(bool, saveAtClose);
        const QString file = Path("again.mvk");
        Form().CreateBaseMenuItemClick();
        for (int i = 0; i < 3; ++i) {
            AddFilm(ActiveBase);
            ActiveBase->Films.back()->TranslatedTitles.Add(QString::number(i));
            // The film's change time is moved age days into the past before the first save.
            ActiveBase->Films.back()->Modified -= age;
        }
        m_prompts.Files = {file};
        Form().SpeedButton2Click();
        QVERIFY(!ActiveBase->GetModified());
        for (int run = 0; run < 3; ++run) {
            Form().close(); // asks nothing: the cleanup checks
            m_form.reset();
            // Built without a scripted form wrapper. CtrlHeld is fixed to false so the remembered
            // base reopens, and the timer's slot is called directly.
            m_form = std::make_unique<TForm1>(&m_prompts);
            m_form->CtrlHeld = [] { return false; };
            Form().OpenBasesTimerTimer();
            QCOMPARE(int(Form().OpenBases().size()), 1);
            // The save question asked by the previous close is removed. In the saveAtClose row
            // that close answered it with Yes, and no other message may remain.
            m_prompts.Texts.removeAll(QStringLiteral("Изменения в базе ") + file +
                                      QStringLiteral(" не записаны! Записать базу?"));
            QVERIFY2(m_prompts.Texts.isEmpty(), qPrintable(m_prompts.Texts.join(" | ")));
            // On the first reopen the lapsed marks make the base modified. It is saved either now
            // or, through continue, by the next close's Yes.
            if (age > 0 && run == 0) {
                // The lapsed marks are a change, saved once.
                QVERIFY(ActiveBase->GetModified());
                if (saveAtClose) {
                    m_prompts.Answers = {TModalResult::Yes};
                    continue;
                }
                Form().SpeedButton2Click();
            }
            QVERIFY2(!ActiveBase->GetModified(), qPrintable(QString("run %1").arg(run)));
            QVERIFY(!Enabled("SaveBaseButton"));
        }
    }

    // A floating base window is its frame: that is the window that snaps to
    // the main window's edges, has a taskbar entry and goes to the tray with
    // the main window. Docking it back gives its tree the focus.
    void floatingBaseWindow() {
        MakeBaseFile(Path("a.mvk"), 2);
        Form().setGeometry(100, 100, 600, 400);
        Form().show();
        QVERIFY(QTest::qWaitForWindowActive(&Form()));
        TFilmClass* a = Form().OpenBase(Path("a.mvk"));
        TMyForm* wa = Form().BaseWindow(a);
        const QRect main = Form().frameGeometry();
        TDockHandler* docking = TDockHandler::Instance();
        // Floated 30 pixels right of the main window, it becomes a top-level frame of its own.
        docking->FloatWindow(wa, QPoint(main.x() + main.width() + 30, main.y() + 40));
        QWidget* frame = wa->window();
        QVERIFY(frame != &Form());
        QCOMPARE(frame->windowType(), Qt::Window);
        QVERIFY(frame->isVisible());
        // 9 pixels off the main window's right edge: it joins the edge.
        frame->move(main.x() + main.width() + 9, main.y() + 40);
        QCOMPARE(frame->frameGeometry().left(), main.x() + main.width());
        frame->move(main.x() + main.width() + 10, main.y() + 40);
        QCOMPARE(frame->frameGeometry().left(), main.x() + main.width() + 10);

        Form().TrayAvailable = true;
        Form().AppMinimize();
        QTRY_VERIFY(Form().isHidden());
        QVERIFY(frame->isHidden());
        Form().RxTrayIcon1DblClick();
        QVERIFY(frame->isVisible());

        // Back into the area: the tree takes the focus.
        Form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Form()));
        // The focus is first put on the filter box, so the dock must move it to the tree.
        wa->FilterCombo()->setFocus();
        Form().DockArea()->DockWindow(wa);
        QCOMPARE(wa->window(), &Form());
        QTRY_COMPARE(QApplication::focusWidget(), wa->Tree());
    }

    // A filter pass shows the busy animation and the progress bar side by
    // side; reading and writing show the bar alone at 143.
    void busyAnimationBesideTheProgressBar() {
        Form().show();
        Form().SetBusy(true);
        Form().SetProgressVisible(true);
        QCOMPARE(Form().Animated()->x(), 143);
        QCOMPARE(Form().PBar()->x(), 158);
        QCOMPARE(Form().PBar()->width(), 160);
        Form().SetBusy(false);
        QCOMPARE(Form().PBar()->x(), 143);
        QCOMPARE(Form().PBar()->width(), 175);
    }

    // The toolbars are image buttons 34 x 32 that follow their commands.
    void toolbarsAreImageButtons() {
        Form().show();
        const QList<TAlphaButton*> buttons = Form().findChildren<TAlphaButton*>();
        QStringList names;
        // Every command button must be 34 by 32, flat, with a glyph, and enabled exactly as its
        // command is.
        for (const TAlphaButton* button : buttons) {
            // The highlight buttons have no command of their own.
            if (button->parent()->objectName() == QStringLiteral("MarksToolBar"))
                continue;
            names << button->objectName();
            QCOMPARE(button->size(), QSize(34, 32));
            QVERIFY(button->Flat());
            QVERIFY(!button->Glyph().isNull());
            QCOMPARE(button->isEnabled(), Form().Command(button->objectName())->isEnabled());
        }
        // 16 command buttons, not counting those on the marks toolbar.
        QCOMPARE(names.size(), 16);
        QVERIFY(names.contains("OpenBaseButton") && names.contains("ManageFriendButton"));
        auto* save = Form().findChild<TAlphaButton*>("SaveBaseButton");
        QVERIFY(!save->isEnabled());
        Form().CreateBaseMenuItemClick();
        AddFilm(ActiveBase);
        QVERIFY(save->isEnabled());
        // The click saves the unnamed base through the dialog's name.
        m_prompts.Files = {Path("button.mvk")};
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(HeaderCount(Path("button.mvk")), 0);
        QVERIFY(!save->isEnabled());
        // A disabled button draws its glyph in greys.
        save->RenderBuffer();
        const QImage picture = save->Buffer();
        bool grey = true;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // A pixel counts as grey when its red, green and blue differ pairwise by less than
                // 8.
                grey =
                    grey && std::abs(c.red() - c.green()) < 8 && std::abs(c.green() - c.blue()) < 8;
            }
        QVERIFY(grey);
    }

    // Not a check: writes the picture of the window with two bases docked
    // side by side when KINO_SCREENSHOT names the file.
    void screenshot() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        const QStringList titles[2] = {
            {"Сталкер", "Солярис", "Зеркало", "Андрей Рублёв", "Иваново детство", "Летят журавли",
             "Баллада о солдате", "Белое солнце пустыни", "Кин-дза-дза!", "Москва слезам не верит",
             "Ирония судьбы", "Служебный роман"},
            {"Семнадцать мгновений весны", "Место встречи изменить нельзя",
             "Шерлок Холмс и доктор Ватсон", "Гостья из будущего", "Приключения Электроника"},
        };
        const char* names[2] = {"Фильмы дома", "Сериалы"};
        // Each base is filled, saved under its Cyrillic name and closed. Years run 1957, 1959 and
        // on, and every third film is marked with 255.
        for (int b = 0; b < 2; ++b) {
            Form().CreateBaseMenuItemClick();
            TFilmClass* base = ActiveBase;
            for (int i = 0; i < titles[b].size(); ++i) {
                AddFilm(base);
                TFilmType& film = *base->Films.back();
                film.TranslatedTitles.Add(titles[b][i]);
                film.Year = uint16_t(1957 + 2 * i);
                film.Marked = i % 3 == 0 ? 255 : 0;
            }
            m_prompts.Files = {Path(QString::fromUtf8(names[b]))};
            Form().SpeedButton2Click();
            Form().CloseBaseMenuClick();
        }
        // As at start: the window is up before the bases open.
        Form().resize(900, 480);
        Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
        Form().OpenBase(Path("Фильмы дома.mvk"));
        Form().OpenBase(Path("Сериалы.mvk"));
        QTest::qWait(50);
        QVERIFY(Form().grab().save(target));
        Form().close();
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
