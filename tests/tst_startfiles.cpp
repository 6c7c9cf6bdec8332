// Bases named on the command line by a relative name: opened from the folder
// the program was started in, remembered at the close by their full name, and
// reopened by a later start from another folder.
#include "base/FilmClass.h"
#include "base/PlatformUtils.h"
#include "script_prompts.h"
#include "ui/AppSetup.h"
#include "ui/Registry.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestStartFiles : public TScriptedWindowTest {
    Q_OBJECT

    QTemporaryDir m_startDir;
    QTemporaryDir m_otherDir;

    // A start of the program in Folder with Arguments after the program name:
    // the main window, its command-line files, the one-shot open.
    void Start(const QString& folder, const QStringList& arguments) {
        const QString before = QDir::currentPath();
        auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        QVERIFY(QDir::setCurrent(folder));
        m_form = NewScriptedForm(m_prompts);
        Form().SetStartFiles(CommandLineFiles(arguments, QDir::currentPath()));
        Form().FormActivate();
        Form().OpenBasesTimerTimer();
    }
    QStringList OpenFiles() {
        QStringList files;
        for (TFilmClass* base : Form().OpenBases())
            files << base->FileName;
        return files;
    }
    static QString Remembered(int index) {
        return OpenUserRegistry()
            ->value(QStringLiteral("Vasko/AutoOpen/Base%1").arg(index))
            .toString();
    }

private slots:
    void initTestCase() {
        QVERIFY(UseOwnHome());
        QVERIFY(m_startDir.isValid());
        QVERIFY(m_otherDir.isValid());
        TFilmClass base(QString(), false, QStringLiteral("x"));
        base.FullRewrite = 1;
        QVERIFY(base.SaveBase(m_startDir.filePath("b300.mvk")));
        QVERIFY(QDir(m_startDir.path()).mkdir("sub"));
    }
    void init() { QFile::remove(OpenUserRegistry()->fileName()); }
    void cleanup() {
        if (m_form)
            DropForm();
    }

    // Each spelling of the base in its folder opens it, and the close
    // remembers it by its full name, which a start elsewhere opens again.
    void relativeNameIsRememberedInFull_data() {
        QTest::addColumn<QString>("argument");
        QTest::newRow("the bare name") << "b300.mvk";
        QTest::newRow("through the current folder") << "./b300.mvk";
        QTest::newRow("through a subfolder and back") << "sub/../b300.mvk";
        QTest::newRow("with a doubled separator") << "sub//../b300.mvk";
    }
    void relativeNameIsRememberedInFull() {
        QFETCH(QString, argument);
        const QString file = QFileInfo(m_startDir.filePath("b300.mvk")).canonicalFilePath();
        auto isTheBase = [&](const QString& name) {
            return QFileInfo(name).isAbsolute() && QFileInfo(name).canonicalFilePath() == file;
        };

        Start(m_startDir.path(), {argument});
        QCOMPARE(OpenFiles().size(), 1);
        QVERIFY2(isTheBase(OpenFiles()[0]), qPrintable(OpenFiles()[0]));
        QVERIFY(Form().close());
        QVERIFY2(isTheBase(Remembered(0)), qPrintable(Remembered(0)));
        DropForm();

        Start(m_otherDir.path(), {});
        QVERIFY2(m_prompts.Texts.isEmpty(), qPrintable(m_prompts.Texts.join(" | ")));
        QCOMPARE(OpenFiles().size(), 1);
        QVERIFY2(isTheBase(OpenFiles()[0]), qPrintable(OpenFiles()[0]));
    }

    // A name that is not there is reported by its full name in the start
    // folder, and nothing is remembered for it.
    void missingRelativeNameIsReportedInFull() {
        Start(m_startDir.path(), {QStringLiteral("w300.mvk")});
        QVERIFY(OpenFiles().isEmpty());
        QCOMPARE(m_prompts.Texts.size(), 1);
        const QString full = QDir(QDir(m_startDir.path()).canonicalPath()).filePath("w300.mvk");
        QVERIFY2(m_prompts.Texts[0].contains(full), qPrintable(m_prompts.Texts[0]));
        QVERIFY(Form().close());
        QCOMPARE(OpenUserRegistry()->value("Vasko/AutoOpen/Count").toInt(), -1);
    }

    // Full names and empty arguments pass unchanged.
    void fullAndEmptyNamesStay() {
        const QStringList arguments{QStringLiteral("/srv/films/a.mvk"), QString(),
                                    QStringLiteral("/srv/x/../b.mvk")};
        QCOMPARE(CommandLineFiles(arguments, m_startDir.path()), arguments);
    }
};

QTEST_MAIN(TestStartFiles)
#include "tst_startfiles.moc"
