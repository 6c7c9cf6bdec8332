// The read-error dialog: its texts, the answers its buttons give, and the
// extract it writes while staying open.
#include "base/BaseReader.h"
#include "base/PlatformUtils.h"
#include "base/gui/InfoRepairForm.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestInfoRepairForm : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Builds the report the dialog shows: the part text "видео-потоки." and a record that starts
    // at byte 12 and ends at 40 with no previous record. The file name is left empty wherever the
    // test never reads the base.
    static TReadErrorReport Report(const QString& fileName) {
        TReadErrorReport r;
        r.PartText = QStringLiteral("видео-потоки.");
        r.Info.Tag = 0x64495F5F;
        r.Info.FileName = fileName;
        r.Info.PrevRecord = -1;
        r.Info.RecordOffset = 12;
        r.Info.RecordEnd = 40;
        return r;
    }

private slots:
    // Test mode sends the standard writable locations to test folders, so a folder the dialog
    // stores for later never reaches the user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void texts() {
        TInfoRepairForm form;
        form.SetReport(Report(QString()));
        QCOMPARE(form.windowTitle(),
                 QStringLiteral("Информация о состоянии базы - Ошибка чтения!"));
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(form.SkipButton()->text(), QStringLiteral("Пропустить этот фильм"));
        QCOMPARE(form.StopButton()->text(), QStringLiteral("Остановить чтение на этом фильме"));
        QCOMPARE(form.RepairButton()->text(),
                 QStringLiteral("Проверка и восстановление базы (в разработке)"));
        QVERIFY(!form.RepairButton()->isEnabled());
        QCOMPARE(form.TechSupportButton()->text(),
                 QStringLiteral("Подготовить и сохранить информацию о фильме для разработчика"));
        // Only labels with text are kept, so the part label drops out here: it is still empty
        // before the form is shown, and the list holds just the two fixed captions.
        QStringList labels;
        for (QLabel* l : form.findChildren<QLabel*>())
            if (!l->text().isEmpty())
                labels << l->text();
        QCOMPARE(labels,
                 (QStringList{QStringLiteral("Произошла ошибка при попытке прочитать"),
                              QStringLiteral("Пожалуйста выберите дальнейшие действия :")}));
        // The part text appears in its label only once the form is shown; setting the report alone
        // leaves the label empty.
        form.show();
        QCOMPARE(form.PartLabel()->text(), QStringLiteral("видео-потоки."));
        QVERIFY(form.PartLabel()->font().bold());
    }

    void answers_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("choice");
        QTest::newRow("skip") << "SkipButton" << int(TReadErrorChoice::Skip);
        QTest::newRow("stop") << "StopButton" << int(TReadErrorChoice::Stop);
        // An empty action stands for reject(), as when Escape is pressed; closing that way answers
        // Stop, the same as the stop button.
        QTest::newRow("escape") << "" << int(TReadErrorChoice::Stop);
    }
    void answers() {
        QFETCH(QString, action);
        QFETCH(int, choice);
        TInfoRepairForm form;
        form.SetReport(Report(QString()));
        // Ask() runs a modal loop and returns only when it ends, so the click is queued on a zero
        // timer and runs inside that loop; each button is found by its object name.
        QTimer::singleShot(0, &form, [&] {
            if (action.isEmpty())
                form.reject();
            else
                form.findChild<QPushButton*>(action)->click();
        });
        QCOMPARE(int(form.Ask()), choice);
    }

    void extractButtonWritesAndStaysOpen() {
        const QString base = m_dir.filePath(QStringLiteral("base.mvk"));
        QFile f(base);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64, 'z'));
        f.close();
        const QString out = m_dir.filePath(QStringLiteral("info.bin"));
        TInfoRepairForm form;
        form.SetReport(Report(base));
        QStringList asked;
        // Stands in for the save dialog and records the folder it offers each time: the first call
        // returns an empty name, as a cancel does, and the second returns the output path.
        form.ChooseFile = [&](const QString&, const QString& folder) {
            asked << folder;
            return asked.size() == 1 ? QString() : out;
        };
        form.show();
        form.TechSupportButton()->click(); // cancelled
        QVERIFY(!QFile::exists(out));
        form.TechSupportButton()->click();
        // The tech-support button writes its extract and leaves the dialog open, so the user can
        // still choose Skip or Stop afterwards.
        QVERIFY(form.isVisible());
        QCOMPARE(asked.size(), 2);
        // The folder of the chosen file is remembered under the tech-support key and ends with a
        // slash.
        QCOMPARE(LoadDialogDir(QString::fromLatin1(kvdTechSupport)), m_dir.path() + "/");
        QFile x(out);
        QVERIFY(x.open(QIODevice::ReadOnly));
        const QByteArray bytes = x.readAll();
        // Both records, then the damaged record's 29 bytes.
        QCOMPARE(bytes.size(), 72 + 29);
        QCOMPARE(bytes.mid(72), QByteArray(29, 'z'));
    }
};

QTEST_MAIN(TestInfoRepairForm)
#include "tst_basefile_repairform.moc"
