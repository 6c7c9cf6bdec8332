// The conversion window, and an older base opened from the main window's
// open command: the question, the conversion with its window, the new file.
#include "base/FilmClass.h"
#include "base/MyUtils.h"
#include "base/gui/ShowCnv.h"
#include "oldbase_kit.h"
#include "script_prompts.h"
#include "ui/Registry.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestShowCnv : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;

private slots:
    void initTestCase() {
        QVERIFY(m_settingsDir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    void captionsAndProgress() {
        TShowCnvForm form;
        QCOMPARE(form.size(), QSize(394, 112));
        QCOMPARE(form.Label1()->text(), QStringLiteral("Чтение данных : "));
        QCOMPARE(form.Label5()->text(), QStringLiteral("Общий прогресс : "));
        QCOMPARE(form.Gauge()->maximum(), 2);
        QCOMPARE(form.PB1()->maximum(), 100);
        QCOMPARE(form.Label3()->font().family(), QStringLiteral("Courier New"));
        form.SetBases(0x305F, 0x306C, QStringLiteral("/a/b.mvk"), QStringLiteral("/a/b.mvk"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Конвертирование базы 3.05f в 3.06c"));
        QCOMPARE(form.Label3()->text(), QStringLiteral("Исходная база : /a/b.mvk"));
        QCOMPARE(form.Label4()->text(), QStringLiteral("Новая база    : /a/b.mvk"));
        form.SetRange(0, 9);
        form.SetPosition(4);
        QCOMPARE(form.PB1()->maximum(), 9);
        QCOMPARE(form.PB1()->value(), 4);
        form.SetTotal(5);
        form.SetTotalPosition(3);
        QCOMPARE(form.Gauge()->value(), 3);
        form.ResetTotal();
        QCOMPARE(form.Gauge()->value(), 0);
        form.SetStatus(QStringLiteral("Запись данных"));
        QCOMPARE(form.Label1()->text(), QStringLiteral("Запись данных"));
    }

    // Opened from the main window: asked, converted in the window, opened.
    // A 3.04a base has no settings block; its header may name the end of its
    // records there.
    void openedFromTheMainWindow_data() {
        QTest::addColumn<int>("version");
        QTest::newRow("3.05f") << 0x305F;
        QTest::newRow("3.04a naming the end of its records") << 0x304A;
    }
    void openedFromTheMainWindow() {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("old.mvk"));
        const oldbase::Fixture built = oldbase::Build(version, oldbase::ThreeFilms("описание"));
        const oldbase::Fixture fx = version == 0x304A ? oldbase::NamingRecordsEnd(built) : built;
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(fx.Bytes);
        }
        TScriptPrompts prompts;
        auto form = NewScriptedForm(prompts);
        prompts.Answers = {TModalResult::Yes};
        TFilmClass* base = form->OpenBase(file);
        QVERIFY2(base, qPrintable(prompts.Texts.join('|')));
        QVERIFY(!prompts.Unexpected);
        QCOMPARE(prompts.Texts.size(), 1);
        QCOMPARE(base->Films.size(), size_t(3));
        QCOMPARE(base->ReadState, TFilmClass::TReadState::Whole);
        const QString name = VersionToStr(version);
        QVERIFY(QFile::exists(file + QLatin1Char('.') + name + QStringLiteral(".bak")));
        QVERIFY(!form->ShowCnvForm()->isVisible());
        QCOMPARE(form->ShowCnvForm()->windowTitle(),
                 QStringLiteral("Конвертирование базы %1 в 3.06c").arg(name));
        // 3.04a's default settings let the new marks of its films lapse: the
        // base asks to be saved.
        if (base->GetModified())
            prompts.Answers = {TModalResult::No};
        form->CloseBaseMenuClick();
        QVERIFY(!prompts.Unexpected);
    }

    // Every line of the window shows whole: the status line of a large base
    // and the two progress bars, none over another.
    void linesAreNotCut() {
        TShowCnvForm form;
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SetStatus(QStringLiteral("Конвертация записи 100000 из 100000"));
        QList<QWidget*> lines;
        for (const char* name : {"Label3", "Label4", "Label1", "PB1", "Label5", "Gauge"})
            lines << form.findChild<QWidget*>(name);
        for (int i = 0; i < lines.size(); ++i) {
            QWidget* w = lines[i];
            QVERIFY2(form.rect().contains(w->geometry()), w->objectName().toLatin1());
            if (auto* label = qobject_cast<QLabel*>(w)) {
                QVERIFY2(label->height() >= label->sizeHint().height(),
                         qPrintable(label->objectName()));
                QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
            }
            if (i > 0)
                QVERIFY2(lines[i - 1]->geometry().bottom() < w->geometry().top(),
                         w->objectName().toLatin1());
        }
    }

    // Not a check: writes the picture of the window when KINO_SCREENSHOT
    // names the file.
    void screenshot() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        TShowCnvForm form;
        form.Show();
        form.SetBases(0x305F, 0x306C, QStringLiteral("/home/user/Фильмы.mvk"),
                      QStringLiteral("/home/user/Фильмы.mvk"));
        form.SetRange(0, 1200);
        form.SetPosition(800);
        form.SetStatus(QStringLiteral("Конвертация записи 801 из 1200"));
        form.SetTotalPosition(1);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(200);
        QVERIFY(form.grab().save(target));
    }
};

QTEST_MAIN(TestShowCnv)
#include "tst_showcnv.moc"
