// The program speaks Russian also where Qt speaks: Qt's own dialog and button
// texts come translated, file errors reach the user as Russian sentences with
// the file and the reason, and the window system adds nothing after the
// window titles.
#include "base/Errors.h"
#include "base/FileLayer.h"
#include "base/MyFileStream.h"
#include "base/ReadAheadFile.h"
#include "base/gui/WidgetPrompts.h"
#include "refusing_folder.h"
#include "ui/AppSetup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <linux/magic.h>
#include <sys/vfs.h>

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    // Every test below depends on what InitApplication sets up, so a failure here stops the whole
    // run.
    void initTestCase() { QVERIFY(InitApplication(*qApp)); }

    void qtTextsAreRussian() {
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No |
                             QDialogButtonBox::Cancel);
        // remove('&') strips the mnemonic marker, so a translation that adds one still matches.
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove('&'), QString("Да"));
        QCOMPARE(box.button(QDialogButtonBox::No)->text().remove('&'), QString("Нет"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove('&'), QString("Отмена"));
        // The file dialog's overwrite question has to come back translated, without its English
        // words.
        const QString replace = QCoreApplication::translate(
            "QFileDialog", "%1 already exists.\nDo you want to replace it?");
        QVERIFY2(!replace.contains("already exists"), qPrintable(replace));
    }

    // A display name would be put after every window title.
    void noDisplayNameAfterTitles() {
        // The display name follows the application name only if no separate display name was ever
        // set. Checking that shows nothing extra is added after window titles. The original name
        // is put back afterwards.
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
        // Each row gives the system's message, the errno value and the expected sentence. An errno
        // of 0 gives a sentence with no reason.
        QTest::newRow("not found") << "Cannot open file \"/d/a.mvk\"" << ENOENT
                                   << "Не удалось открыть файл \"/d/a.mvk\": файл или папка "
                                      "не найдены.";
        QTest::newRow("no permission") << "Cannot create file \"/d/a.mvk\"" << EACCES
                                       << "Не удалось создать файл \"/d/a.mvk\": нет прав доступа.";
        QTest::newRow("a folder") << "Cannot open file \"/d/a.mvk\"" << EISDIR
                                  << "Не удалось открыть файл \"/d/a.mvk\": это папка, а не файл.";
        QTest::newRow("disk full") << "Cannot write file \"/d/a.mvk\"" << ENOSPC
                                   << "Не удалось записать файл \"/d/a.mvk\": на диске нет места.";
        // A failed rename onto the file is reported as a failure to write it.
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
        // Every row uses EFOpenError, yet the verbs differ, so the verb follows the message text
        // and not the exception class.
        QCOMPARE(FileErrorText(EFOpenError(TFileFailure{message, "/d/a.mvk", error})), expected);
    }

    void otherErrorsKeepTheirMessage() {
        // Errors that are not about files pass their message through unchanged.
        QCOMPARE(FileErrorText(EConvertError("'x' is not a valid integer value")),
                 QString("'x' is not a valid integer value"));
        QCOMPARE(FileErrorText(EWriteError("Stream write error")), QString("Stream write error"));
    }

    // The errors of real file operations carry their file and the reason the
    // system gave for the call that failed, whatever an earlier call left.
    void realFailures_data() {
        QTest::addColumn<QString>("name"); // below the test's folder: %1
        QTest::addColumn<int>("opening");
        QTest::addColumn<QString>("expected"); // the file: %2
        const int create = int(TFileMode::Create), read = int(TFileMode::OpenRead),
                  write = int(TFileMode::OpenReadWrite), readAhead = -1;
        const QString notFound = "Не удалось открыть файл \"%2\": файл или папка не найдены.";
        QTest::newRow("missing") << "%1/нет такой.mvk" << read << notFound;
        QTest::newRow("missing, read ahead") << "%1/нет такой.mvk" << readAhead << notFound;
        QTest::newRow("created in a missing folder")
            << "%1/нет/b.mvk" << create
            << "Не удалось создать файл \"%2\": файл или папка не найдены.";
        // The path goes through the plain file "файл" made by the test, as though it were a
        // folder.
        QTest::newRow("created below a file")
            << "%1/файл/b.mvk" << create
            << "Не удалось создать файл \"%2\": файл или папка не найдены.";
        // "%1" alone is the test's own folder, so these rows open or create a folder as though it
        // were a file.
        QTest::newRow("a folder created over")
            << "%1" << create << "Не удалось создать файл \"%2\": это папка, а не файл.";
        for (const auto& [row, mode] :
             {std::pair{"a folder opened", read}, std::pair{"a folder opened to write", write},
              std::pair{"a folder read ahead", readAhead}})
            QTest::newRow(row) << "%1" << mode
                               << "Не удалось открыть файл \"%2\": это папка, а не файл.";
        // 300 characters is more than a file name may have.
        QTest::newRow("a name too long")
            << "%1/" + QString(300, 'x') + ".mvk" << create
            << "Не удалось создать файл \"%2\": слишком длинное имя файла.";
        // The folder is there, so a look at the path would say "found".
        QTest::newRow("created where the system refuses")
            << "/sys/kino-new.mvk" << create << "Не удалось создать файл \"%2\": нет прав доступа.";
    }
    void realFailures() {
        QFETCH(QString, name);
        QFETCH(int, opening);
        QFETCH(QString, expected);
        if (name.startsWith("/sys/") && RefusingFolder().isEmpty())
            QSKIP("sysfs is not mounted on /sys: no folder that refuses creation to everyone");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // This is the plain file that the "created below a file" row needs.
        QFile plain(dir.filePath("файл"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // Rows naming a fixed path, such as the one under /sys, have no "%1" to fill.
        const QString file = name.contains("%1") ? name.arg(dir.path()) : name;
        try {
            // What an earlier call may have left behind: not the reason.
            errno = ENOSPC;
            if (opening < 0)
                TReadAheadFile s(file);
            else
                TMyFileStream s(file, TFileMode(opening));
            // If the open succeeded, the file is removed before the test fails.
            QFile::remove(file);
            QFAIL("the file was opened");
        } catch (const EStreamError& e) {
            // arg fills the lowest placeholder present, which here is "%2", with the file's path.
            QCOMPARE(FileErrorText(e), expected.arg(file));
        }
    }

    void aFullDisk() {
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full to fill");
        try {
            TLayerFile s("/dev/full", TFileMode::OpenReadWrite);
            // The block is 1 MiB, written to a device that accepts no bytes.
            const QByteArray block(1 << 20, 'x');
            s.WriteBuffer(block.constData(), block.size());
            // Flush writes out anything the stream still holds, so the failure is raised inside
            // this try block.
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
