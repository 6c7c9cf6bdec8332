// The file commands of the main window on files the program must not
// damage: opening a file that is no base, saving under another name without
// writing the file twice, and closing a base whose file another program
// changed.
#include "basefile_kit.h"

#include "base/BaseReader.h"
#include "base/FileLayer.h"
#include "base/FilmTexts.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "refusing_folder.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cerrno>
#include <deque>
#include <linux/magic.h>
#include <sys/vfs.h>

namespace {

// Answers from a script; an unscripted question or dialog fails the test.
class TCommandPrompts : public TWindowPrompts {
public:
    QStringList Texts;
    std::deque<TModalResult> Answers;
    std::deque<QString> Files;
    bool Unexpected = false;

    TModalResult MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons buttons) override {
        Texts << text;
        if (!Answers.empty()) {
            const TModalResult answer = Answers.front();
            Answers.pop_front();
            return answer;
        }
        Unexpected = buttons != mbOK;
        return buttons == mbOK ? TModalResult::OK : TModalResult::No;
    }
    TReadErrorChoice ReadError(const TReadErrorReport&) override {
        Unexpected = true;
        return TReadErrorChoice::Stop;
    }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override {
        return NextFile();
    }
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override {
        return NextFile();
    }

private:
    QString NextFile() {
        if (Files.empty()) {
            Unexpected = true;
            return {};
        }
        const QString f = Files.front();
        Files.pop_front();
        return f;
    }
};

} // namespace

class TestBaseFileCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    std::unique_ptr<QTemporaryDir> m_dir;
    TCommandPrompts m_prompts;
    std::unique_ptr<TForm1> m_form;

    QString Path(const QString& name) const { return m_dir->filePath(name); }
    // A command of the window's menu bar.
    QAction* Menu(const char* name) const {
        auto* action = m_form->findChild<QAction*>(QString::fromLatin1(name));
        [&] { QVERIFY2(action, name); }();
        return action;
    }

    // A stored base of Films films with descriptions.
    QString StoredBase(const QString& name, int films) {
        const QString file = Path(name);
        TFilmClass base(QString(), false, QStringLiteral("x"));
        base.FullRewrite = 1;
        for (int i = 0; i < films; ++i)
            AddFilm(base, MakeFilm(QStringLiteral("Фильм %1").arg(i), 1, 1,
                                   QStringLiteral("описание %1").arg(i)));
        [&] { QVERIFY(base.SaveBase(file)); }();
        return file;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompts = TCommandPrompts();
        m_form = std::make_unique<TForm1>(&m_prompts);
        m_form->CtrlHeld = [] { return false; };
        m_form->TrayAvailable = false;
    }
    void cleanup() {
        QVERIFY2(!m_prompts.Unexpected, qPrintable(m_prompts.Texts.join(" | ")));
        QVERIFY(m_prompts.Answers.empty());
        QVERIFY(m_prompts.Files.empty());
        m_form.reset();
        FileLayer::FailAt(0);
    }

    void openingAFileThatIsNoBase() {
        const QString file = Path(QStringLiteral("notes.mvk"));
        const QByteArray text = "notes about films to see\n";
        WriteAll(file, text);
        m_prompts.Files = {file};
        m_form->OpenBaseMenuClick();
        QCOMPARE(m_prompts.Texts, QStringList{QStringLiteral("Файл ") + file +
                                              QStringLiteral(" не является базой фильмов.")});
        QVERIFY(m_form->OpenBases().empty());
        m_form.reset();
        QCOMPARE(ReadAll(file), text);
    }

    // A base that cannot be read is told in Russian, with the file and the
    // reason, like every other file error.
    void openingAFileThatCannotBeRead_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "b.mvk" << false << ": файл или папка не найдены.";
        QTest::newRow("in a missing folder")
            << "нет/b.mvk" << false << ": файл или папка не найдены.";
        QTest::newRow("a folder") << "папка.mvk" << true << ": это папка, а не файл.";
    }
    void openingAFileThatCannotBeRead() {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        const QString file = Path(name);
        if (folder)
            QVERIFY(QDir().mkpath(file));
        m_prompts.Files = {file};
        // What an earlier call may have left behind: not the reason.
        errno = ENOSPC;
        m_form->OpenBaseMenuClick();
        QCOMPARE(m_prompts.Texts.size(), 1);
        const QString text = m_prompts.Texts.front();
        QVERIFY2(text.startsWith(QStringLiteral("Не удалось открыть файл \"") + file + '"'),
                 qPrintable(text));
        QCOMPARE(text, QStringLiteral("Не удалось открыть файл \"") + file + '"' + reason);
        // Nothing but the file's name is in English.
        QVERIFY2(!QString(text).remove(file).contains(QRegularExpression("[A-Za-z]")),
                 qPrintable(text));
        QVERIFY(m_form->OpenBases().empty());
        // The window goes on: a base opens after the failure.
        m_prompts.Files = {StoredBase(QStringLiteral("a.mvk"), 2)};
        m_form->OpenBaseMenuClick();
        QCOMPARE(int(m_form->OpenBases().size()), 1);
    }

    // A save into a folder where the system refuses the file says the
    // system's reason and loses nothing: the base stays open, modified, with
    // every film, its own file as it was, and it saves there afterwards.
    void savingWhereTheSystemRefuses() {
        const QString folder = RefusingFolder();
        if (folder.isEmpty())
            QSKIP("sysfs is not mounted on /sys: no folder that refuses creation to everyone");
        const QString file = StoredBase(QStringLiteral("films.mvk"), 3);
        const QByteArray stored = ReadAll(file);
        TFilmClass* base = m_form->OpenBase(file);
        QVERIFY(base);
        AddFilm(*base, MakeFilm(QStringLiteral("Новый")));
        base->SetModified(true);
        const QString target = folder + QStringLiteral("/kino-films.mvk");
        m_prompts.Files = {target};
        // What an earlier call may have left behind: not the reason.
        errno = ENOSPC;
        Menu("SaveAsBaseMenuItem")->trigger();
        QCOMPARE(m_prompts.Texts.size(), 1);
        // The new file grows under a temporary name beside its place.
        static const QRegularExpression told(
            QStringLiteral("^База не записана: Не удалось создать файл \"") +
            QRegularExpression::escape(folder + "/.kino-films.mvk.") +
            QStringLiteral("[A-Z0-9]{6}\\.tmp\": нет прав доступа\\.$"));
        QVERIFY2(told.match(m_prompts.Texts.front()).hasMatch(),
                 qPrintable(m_prompts.Texts.front()));
        QCOMPARE(int(m_form->OpenBases().size()), 1);
        QCOMPARE(ActiveBase, base);
        QVERIFY(base->GetModified());
        QCOMPARE(int(base->Films.size()), 4);
        QCOMPARE(base->FileName, file);
        QCOMPARE(m_form->BaseWindow(base)->windowTitle(), file);
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(ReadAll(file), stored);

        // The window goes on: the base saves into its own file.
        Menu("SaveMenuItem")->trigger();
        QCOMPARE(m_prompts.Texts.size(), 1);
        QVERIFY(!base->GetModified());
        TFilmClass reread(file, true, file);
        QCOMPARE(int(reread.Films.size()), 4);
    }

    // A new base sorts by title with the mark on the title; saved and
    // reopened, it shows the same order and the same mark, not the order of
    // a column it does not show.
    void newBaseReopensInTheOrderItShowed() {
        m_form->CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        QVERIFY(base);
        double created = 39000;
        for (const char* title : {"Вишня", "Абрикос", "Банан"}) {
            auto film = MakeFilm(QString::fromUtf8(title));
            film->Created = created--;
            AddFilm(*base, std::move(film));
        }
        base->FilterComboChange();
        const auto shown = [this] {
            const QTreeView* view = m_form->BaseWindow(ActiveBase)->Tree();
            QStringList rows;
            for (int r = 0; r < view->model()->rowCount(); ++r)
                rows << view->model()->index(r, ckTitle).data().toString();
            QStringList marked;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (!view->model()->headerData(c, Qt::Horizontal, Qt::DecorationRole).isNull())
                    marked << view->model()->headerData(c, Qt::Horizontal).toString();
            return rows + QStringList{"|"} + marked;
        };
        const QStringList expected{"Абрикос", "Банан", "Вишня", "|", "Второе название"};
        QCOMPARE(shown(), expected);
        const QString file = Path(QStringLiteral("new.mvk"));
        m_prompts.Files = {file};
        m_form->SaveAsBaseMenuItemClick();
        QCOMPARE(base->FileName, file);
        m_form->CloseBaseMenuClick();
        QVERIFY(m_form->OpenBases().empty());
        QVERIFY(m_form->OpenBase(file));
        QCOMPARE(shown(), expected);
    }

    // A save under another name writes the new file once: no byte copy of
    // the base's file before the whole new file is written.
    void saveAsWritesTheNewFileOnce() {
        const QString file = StoredBase(QStringLiteral("films.mvk"), 3);
        TFilmClass* base = m_form->OpenBase(file);
        QVERIFY(base);
        AddFilm(*base, MakeFilm(QStringLiteral("Новый")));
        base->SetModified(true);
        TFilmClass twin(file, true, file);
        AddFilm(twin, MakeFilm(QStringLiteral("Новый")));
        FileLayer::FailAt(0);
        QVERIFY(twin.SaveBase(Path(QStringLiteral("twin.mvk"))));
        const int direct = FileLayer::Operations();

        const QString other = Path(QStringLiteral("other.mvk"));
        m_prompts.Files = {other};
        FileLayer::FailAt(0);
        m_form->SaveAsBaseMenuItemClick();
        QCOMPARE(FileLayer::Operations(), direct);
        QCOMPARE(base->FileName, other);
        QVERIFY(!base->GetModified());
        TFilmClass reread(other, true, other);
        QCOMPARE(int(reread.Films.size()), 4);
        QCOMPARE(DescriptionBytes(*reread.Films[2], other),
                 CompressBlock(QStringLiteral("описание 2").toUtf8()));
    }

    // Closing a changed base that the user lets go unsaved writes its
    // settings once, as closing an unchanged one does.
    void closingWritesTheSettingsOnce_data() {
        QTest::addColumn<bool>("changed");
        QTest::newRow("unchanged") << false;
        QTest::newRow("changed, not saved") << true;
    }
    void closingWritesTheSettingsOnce() {
        QFETCH(bool, changed);
        const QString file = StoredBase(QStringLiteral("films.mvk"), 2);
        TFilmClass* base = m_form->OpenBase(file);
        QVERIFY(base);
        base->NewDays = 42;
        if (changed) {
            AddFilm(*base, MakeFilm(QStringLiteral("Мой")));
            base->SetModified(true);
            m_prompts.Answers = {TModalResult::Yes, TModalResult::No};
        }
        // One settings write, measured on a base of its own.
        const QString probeFile = StoredBase(QStringLiteral("probe.mvk"), 2);
        TFilmClass probe(probeFile, true, probeFile);
        FileLayer::FailAt(0);
        QVERIFY(probe.SaveSettingsOnly());
        const int once = FileLayer::Operations();
        probe.KeepFileSettings = true;

        FileLayer::FailAt(0);
        m_form->CloseBaseMenuClick();
        QCOMPARE(FileLayer::Operations(), once);
        QVERIFY(m_form->OpenBases().empty());
        QVERIFY(!m_prompts.Unexpected);
        TFilmClass reread(file, true, file);
        QCOMPARE(reread.NewDays, 42);
        QCOMPARE(int(reread.Films.size()), 2);
    }

    // Closing a changed base whose file another program wrote since: the
    // user is told and saves it under another name; the file stays as the
    // other program left it.
    void closingABaseWhoseFileChanged() {
        const QString file = StoredBase(QStringLiteral("films.mvk"), 2);
        TFilmClass* base = m_form->OpenBase(file);
        QVERIFY(base);
        AddFilm(*base, MakeFilm(QStringLiteral("Мой")));
        base->SetModified(true);
        {
            TFilmClass other(file, true, file);
            AddFilm(other, MakeFilm(QStringLiteral("Чужой")));
            QVERIFY(other.SaveBase(file));
        }
        const QByteArray written = ReadAll(file);
        const QString rescued = Path(QStringLiteral("rescued.mvk"));
        m_prompts.Answers = {TModalResult::Yes};
        m_prompts.Files = {rescued};
        QVERIFY(m_form->CloseBaseWindow(base));
        QCOMPARE(m_prompts.Texts,
                 (QStringList{QStringLiteral("Изменения в базе ") + file +
                                  QStringLiteral(" не записаны! Записать базу?"),
                              QStringLiteral("Файл базы ") + file +
                                  QStringLiteral(" изменён другой программой. Сохраните базу "
                                                 "под другим именем.")}));
        QVERIFY(m_form->OpenBases().empty());
        QCOMPARE(ReadAll(file), written);
        TFilmClass reread(rescued, true, rescued);
        QCOMPARE(int(reread.Films.size()), 3);
        QCOMPARE(reread.Films[2]->TranslatedTitles.Get(0), QStringLiteral("Мой"));
    }

    // Closing a changed base whose file may not be written: read-only, or a
    // save refused by the system for want of rights (made by the file layer,
    // since the tests run as root). The user is offered another name; a
    // cancelled save dialog keeps the base open with its changes, also when
    // the whole program closes.
    void closingABaseThatCannotBeWritten_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("rescue");
        QTest::addColumn<bool>("wholeProgram");
        QTest::newRow("read-only, cancelled") << true << false << false;
        QTest::newRow("read-only, another name") << true << true << false;
        QTest::newRow("read-only, program closing, cancelled") << true << false << true;
        QTest::newRow("no rights, cancelled") << false << false << false;
        QTest::newRow("no rights, another name") << false << true << false;
        QTest::newRow("no rights, program closing, cancelled") << false << false << true;
    }
    void closingABaseThatCannotBeWritten() {
        QFETCH(bool, readOnly);
        QFETCH(bool, rescue);
        QFETCH(bool, wholeProgram);
        const QString file = StoredBase(QStringLiteral("films.mvk"), 2);
        TFilmClass* base = m_form->OpenBase(file);
        QVERIFY(base);
        AddFilm(*base, MakeFilm(QStringLiteral("Мой")));
        base->SetModified(true);
        if (readOnly)
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                                    QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
        else
            FileLayer::FailAt(1, EACCES);
        const QByteArray before = ReadAll(file);
        const QString rescued = Path(QStringLiteral("rescued.mvk"));
        m_prompts.Answers = {TModalResult::Yes};
        m_prompts.Files = {rescue ? rescued : QString()};

        const bool closed = wholeProgram ? m_form->close() : m_form->CloseBaseWindow(base);
        FileLayer::FailAt(0);

        QCOMPARE(m_prompts.Texts.size(), 2);
        QCOMPARE(m_prompts.Texts[0], QStringLiteral("Изменения в базе ") + file +
                                         QStringLiteral(" не записаны! Записать базу?"));
        if (readOnly) {
            QCOMPARE(m_prompts.Texts[1], QStringLiteral("Файл базы ") + file +
                                             QStringLiteral(" доступен только для чтения. "
                                                            "Сохраните базу под другим именем."));
        } else {
            QVERIFY2(m_prompts.Texts[1].startsWith(QStringLiteral("База не записана: ")) &&
                         m_prompts.Texts[1].contains(QStringLiteral("нет прав доступа")) &&
                         m_prompts.Texts[1].endsWith(
                             QStringLiteral("\nСохраните базу под другим именем.")),
                     qPrintable(m_prompts.Texts[1]));
        }
        QCOMPARE(ReadAll(file), before);
        QCOMPARE(closed, rescue);
        if (rescue) {
            QVERIFY(m_form->OpenBases().empty());
            TFilmClass reread(rescued, true, rescued);
            QCOMPARE(int(reread.Films.size()), 3);
            QCOMPARE(reread.Films[2]->TranslatedTitles.Get(0), QStringLiteral("Мой"));
            return;
        }
        // Still open, with its change, and shown.
        QCOMPARE(int(m_form->OpenBases().size()), 1);
        QCOMPARE(ActiveBase, base);
        QVERIFY(base->GetModified());
        QCOMPARE(int(base->Films.size()), 3);
        QVERIFY(m_form->BaseWindow(base));
        QVERIFY(!QFileInfo::exists(rescued));
        // The next close may drop the change on No.
        m_prompts.Texts.clear();
        m_prompts.Answers = {TModalResult::No};
        QVERIFY(m_form->CloseBaseWindow(base));
        QVERIFY(m_form->OpenBases().empty());
        // A read-only file is not touched, not even by the settings block.
        if (readOnly)
            QCOMPARE(ReadAll(file), before);
    }
};

QTEST_MAIN(TestBaseFileCommands)
#include "tst_basefile_commands.moc"
