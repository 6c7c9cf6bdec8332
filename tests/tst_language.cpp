// The program speaks Russian also where Qt speaks: Qt's own dialog and button
// texts come translated, file errors reach the user as Russian sentences with
// the file and the reason, and the window system adds nothing after the
// window titles.
#include "base/Errors.h"
#include "base/FileLayer.h"
#include "base/MyFileStream.h"
#include "base/gui/WidgetPrompts.h"
#include "ui/AppSetup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(InitApplication(*qApp)); }

    void qtTextsAreRussian() {
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No |
                             QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove('&'), QString("Да"));
        QCOMPARE(box.button(QDialogButtonBox::No)->text().remove('&'), QString("Нет"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove('&'), QString("Отмена"));
        const QString replace = QCoreApplication::translate(
            "QFileDialog", "%1 already exists.\nDo you want to replace it?");
        QVERIFY2(!replace.contains("already exists"), qPrintable(replace));
    }

    // A display name would be put after every window title.
    void noDisplayNameAfterTitles() {
        const QString name = QCoreApplication::applicationName();
        QCOMPARE(name, QString("Kinolent"));
        QCoreApplication::setApplicationName("Другое имя");
        const QString display = QGuiApplication::applicationDisplayName();
        QCoreApplication::setApplicationName(name);
        QCOMPARE(display, QString("Другое имя"));
    }

    void fileErrorTexts_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not found") << "Cannot open file \"/d/a.mvk\"" << ENOENT
                                   << "Не удалось открыть файл \"/d/a.mvk\": файл или папка "
                                      "не найдены.";
        QTest::newRow("no permission") << "Cannot create file \"/d/a.mvk\"" << EACCES
                                       << "Не удалось создать файл \"/d/a.mvk\": нет прав доступа.";
        QTest::newRow("a folder") << "Cannot open file \"/d/a.mvk\"" << EISDIR
                                  << "Не удалось открыть файл \"/d/a.mvk\": это папка, а не файл.";
        QTest::newRow("disk full") << "Cannot write file \"/d/a.mvk\"" << ENOSPC
                                   << "Не удалось записать файл \"/d/a.mvk\": на диске нет места.";
        QTest::newRow("read-only disk") << "Cannot rename file to \"/d/a.mvk\"" << EROFS
                                        << "Не удалось записать файл \"/d/a.mvk\": диск доступен "
                                           "только для чтения.";
        QTest::newRow("no reason")
            << "Cannot delete file \"/d/a.mvk\"" << 0 << "Не удалось удалить файл \"/d/a.mvk\".";
    }
    void fileErrorTexts() {
        QFETCH(QString, message);
        QFETCH(int, error);
        QFETCH(QString, expected);
        QCOMPARE(FileErrorText(EFOpenError(TFileFailure{message, "/d/a.mvk", error})), expected);
    }

    void otherErrorsKeepTheirMessage() {
        QCOMPARE(FileErrorText(EConvertError("'x' is not a valid integer value")),
                 QString("'x' is not a valid integer value"));
        QCOMPARE(FileErrorText(EWriteError("Stream write error")), QString("Stream write error"));
    }

    // The errors of real file operations carry their file and reason.
    void realFailures() {
        QTemporaryDir dir;
        const QString missing = dir.filePath("нет такой.mvk");
        try {
            TMyFileStream s(missing, TFileMode::OpenRead);
            QFAIL("a missing file opened");
        } catch (const EStreamError& e) {
            QCOMPARE(FileErrorText(e),
                     "Не удалось открыть файл \"" + missing + "\": файл или папка не найдены.");
        }
        try {
            TMyFileStream s(dir.path(), TFileMode::Create);
            QFAIL("a folder was created over");
        } catch (const EStreamError& e) {
            QVERIFY2(FileErrorText(e).endsWith(": это папка, а не файл."),
                     qPrintable(FileErrorText(e)));
        }
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full to fill");
        try {
            TLayerFile s("/dev/full", TFileMode::OpenReadWrite);
            const QByteArray block(1 << 20, 'x');
            s.WriteBuffer(block.constData(), block.size());
            s.Flush();
            QFAIL("a full disk took the bytes");
        } catch (const EStreamError& e) {
            QCOMPARE(FileErrorText(e),
                     QString("Не удалось записать файл \"/dev/full\": на диске нет места."));
        }
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
