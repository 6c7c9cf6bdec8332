// The base reader decodes records out of a window of the file: records that
// cross the window's end, and one larger than the window, read back whole;
// damage behind the first window is found as it is in a small file.
#include "base/Config.h"
#include "basefile_kit.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <random>

namespace {

// A text that does not compress, so descriptions take their full size.
QString NoiseText(std::mt19937& random, int length) {
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += QChar(u'а' + char16_t(random() % 32));
    return text;
}

} // namespace

class TestReaderWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A base of films with descriptions of 5-40 KB, over 2 MB in all, and
    // one film whose detail line is larger than the window; every film's
    // stored fields as text.
    QString MakeBase(const QString& name, QStringList& described) {
        const QString file = m_dir.filePath(name);
        TFilmClass base(QString(), false, QStringLiteral("x"));
        base.FullRewrite = 1;
        std::mt19937 random(7);
        for (int i = 0; i < 80; ++i) {
            const int disks = 1 + i % 3;
            AddFilm(base, MakeFilm(QStringLiteral("Фильм %1").arg(i), disks, 1 + i % 4,
                                   NoiseText(random, 5000 + int(random() % 35000))));
            base.Films.back()->IsNew = 0; // the reader would clear it: old films
            if (i == 50)
                base.Films.back()->Details.Put(dlComment, NoiseText(random, 1'500'000));
        }
        SetDefaultSettings(base);
        if (!base.SaveBase(file))
            return {};
        for (const auto& film : base.Films)
            described << Describe(*film);
        return file;
    }

private slots:
    void recordsAcrossTheWindowReadBackWhole() {
        QStringList described;
        const QString file = MakeBase(QStringLiteral("whole.mvk"), described);
        QVERIFY(!file.isEmpty());
        QVERIFY(QFileInfo(file).size() > 2 * (1 << 20));
        TScriptedPrompts prompts;
        TFilmClass base(file, true, QStringLiteral("x"), nullptr, &prompts);
        QVERIFY(prompts.Errors.empty());
        QCOMPARE(base.ReadState, TFilmClass::TReadState::Whole);
        QCOMPARE(int(base.Films.size()), int(described.size()));
        const QByteArray bytes = ReadAll(file);
        for (size_t i = 0; i < base.Films.size(); ++i) {
            const TFilmType& film = *base.Films[i];
            QCOMPARE(Describe(film), described[qsizetype(i)]);
            QCOMPARE(DescriptionBytes(film, bytes).size(), qsizetype(film.DescriptionSize));
            if (i + 1 < base.Films.size())
                QCOMPARE(bytes.mid(film.RecordEnd, 4), QByteArray("_RId"));
            else
                QCOMPARE(film.RecordEnd, base.SettingsOffset);
        }
    }

    // The last record cut off in its first disk block, far behind the first
    // window: too few bytes are left for its disks, the reader asks about
    // them and keeps the films before it as they were.
    void damageBehindTheFirstWindowIsFound() {
        QStringList described;
        const QString file = MakeBase(QStringLiteral("cut.mvk"), described);
        QVERIFY(!file.isEmpty());
        int32_t lastRecord = 0;
        {
            TFilmClass whole(file, true, QStringLiteral("x"));
            lastRecord = whole.Films.back()->RecordOffset;
        }
        QByteArray bytes = ReadAll(file);
        // Tag, links, fixed part, disk tag, number and half a label length.
        bytes.truncate(lastRecord + 12 + FilmFixedPartSize + 8 + 2);
        PutIntAt(bytes, 4, 0); // no settings block behind the records
        WriteAll(file, bytes);
        TScriptedPrompts prompts;
        TFilmClass base(file, false, QStringLiteral("x"), nullptr, &prompts);
        QCOMPARE(int(prompts.Errors.size()), 1);
        QCOMPARE(prompts.Errors[0].Info.Tag, BaseTag::Disk);
        QCOMPARE(int(base.Films.size()), int(described.size()));
        for (int i = 0; i + 1 < described.size(); ++i)
            QCOMPARE(Describe(*base.Films[size_t(i)]), described[i]);
        QVERIFY(base.Films.back()->Disks.empty());
        QCOMPARE(base.SettingsOffset, lastRecord + 12 + FilmFixedPartSize); // where reading stopped
    }
};

QTEST_MAIN(TestReaderWindow)
#include "tst_readerwindow.moc"
