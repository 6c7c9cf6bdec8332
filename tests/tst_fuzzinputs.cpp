// Replays the inputs the fuzzers found (tests/data/fuzz/<target>/) and their
// seed corpora (fuzz/corpus/<target>/) through the fuzz target bodies, so a
// fixed finding stays fixed in the normal and the sanitizer test builds.
#include "../fuzz/FuzzTargets.h"
#include "../fuzz/ImportFuzz.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
using Target = int (*)(const uint8_t*, size_t);

struct NamedTarget {
    const char* name;
    Target body;
};

const NamedTarget kTargets[] = {
    {"base", fuzz::Base},
    {"codec", fuzz::Codec},
    {"config", fuzz::Config},
    {"description", fuzz::Description},
    {"importrecord", fuzz::ImportRecord},
    {"oldbase", fuzz::OldBase},
    {"settings305d", fuzz::Settings305d},
    {"zcodec", fuzz::ZCodec},
};

QByteArray ReadInput(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}
} // namespace

class TestFuzzInputs : public QObject {
    Q_OBJECT
private slots:
    void replay_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("path");
        const QString findings = QStringLiteral(KINO_TEST_DATA "/fuzz/");
        const QString seeds = QStringLiteral(KINO_TEST_DATA "/../../fuzz/corpus/");
        int rows = 0;
        for (int t = 0; t < int(std::size(kTargets)); ++t) {
            for (const QString& root : {findings, seeds}) {
                QDir dir(root + kTargets[t].name);
                for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
                    QTest::addRow("%s/%s", kTargets[t].name, qPrintable(f)) << t << dir.filePath(f);
                    ++rows;
                }
            }
        }
        QVERIFY2(rows > 0, "no stored fuzz inputs found");
    }
    void replay() {
        QFETCH(int, target);
        QFETCH(QString, path);
        const QByteArray data = ReadInput(path);
        QCOMPARE(kTargets[target].body(reinterpret_cast<const uint8_t*>(data.constData()),
                                       size_t(data.size())),
                 0);
    }

    // The findings whose designed outcome is an error with a given message.
    void findingsRaiseTheirError_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // A zlib header asking for a preset dictionary made the output grow
        // without end.
        QTest::newRow("preset dictionary") << "zcodec/preset-dictionary"
                                           << "data error";
    }
    void findingsRaiseTheirError() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QByteArray data = ReadInput(QStringLiteral(KINO_TEST_DATA "/fuzz/") + file);
        try {
            DecompressBlock(data);
            QFAIL("no error raised");
        } catch (const EZDecompressionError& e) {
            QCOMPARE(e.Message(), message);
        }
    }
};

QTEST_GUILESS_MAIN(TestFuzzInputs)
#include "tst_fuzzinputs.moc"
