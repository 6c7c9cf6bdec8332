// Whole-file saves of bases larger than the blocks the writer collects and
// the window it reads old descriptions through: the descriptions kept in the
// old file come out whole and at their new places whatever order the films
// are in, an unchanged base is written back byte for byte, and a failure at
// any file operation leaves the old file as it was.
#include "basefile_kit.h"

#include "base/Errors.h"
#include "base/FileLayer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

namespace {

constexpr int FilmCount = 400;

// Description bytes that differ from film to film and from byte to byte,
// so a range read from the wrong place or cut short shows.
QByteArray Pattern(int film, int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + film * 7 + i / 251) & 0xFF);
    return bytes;
}

struct TExpected {
    QString Fields;
    QByteArray Description;
    bool operator==(const TExpected&) const = default;
};

} // namespace

class TestSaveLarge : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    TRecordingHost m_host;
    TScriptedPrompts m_prompts;

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    std::unique_ptr<TFilmClass> Open(const QString& fileName) {
        return std::make_unique<TFilmClass>(fileName, true, fileName, &m_host, &m_prompts);
    }

    // A base of FilmCount films with descriptions of 2..10 KB (about 2.4 MB
    // in all), one of them of Huge bytes when Huge is not 0, written whole
    // and opened again: the descriptions stay in the file.
    std::unique_ptr<TFilmClass> StoredBase(const QString& name, int huge) {
        const QString file = Path(name);
        {
            TFilmClass base(QString(), false, QStringLiteral("Большая база"), &m_host, &m_prompts);
            base.FullRewrite = 1;
            for (int i = 0; i < FilmCount; ++i) {
                auto film = MakeFilm(QStringLiteral("Фильм %1").arg(i), 1 + i % 2, 1 + i % 3);
                const int size = huge && i == FilmCount / 2 ? huge : 2000 + (i * 2713) % 8000;
                film->Description = Pattern(i, size);
                film->DescriptionSize = size;
                AddFilm(base, std::move(film));
            }
            [&] { QVERIFY(base.SaveBase(file)); }();
        }
        return Open(file);
    }

    // What every film holds, by title; the file is read once.
    static QMap<QString, TExpected> Contents(const TFilmClass& base) {
        const QByteArray file = ReadAll(base.FileName);
        QMap<QString, TExpected> m;
        for (const auto& f : base.Films)
            m.insert(f->TranslatedTitles.Text(), {Describe(*f), DescriptionBytes(*f, file)});
        return m;
    }

    QStringList TempFiles() const {
        return QDir(m_dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files);
    }

private slots:
    void cleanup() { FileLayer::FailAt(0); }

    void rewriteCopiesStoredDescriptions_data() {
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<int>("huge");
        QTest::addColumn<bool>("otherFile");
        QTest::newRow("file order") << false << 0 << false;
        QTest::newRow("file order, to another file") << false << 0 << true;
        QTest::newRow("reversed") << true << 0 << false;
        QTest::newRow("a description larger than a block") << false << (5 << 19) << false;
        QTest::newRow("reversed, a description larger than a block") << true << (5 << 19) << true;
    }
    void rewriteCopiesStoredDescriptions() {
        QFETCH(bool, reversed);
        QFETCH(int, huge);
        QFETCH(bool, otherFile);
        auto base = StoredBase(QStringLiteral("large.mvk"), huge);
        QCOMPARE(int(base->Films.size()), FilmCount);
        QVERIFY(std::all_of(base->Films.begin(), base->Films.end(),
                            [](const auto& f) { return f->Description.isEmpty(); }));
        const QByteArray before = ReadAll(base->FileName);
        QVERIFY(before.size() > 2 * (1 << 20));
        const auto wanted = Contents(*base);
        if (reversed)
            std::reverse(base->Films.begin(), base->Films.end());

        const QString target = otherFile ? Path(QStringLiteral("other.mvk")) : base->FileName;
        base->FullRewrite = 1;
        QVERIFY(base->SaveBase(target));
        if (!reversed)
            QCOMPARE(ReadAll(target), before);
        QCOMPARE(Contents(*base), wanted);
        auto reopened = Open(target);
        QVERIFY(m_prompts.Errors.empty());
        QCOMPARE(Contents(*reopened), wanted);
    }

    // The rewrite fails at each of its file operations in turn; only once it
    // went through does the file change.
    void failedRewriteLeavesTheFile() {
        int failures = 0;
        for (int n = 1;; ++n) {
            const QString step = QStringLiteral("failing step %1").arg(n);
            auto base = StoredBase(QStringLiteral("fail.mvk"), 0);
            const QString file = base->FileName;
            const QByteArray before = ReadAll(file);
            const auto wanted = Contents(*base);
            base->Films.erase(base->Films.begin() + 1);
            base->FullRewrite = 1;
            base->SetModified(true);

            const bool failed = SaveFailsAt<EStreamError>(n, [&] { base->SaveBase(file); });
            if (!failed) {
                QVERIFY(ReadAll(file) != before);
                QCOMPARE(Contents(*Open(file)), Contents(*base));
                break;
            }
            ++failures;
            QVERIFY2(base->GetModified(), qPrintable(step));
            QVERIFY2(ReadAll(file) == before, qPrintable(step));
            QVERIFY2(TempFiles().isEmpty(), qPrintable(step));
            // The films still point at the old file's descriptions.
            QVERIFY2(Contents(*Open(file)) == wanted, qPrintable(step));
            QCOMPARE(base->SaveBase(file), true);
            QCOMPARE(Contents(*Open(file)), Contents(*base));
        }
        // Opening, the blocks, the header, the flush and the rename.
        QVERIFY(failures >= 5);
    }
};

QTEST_MAIN(TestSaveLarge)
#include "tst_savelarge.moc"
