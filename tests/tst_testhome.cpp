// A test process runs in a home folder of its own: every folder Qt or the
// program writes the user's settings, data or cache to lies inside it, with
// Qt's test mode on or off, and it is not the user's home.
#include "base/PlatformUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

class TestTestHome : public QObject {
    Q_OBJECT

    // The user's home as the system records it, whatever HOME says.
    static QString UserHome() {
        const passwd* user = getpwuid(getuid());
        return user ? QDir(QString::fromLocal8Bit(user->pw_dir)).canonicalPath() : QString();
    }
    static bool Inside(const QString& path, const QString& folder) {
        return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
    }

private slots:
    // Checked before anything is written: a test in the user's home would
    // change the user's files.
    void initTestCase() {
        const QString home = QDir::homePath();
        QVERIFY2(QFileInfo(home).fileName().startsWith(QLatin1String("kino-test-home-")),
                 qPrintable(QStringLiteral("the home is %1").arg(home)));
        QVERIFY(QFileInfo(home).isDir());
        QVERIFY(QFileInfo(home).canonicalFilePath() != UserHome());
        QVERIFY(!Inside(QFileInfo(home).canonicalFilePath(), UserHome()));
    }
    void cleanup() { QStandardPaths::setTestModeEnabled(false); }

    // -1: the program's settings file.
    void writableFoldersStayHome_data() {
        QTest::addColumn<int>("location");
        QTest::addColumn<bool>("testMode");
        const std::pair<const char*, int> locations[] = {
            {"settings file", -1},
            {"config", QStandardPaths::ConfigLocation},
            {"generic config", QStandardPaths::GenericConfigLocation},
            {"program config", QStandardPaths::AppConfigLocation},
            {"data", QStandardPaths::AppDataLocation},
            {"generic data", QStandardPaths::GenericDataLocation},
            {"cache", QStandardPaths::CacheLocation},
            {"generic cache", QStandardPaths::GenericCacheLocation},
            {"home", QStandardPaths::HomeLocation},
            {"runtime", QStandardPaths::RuntimeLocation},
        };
        for (const auto& [name, location] : locations)
            for (const bool testMode : {false, true})
                QTest::addRow("%s, test mode %s", name, testMode ? "on" : "off")
                    << location << testMode;
    }
    void writableFoldersStayHome() {
        QFETCH(int, location);
        QFETCH(bool, testMode);
        QStandardPaths::setTestModeEnabled(testMode);
        const QString path = location < 0
                                 ? OpenUserRegistry()->fileName()
                                 : QStandardPaths::writableLocation(
                                       static_cast<QStandardPaths::StandardLocation>(location));
        const QString home = QDir::homePath();
        QVERIFY2(path == home || Inside(path, home), qPrintable(path));
    }
};

QTEST_GUILESS_MAIN(TestTestHome)
#include "tst_testhome.moc"
