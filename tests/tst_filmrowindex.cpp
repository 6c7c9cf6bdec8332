// The film list's own index of films to rows (an open-addressing table), and
// the sorted list taking many films at once: the new films are placed among
// the ranked ones instead of sorting everything again, and the result must be
// the order a stable sort of the old rows followed by the new films gives.
#include "base/FilmModel.h"
#include "base/FilmRowIndex.h"
#include "base/FilmTexts.h"

#include <QtTest>
#include <algorithm>
#include <random>
#include <unordered_map>

namespace {

// Addresses only: the index never reads a film.
const TFilmType* Fake(uintptr_t n) {
    return reinterpret_cast<const TFilmType*>(uintptr_t(0x10000) + n * 8);
}

TViewModes Modes() {
    TViewModes modes;
    for (int i = 0; i < TFilmTreeModel::ColumnCount; ++i) {
        modes[size_t(i)].ID = uint8_t(i);
        modes[size_t(i)].Visible = 1;
    }
    return modes;
}

} // namespace

class TestFilmRowIndex : public QObject {
    Q_OBJECT

private slots:
    // Random inserts, erases and row changes against a hash map, over a key
    // range small enough that the table fills, wraps around and erases from
    // the middle of runs of taken slots.
    void matchesAMap_data() {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("operations");
        QTest::newRow("few keys, many changes") << 40 << 20000;
        QTest::newRow("growing table") << 5000 << 30000;
    }
    void matchesAMap() {
        QFETCH(int, keys);
        QFETCH(int, operations);
        TFilmRowIndex index;
        std::unordered_map<const TFilmType*, uint32_t> reference;
        std::mt19937 random(2004);
        for (int i = 0; i < operations; ++i) {
            const TFilmType* film = Fake(random() % uint32_t(keys));
            const uint32_t row = random() % 1000;
            switch (random() % 4) {
            case 0:
            case 1:
                QCOMPARE(index.Insert(film, row), reference.emplace(film, row).second);
                break;
            case 2:
                QCOMPARE(index.Erase(film), reference.erase(film) == 1);
                break;
            default:
                index.SetRow(film, row);
                if (const auto it = reference.find(film); it != reference.end())
                    it->second = row;
            }
            QCOMPARE(index.Size(), reference.size());
        }
        for (int k = 0; k < keys; ++k) {
            const auto it = reference.find(Fake(uintptr_t(k)));
            QCOMPARE(index.Contains(Fake(uintptr_t(k))), it != reference.end());
            QCOMPARE(index.RowOf(Fake(uintptr_t(k))),
                     it == reference.end() ? TFilmRowIndex::NoRow : it->second);
        }
        index.Clear();
        QCOMPARE(index.Size(), size_t(0));
        QVERIFY(!index.Contains(Fake(0)));
    }

    // Films added to a list sorted by title (fewer than half of it, so they
    // are merged in), with titles that repeat, against a stable sort.
    void addedFilmsMergeLikeAStableSort_data() {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("order");
        QTest::newRow("a few into many") << 600 << 25 << int(Qt::AscendingOrder);
        QTest::newRow("almost half") << 400 << 190 << int(Qt::AscendingOrder);
        QTest::newRow("descending") << 500 << 120 << int(Qt::DescendingOrder);
    }
    void addedFilmsMergeLikeAStableSort() {
        QFETCH(int, shown);
        QFETCH(int, added);
        QFETCH(int, order);
        const TViewModes modes = Modes();
        TFilmTreeModel model(&modes);
        std::vector<std::unique_ptr<TFilmType>> films;
        std::mt19937 random(1999);
        const QStringList words = {QStringLiteral("Ёжик"),   QStringLiteral("ежик"),
                                   QStringLiteral("Аврора"), QStringLiteral("zebra"),
                                   QStringLiteral("Zebra"),  QStringLiteral("Яблоко"),
                                   QStringLiteral("10"),     QStringLiteral("9")};
        auto make = [&] {
            auto film = NewFilm();
            film->TranslatedTitles.Add(words[int(random() % uint32_t(words.size()))] + u' ' +
                                       words[int(random() % uint32_t(words.size()))]);
            films.push_back(std::move(film));
            return films.back().get();
        };
        std::vector<TFilmType*> first;
        for (int i = 0; i < shown; ++i)
            first.push_back(make());
        model.SetFilms(first);
        model.SetSortColumn(ckTitle, Qt::SortOrder(order));

        std::vector<TFilmType*> expected;
        for (int row = 0; row < model.NodeCount(); ++row)
            expected.push_back(model.FilmAt(row));
        std::vector<TFilmType*> more;
        for (int i = 0; i < added; ++i)
            more.push_back(make());
        model.AddFilms(more);

        expected.insert(expected.end(), more.begin(), more.end());
        const int sign = order == Qt::AscendingOrder ? 1 : -1;
        std::stable_sort(expected.begin(), expected.end(), [&](TFilmType* a, TFilmType* b) {
            return sign * model.CompareFilms(a, b, ckTitle) < 0;
        });
        QCOMPARE(model.NodeCount(), int(expected.size()));
        for (int row = 0; row < model.NodeCount(); ++row) {
            QCOMPARE(model.FilmAt(row), expected[size_t(row)]);
            QCOMPARE(model.RowOf(expected[size_t(row)]), row);
        }
    }
};

QTEST_GUILESS_MAIN(TestFilmRowIndex)
#include "tst_filmrowindex.moc"
