// The main window's progress bar while a large base opens: the core reports
// every few films, the bar paints only a few times a second, and it still
// moves while the base is read.
#include "base/Config.h"
#include "base/FilmClass.h"
#include "script_prompts.h"
#include "ui/controls/MyPBar.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Counts the paint events of a widget.
class TPaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestOpenProgress : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    QTemporaryDir m_dir;
    TScriptPrompts m_prompts;

private slots:
    void initTestCase() {
        QVERIFY(m_settingsDir.isValid() && m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    // The reader reports every 8th of 100,000 films and the filter pass
    // every 16th: the bar paints at most once per interval, and at least
    // once, so the user sees it move.
    void openingManyFilmsPaintsTheBarAFewTimes() {
        constexpr int Count = 100000;
        const QString file = m_dir.filePath(QStringLiteral("many.mvk"));
        {
            TFilmClass base(QString(), false, QStringLiteral("x"));
            base.FullRewrite = 1;
            base.Films.reserve(Count);
            for (int i = 0; i < Count; ++i) {
                base.Films.push_back(NewFilm());
                base.Films.back()->FilmId = i;
            }
            base.LastFilmId = Count - 1;
            SetDefaultSettings(base); // every film in the tree when it opens
            QVERIFY(base.SaveBase(file));
        }
        auto form = NewScriptedForm(m_prompts);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        TPaintCounter counter;
        form->PBar()->installEventFilter(&counter);
        QElapsedTimer clock;
        clock.start();
        TFilmClass* base = form->OpenBase(file);
        const qint64 ms = clock.elapsed();
        QVERIFY(base);
        QCOMPARE(int(base->Films.size()), Count);
        QCOMPARE(base->Tree->NodeCount(), Count);
        QVERIFY2(counter.Paints >= 1, "the bar never moved");
        const qint64 most = ms / TNProgressBar::FollowIntervalMs + 4;
        QVERIFY2(counter.Paints <= most,
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(counter.Paints).arg(ms)));
        form.reset();
    }

    // Values that come faster than the interval are dropped, the end of the
    // range is always shown, and a new range shows its first value at once.
    void followTakesValuesAtMostEveryInterval() {
        TNProgressBar bar;
        bar.setRange(0, 1000);
        bar.Follow(10);
        QCOMPARE(bar.value(), 10);
        bar.Follow(20);
        QCOMPARE(bar.value(), 10);
        bar.Follow(1000);
        QCOMPARE(bar.value(), 1000);
        bar.setRange(0, 50);
        bar.Follow(5);
        QCOMPARE(bar.value(), 5);
        QTest::qWait(TNProgressBar::FollowIntervalMs + 20);
        bar.Follow(30);
        QCOMPARE(bar.value(), 30);
        bar.Follow(40); // too soon again
        QCOMPARE(bar.value(), 30);
    }
};

QTEST_MAIN(TestOpenProgress)
#include "tst_openprogress.moc"
