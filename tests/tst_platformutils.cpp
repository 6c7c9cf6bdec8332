/*
 * Tests the platform helpers: mapping registry-style keys to settings groups, saving and loading
 * dialog folders in a user INI file, and looking up special folders. They also cover telling local
 * names from remote ones, reading volume serials from UUID strings and by-uuid links, and
 * converting images and stored pictures to JPEG. initTestCase must run first, because it turns on
 * QStandardPaths test mode and points user-scope INI settings at a temporary folder, so that every
 * later test reads and writes only there. The write-failure test moves that path elsewhere and
 * sets it back at its end.
 */
#include "base/PlatformUtils.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestPlatformUtils : public QObject {
    Q_OBJECT
    QTemporaryDir m_settingsDir;

    // The INI file that OpenUserRegistry opens; initTestCase checks that it lies in the temporary
    // folder, and the round-trip test reads it directly.
    QString RegistryFile() const { return OpenUserRegistry()->fileName(); }

private slots:
    void initTestCase() {
        QVERIFY(m_settingsDir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        QVERIFY(RegistryFile().startsWith(m_settingsDir.path()));
    }

    // A leading backslash and the Software prefix, in any case, are dropped; the remaining
    // backslashes become slashes and a trailing separator disappears.
    void registryKeyToGroup_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("group");
        QTest::newRow("dialog folders") << "\\Software\\Vasko\\Kinolent\\Dirs"
                                        << "Vasko/Kinolent/Dirs";
        QTest::newRow("upper case, no leading backslash") << "SOFTWARE\\Vasko\\AutoOpen"
                                                          << "Vasko/AutoOpen";
        QTest::newRow("trailing backslash") << "Software\\Kinolent\\"
                                            << "Kinolent";
    }
    void registryKeyToGroup() {
        QFETCH(QString, key);
        QFETCH(QString, group);
        QCOMPARE(RegistryKeyToGroup(key), group);
    }

    // Folders with characters that INI files treat specially must come back
    // as they went in.
    void dialogDirRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << kvdMVKBases << "/home/user/bases/";
        QTest::newRow("cyrillic and blanks") << kvdAddVideoFiles << "/mnt/Фильмы 2004/Ёлки/";
        QTest::newRow("comma") << kvdScanDisk << "/mnt/a, b/";
        QTest::newRow("quotes, semicolon, hash, equals") << kvdPictures << "/srv/\"x\"; #y =z/";
        QTest::newRow("backslashes") << kvdSetupIni << "C:\\Films\\";
        QTest::newRow("leading blank") << kvdUsersIni << " /tmp/";
        // An empty folder must come back as an empty string too.
        QTest::newRow("empty") << kvdTechSupport << "";
    }
    void dialogDirRoundTrip() {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        SaveDialogDir(name, folder);
        QCOMPARE(LoadDialogDir(name), folder);
        // Stored where the registry key maps to, under the value's own name.
        QSettings file(RegistryFile(), QSettings::IniFormat);
        // A separate QSettings on the raw file shows where the value sits, without going through
        // LoadDialogDir.
        QCOMPARE(file.value(QStringLiteral("Vasko/Kinolent/Dirs/") + name).toString(), folder);
    }

    // Twelve names are saved in turn and then all read back, so any save that overwrote another's
    // value would show.
    void dialogDirsAreSeparate() {
        const char* const names[] = {kvdMVKBases, kvdAddVideoFiles, kvdScanDisk,    kvdSetupIni,
                                     kvdUsersIni, kvdPictures,      kvdCodecInfo,   kvdCodecImport,
                                     kvdCodecPic, kvdExportFiles,   kvdImportFiles, kvdTechSupport};
        for (const char* name : names)
            SaveDialogDir(QString::fromLatin1(name), QStringLiteral("/d/%1/").arg(name));
        for (const char* name : names)
            QCOMPARE(LoadDialogDir(QString::fromLatin1(name)), QStringLiteral("/d/%1/").arg(name));
    }

    // A name never saved loads as empty, and so does a value stored as a string list instead of a
    // single string.
    void dialogDirNotAFolder() {
        QCOMPARE(LoadDialogDir(QStringLiteral("kvdNeverSaved")), QString());
        {
            // The block ends the handle's lifetime before LoadDialogDir reads the value back.
            const auto reg = OpenUserRegistry();
            reg->setValue(QStringLiteral("Vasko/Kinolent/Dirs/kvdCodecPic"),
                          QStringList{QStringLiteral("a"), QStringLiteral("b")});
        }
        QCOMPARE(LoadDialogDir(kvdCodecPic), QString());
    }

    void dialogDirWriteFailureRaises() {
        QTemporaryDir dir;
        // The settings file's place is taken by a folder.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Kinolent/Kinolent.ini")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QVERIFY_THROWS_EXCEPTION(ERegistryException,
                                 SaveDialogDir(kvdMVKBases, QStringLiteral("/x/")));
        QCOMPARE(LoadDialogDir(kvdMVKBases), QString());
        // Restores the settings path the other tests rely on.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    // The pictures folder equals Qt's writable pictures location with no trailing slash, and the
    // profile is the home folder; an id with no mapping or a negative one gives an empty string.
    void specialFolders() {
        const QString pictures = GetSpecialFolder(CSIDL_MYPICTURES);
        QVERIFY(!pictures.isEmpty());
        QVERIFY(!pictures.endsWith(QLatin1Char('/')));
        QCOMPARE(pictures, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        QCOMPARE(GetSpecialFolder(CSIDL_PROFILE), QDir::homePath());
        QCOMPARE(GetSpecialFolder(0x2B), QString()); // program files: none here
        QCOMPARE(GetSpecialFolder(-1), QString());
    }

    // "@" stands for a temporary folder holding page.html. A name counts as local when its folder
    // exists, whether or not the file does. A missing folder, a web address with or without a
    // scheme, and the empty name count as remote.
    void isRemoteName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("remote");
        QTest::newRow("existing file") << "@/page.html" << false;
        QTest::newRow("new file in an existing folder") << "@/missing.html" << false;
        QTest::newRow("existing folder with separator") << "@/" << false;
        QTest::newRow("file in a missing folder") << "@/nothere/page.html" << true;
        QTest::newRow("web address") << "http://www.example.com/film?id=1" << true;
        QTest::newRow("address without scheme") << "www.example.com" << true;
        QTest::newRow("empty") << "" << true;
    }
    void isRemoteName() {
        QFETCH(QString, name);
        QFETCH(bool, remote);
        QTemporaryDir dir;
        QFile page(dir.filePath(QStringLiteral("page.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        name.replace(QLatin1Char('@'), dir.path());
        QCOMPARE(IsRemoteName(name), remote);
    }

    // Eight hex digits around a dash read as the serial, in either case. A 16-digit value gives
    // its low 32 bits, so 5A2E8F532E8F29E7 gives 2E8F29E7. Longer UUIDs, date-like ids, non-hex
    // digits and a leading sign give 0.
    void volumeSerialFromUuid_data() {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<quint32>("serial");
        QTest::newRow("FAT") << "1A2B-3C4D" << 0x1A2B3C4Du;
        QTest::newRow("FAT lower case") << "e0f1-0a0b" << 0xE0F10A0Bu;
        QTest::newRow("NTFS low half") << "5A2E8F532E8F29E7" << 0x2E8F29E7u;
        QTest::newRow("ext4") << "3e6be9de-8139-11d1-9106-a43f08d823a6" << 0u;
        QTest::newRow("ISO 9660 date") << "2004-09-13-12-00-00-00" << 0u;
        QTest::newRow("not hex") << "1A2B-3C4G" << 0u;
        QTest::newRow("signed") << "+A2B-3C4D" << 0u;
        QTest::newRow("empty") << "" << 0u;
    }
    void volumeSerialFromUuid() {
        QFETCH(QString, uuid);
        QFETCH(quint32, serial);
        QCOMPARE(VolumeSerialFromUuid(uuid), serial);
    }

    // Builds a by-uuid folder of relative links to two device files. The serial comes from the
    // name of the link that points at the device, so sdc1, which has no link, gives 0, and so does
    // a missing links folder.
    void volumeSerialOfDevice() {
        QTemporaryDir dir;
        const QString byUuid = dir.filePath(QStringLiteral("by-uuid"));
        QVERIFY(QDir().mkpath(byUuid));
        for (const char* dev : {"sda1", "sdb1"}) {
            QFile f(dir.filePath(QString::fromLatin1(dev)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(QStringLiteral("../sda1"), byUuid + QStringLiteral("/0123-4567")));
        QVERIFY(
            QFile::link(QStringLiteral("../sdb1"), byUuid + QStringLiteral("/00112233AABBCCDD")));
        QCOMPARE(VolumeSerialOfDevice(dir.filePath(QStringLiteral("sda1")), byUuid), 0x01234567u);
        QCOMPARE(VolumeSerialOfDevice(dir.filePath(QStringLiteral("sdb1")), byUuid), 0xAABBCCDDu);
        QCOMPARE(VolumeSerialOfDevice(dir.filePath(QStringLiteral("sdc1")), byUuid), 0u);
        QCOMPARE(VolumeSerialOfDevice(dir.filePath(QStringLiteral("sda1")),
                                      dir.filePath(QStringLiteral("absent"))),
                 0u);
    }

    // An existing folder must report a file-system name; an empty path gives an empty label, an
    // empty file system and serial 0.
    void volumeOfTemporaryFolder() {
        QTemporaryDir dir;
        const TVolumeInfo info = GetVolumeLabelSerial(dir.path());
        QVERIFY(!info.FileSystem.isEmpty());
        const TVolumeInfo none = GetVolumeLabelSerial(QString());
        QVERIFY(none.Label.isEmpty() && none.FileSystem.isEmpty());
        QCOMPARE(none.Serial, 0u);
    }

    // The left 20 columns are opaque red and the right 20 transparent, so one image checks both
    // the colour and how transparency is flattened.
    void imageToJpeg() {
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 20; ++x)
                image.setPixel(x, y, qRgb(200, 20, 20));
        const QByteArray jpeg = ImageToJPEG(image);
        QVERIFY(jpeg.startsWith("\xFF\xD8\xFF"));
        // Progressive: a start-of-frame marker of kind 2.
        QVERIFY(jpeg.contains(QByteArray("\xFF\xC2", 2)));
        const QImage back = QImage::fromData(jpeg, "JPEG");
        QCOMPARE(back.size(), image.size());
        QVERIFY(!back.isGrayscale());
        const QRgb red = back.pixel(5, 15);
        // JPEG is lossy, so the red channel may drift by 3 while green and blue stay at most 23.
        QVERIFY(qAbs(qRed(red) - 200) <= 3 && qGreen(red) <= 23 && qBlue(red) <= 23);
        // The transparent half shows white, not black.
        const QRgb white = back.pixel(35, 15);
        QVERIFY(qRed(white) >= 250 && qGreen(white) >= 250 && qBlue(white) >= 250);
    }

    void greyPictureBecomesColourJpeg() {
        QImage grey(16, 16, QImage::Format_Grayscale8);
        grey.fill(128);
        const QByteArray jpeg = ImageToJPEG(grey);
        // Three components in the frame header (FF C2, length, precision,
        // height, width, components).
        const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
        QVERIFY(sof > 0);
        // The component count sits 9 bytes after the marker's start: 2 for the marker, 2 for the
        // length, 1 for the precision and 2 each for height and width.
        QCOMPARE(int(uchar(jpeg[sof + 9])), 3);
    }

    // Pictures stored as BMP or PNG must come out as JPEG of the same size.
    void pictureToJpeg_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("BMP") << QByteArray("BMP");
        QTest::newRow("PNG") << QByteArray("PNG");
    }
    void pictureToJpeg() {
        QFETCH(QByteArray, format);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(qRgb(10, 200, 10));
        QByteArray stored;
        QBuffer buffer(&stored);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, format.constData()));
        const QByteArray jpeg = PictureToJPEG(stored);
        QVERIFY(jpeg.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(QImage::fromData(jpeg).size(), QSize(8, 8));
    }

    void jpegKeptAsItIs() {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "JPEG", 50));
        // Data that is already JPEG comes back byte for byte.
        QCOMPARE(PictureToJPEG(jpeg), jpeg);
    }

    // Unreadable bytes, empty data and a null image each raise EConvertError instead of returning
    // data.
    void badPictures() {
        QVERIFY_THROWS_EXCEPTION(EConvertError, PictureToJPEG(QByteArray("not a picture")));
        QVERIFY_THROWS_EXCEPTION(EConvertError, PictureToJPEG(QByteArray()));
        QVERIFY_THROWS_EXCEPTION(EConvertError, ImageToJPEG(QImage()));
    }
};

QTEST_GUILESS_MAIN(TestPlatformUtils)
#include "tst_platformutils.moc"
