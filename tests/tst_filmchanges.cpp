// The change list a save in place walks instead of every film: which films
// it holds, and that a save finds the changes of its own base and only those.
#include "basefile_kit.h"

#include "base/FilmChanges.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

class TestFilmChanges : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    TRecordingHost m_host;
    TScriptedPrompts m_prompts;

    static bool Listed(const TFilmType* film) {
        const auto films = FilmChanges::Films();
        return std::find(films.begin(), films.end(), film) != films.end();
    }

    // A base of Count films written whole and read back from its file.
    std::unique_ptr<TFilmClass> StoredBase(const QString& name, int count = 3) {
        const QString file = m_dir.filePath(name);
        {
            TFilmClass base(QString(), false, QString(), &m_host, &m_prompts);
            base.FullRewrite = 1;
            for (int i = 0; i < count; ++i)
                AddFilm(base, MakeFilm(QStringLiteral("Фильм %1").arg(i), 1, 1));
            [&] { QVERIFY(base.SaveBase(file)); }();
        }
        return std::make_unique<TFilmClass>(file, true, file, &m_host, &m_prompts);
    }

    static void Toggle(TFilmType& film) {
        film.Viewed = film.Viewed ? 0 : 255;
        film.FixedDirty = 1;
    }

private slots:
    void init() { FileLayer::FailAt(0); }

    // New and marked films are listed; a read or saved base leaves none of
    // its films behind, and a freed film leaves the list.
    void whatTheListHolds() {
        const size_t before = FilmChanges::Films().size();
        auto base = StoredBase(QStringLiteral("held.mvk"), 50);
        QCOMPARE(FilmChanges::Films().size(), before);

        TFilmType& stored = *base->Films[7];
        QVERIFY(!Listed(&stored));
        stored.RecordDirty = 1;
        stored.RecordDirty = 1;
        QVERIFY(Listed(&stored));
        QCOMPARE(FilmChanges::Films().size(), before + 1);

        TFilmType* added = AddFilm(*base, MakeFilm(QStringLiteral("Новый")));
        QVERIFY(Listed(added));
        QVERIFY(base->SaveBase(base->FileName));
        QVERIFY(!Listed(&stored));
        QVERIFY(!Listed(added));
        QCOMPARE(FilmChanges::Films().size(), before);

        auto loose = NewFilm();
        const TFilmType* gone = loose.get();
        QVERIFY(Listed(gone));
        loose.reset();
        QVERIFY(!Listed(gone));
        QCOMPARE(FilmChanges::Films().size(), before);
    }

    // Two open bases with changes: each save writes its own films only, and
    // the other base's changes wait on the list for their own save.
    void eachBaseSavesItsOwnChanges() {
        auto first = StoredBase(QStringLiteral("first.mvk"));
        auto second = StoredBase(QStringLiteral("second.mvk"));
        const QByteArray secondBefore = ReadAll(second->FileName);
        Toggle(*first->Films[1]);
        Toggle(*second->Films[2]);

        QVERIFY(first->SaveBase(first->FileName));
        QCOMPARE(ReadAll(second->FileName), secondBefore);
        QVERIFY(!Listed(first->Films[1].get()));
        QVERIFY(Listed(second->Films[2].get()));
        QCOMPARE(second->Films[2]->FixedDirty, uint8_t(1));

        QVERIFY(second->SaveBase(second->FileName));
        QVERIFY(!Listed(second->Films[2].get()));
        const QByteArray after = ReadAll(second->FileName);
        QCOMPARE(after.size(), secondBefore.size());
        QCOMPARE(uint8_t(after[second->Films[2]->RecordOffset + 12 + 2]), second->Films[2]->Viewed);

        for (auto* base : {first.get(), second.get()}) {
            TFilmClass again(base->FileName, true, base->FileName, &m_host, &m_prompts);
            for (size_t i = 0; i < again.Films.size(); ++i)
                QCOMPARE(Describe(*again.Films[i]), Describe(*base->Films[i]));
        }
    }

    // A film whose remembered place in the list no longer holds (the list
    // changed since the last read or save) is still found and written.
    void filmFoundAfterTheListChanged() {
        auto base = StoredBase(QStringLiteral("moved.mvk"), 6);
        for (auto& film : base->Films)
            film->ListIndex = 0;
        Toggle(*base->Films[4]);
        base->Films[2]->Marked = 255;
        base->Films[2]->FixedDirty = 1;
        QVERIFY(base->SaveBase(base->FileName));
        QCOMPARE(base->Films[4]->FixedDirty, uint8_t(0));
        TFilmClass again(base->FileName, true, base->FileName, &m_host, &m_prompts);
        QCOMPARE(again.Films[4]->Viewed, base->Films[4]->Viewed);
        QCOMPARE(again.Films[2]->Marked, uint8_t(255));
    }
};

QTEST_MAIN(TestFilmChanges)
#include "tst_filmchanges.moc"
