// The main window's look-up lists: the hash beside the sorted list finds the
// names already there exactly as the sorted search of AddGenre does.
#include "base/GenresWork.h"

#include <QTest>
#include <random>

// Each row adds the names in order to a TLookupTexts and, through AddGenre, to a plain list. The
// two lists must come out identical, and list gives the names expected to survive.
class TestLookupTexts : public QObject {
    Q_OBJECT

private slots:
    // Case variants collapse into the spelling added first ("драма"). Ё and Е stay apart. The
    // code-page row expects µ and Greek Μ, and straße and STRASSE, to stay apart too.
    void addKeepsOneOfEachNameInOrder_data() {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("case") << QStringList{"драма", "Драма", "ДРАМА", "Комедия"}
                              << QStringList{"драма", "Комедия"};
        QTest::newRow("ё is not е")
            << QStringList{"Ёлки", "Елки", "ёлки"} << QStringList{"Елки", "Ёлки"};
        QTest::newRow("Latin and Cyrillic")
            << QStringList{"USA", "usa", "Франция", "франция", "Canada"}
            << QStringList{"Франция", "Canada", "USA"};
        QTest::newRow("upper-casing of the code page only")
            << QStringList{"µ", "Μ", "straße", "STRASSE"}
            << QStringList{"µ", "Μ", "straße", "STRASSE"};
    }
    void addKeepsOneOfEachNameInOrder() {
        QFETCH(QStringList, added);
        QFETCH(QStringList, list);
        TLookupTexts texts;
        QStringList sorted;
        for (const QString& name : added) {
            texts.Add(name);
            AddGenre(sorted, name);
        }
        QCOMPARE(texts.List(), sorted);
        QCOMPARE(QSet<QString>(texts.List().begin(), texts.List().end()),
                 QSet<QString>(list.begin(), list.end()));
    }

    // Many names from a small alphabet, so case variants and near names meet.
    void sameListAsAddGenreForManyNames() {
        // A small alphabet with case pairs, ё/е and a space or hyphen, so among 3000 names of one
        // to four letters duplicates and case variants come up often.
        const QString letters = QStringLiteral("аАеЕёЁиИйЙaAeE -");
        // A fixed seed of 3 gives the same names on every run, so any difference from AddGenre can
        // be reproduced.
        std::mt19937 random(3);
        TLookupTexts texts;
        QStringList sorted;
        for (int i = 0; i < 3000; ++i) {
            QString name;
            for (int n = 1 + int(random() % 4); n > 0; --n)
                name += letters[qsizetype(random() % letters.size())];
            texts.Add(name);
            AddGenre(sorted, name);
        }
        QCOMPARE(texts.List(), sorted);
    }
};

QTEST_MAIN(TestLookupTexts)
#include "tst_lookuptexts.moc"
