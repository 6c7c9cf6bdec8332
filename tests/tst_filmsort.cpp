// Sorting the film list by a text column again after the films or the column
// settings changed: the list remembers how it ordered the keys last time, and
// each change must make it order them afresh. The expected order is a stable
// sort of the rows as they stood, by the display collator.
#include "base/FilmModel.h"
#include "base/FilmTexts.h"

#include <QtTest>
#include <algorithm>

namespace {

TViewModes Modes() {
    TViewModes modes;
    for (int i = 0; i < TFilmTreeModel::ColumnCount; ++i) {
        modes[size_t(i)].ID = uint8_t(i);
        modes[size_t(i)].Visible = 1;
    }
    return modes;
}

std::unique_ptr<TFilmType> Film(const QString& title, double created) {
    auto film = NewFilm();
    film->TranslatedTitles.Add(title);
    film->Created = created;
    return film;
}

enum Change {
    chNone,
    chRetitled,      // a film's title changed and was announced
    chAdded,         // a film was added at its sorted place
    chOtherTextSort, // sorted by another text column in between
    chViewModes,     // the column settings changed
    chReshown,       // the list was filled again with one film more
    chRemoved,       // a film left the list
    chDescending,    // the same column, the other direction
};

struct Fixture {
    TViewModes modes = Modes();
    std::vector<std::unique_ptr<TFilmType>> films;
    TFilmTreeModel model{&modes};

    TFilmType* Add(const QString& title, double created) {
        films.push_back(Film(title, created));
        return films.back().get();
    }
    void ShowAll() {
        std::vector<TFilmType*> shown;
        for (auto& f : films)
            shown.push_back(f.get());
        model.SetFilms(std::move(shown));
    }
    std::vector<TFilmType*> Rows() const {
        std::vector<TFilmType*> rows;
        for (int row = 0; row < model.NodeCount(); ++row)
            rows.push_back(model.FilmAt(row));
        return rows;
    }
    QStringList Titles(const std::vector<TFilmType*>& rows) const {
        QStringList out;
        for (const TFilmType* f : rows)
            out << f->TranslatedTitles.Get(0);
        return out;
    }
};

} // namespace

class TestFilmSort : public QObject {
    Q_OBJECT
private slots:
    void sortAgainAfterChange_data();
    void sortAgainAfterChange();
    void manyMergesKeepTheOrder_data();
    void manyMergesKeepTheOrder();
};

void TestFilmSort::sortAgainAfterChange_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("nothing changed") << int(chNone);
    QTest::newRow("retitled") << int(chRetitled);
    QTest::newRow("added") << int(chAdded);
    QTest::newRow("other text column") << int(chOtherTextSort);
    QTest::newRow("column settings") << int(chViewModes);
    QTest::newRow("shown again with more") << int(chReshown);
    QTest::newRow("removed") << int(chRemoved);
    QTest::newRow("descending") << int(chDescending);
}

void TestFilmSort::sortAgainAfterChange() {
    QFETCH(int, change);
    Fixture f;
    // Equal titles but for case, so ties show whether the sort is stable; the
    // dates put the rows in another order between the text sorts.
    const QStringList titles{"Мост", "арка", "МОСТ", "Вокзал", "Арка", "мост", "Бульвар"};
    for (int i = 0; i < titles.size(); ++i)
        f.Add(titles[i], double((i * 5) % titles.size()));
    f.ShowAll();
    f.model.SetSortColumn(ckTitle, Qt::AscendingOrder);

    Qt::SortOrder order = Qt::AscendingOrder;
    switch (change) {
    case chRetitled:
        // From the middle of the list to its end.
        f.films[1]->TranslatedTitles.Put(0, "Яхта");
        f.model.FilmChanged(f.films[1].get());
        break;
    case chAdded:
        f.model.AddFilm(f.Add("Вокзал", -1));
        break;
    case chOtherTextSort:
        f.model.SetSortColumn(ckOriginalTitle, Qt::AscendingOrder);
        break;
    case chViewModes:
        f.modes[ckTitle].BefText = "м";
        f.model.ViewModesChanged();
        break;
    case chReshown:
        f.Add("Ворота", 100); // between others, so a rank of 0 would show
        f.ShowAll();
        break;
    case chRemoved:
        f.model.RemoveFilm(f.films[0].get());
        break;
    case chDescending:
        order = Qt::DescendingOrder;
        break;
    }
    f.model.SetSortColumn(ckCreated, Qt::AscendingOrder);

    std::vector<TFilmType*> expected = f.Rows();
    std::stable_sort(expected.begin(), expected.end(), [&](TFilmType* a, TFilmType* b) {
        const QString& x = f.model.FilmText(a, ckTitle);
        const QString& y = f.model.FilmText(b, ckTitle);
        return order == Qt::AscendingOrder ? DisplayCollator().compare(x, y) < 0
                                           : DisplayCollator().compare(y, x) < 0;
    });
    f.model.SetSortColumn(ckTitle, order);
    QCOMPARE(f.Titles(f.Rows()), f.Titles(expected));
    // Equal titles are told apart by the film, not only by the text.
    QVERIFY(f.Rows() == expected);
}

void TestFilmSort::manyMergesKeepTheOrder_data() {
    QTest::addColumn<int>("order");
    QTest::newRow("ascending") << int(Qt::AscendingOrder);
    QTest::newRow("descending") << int(Qt::DescendingOrder);
}

// Films added to a sorted list and films retitled, round after round: each
// time the new rows are placed among those ranked before. Titles share long
// beginnings, so most comparisons go past the first bytes of the keys; the
// order must stay that of a stable sort of the rows as they stood.
void TestFilmSort::manyMergesKeepTheOrder() {
    QFETCH(int, order);
    const auto direction = Qt::SortOrder(order);
    Fixture f;
    uint32_t seed = 11;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const QStringList stems{"Приключения Шерлока Холмса", "приключения шерлока холмса",
                            "Приключения", "Приключения Электроника", "Аватар"};
    auto title = [&] {
        return stems[int(next(uint32_t(stems.size())))] + QString::number(next(7));
    };
    for (int i = 0; i < 40; ++i)
        f.Add(title(), i);
    f.ShowAll();
    f.model.SetSortColumn(ckTitle, direction);
    auto expectedFrom = [&](std::vector<TFilmType*> rows) {
        std::stable_sort(rows.begin(), rows.end(), [&](TFilmType* a, TFilmType* b) {
            const QString& x = f.model.FilmText(a, ckTitle);
            const QString& y = f.model.FilmText(b, ckTitle);
            return direction == Qt::AscendingOrder ? DisplayCollator().compare(x, y) < 0
                                                   : DisplayCollator().compare(y, x) < 0;
        });
        return rows;
    };
    for (int round = 0; round < 30; ++round) {
        // Retitled films, then a sort by title again.
        for (int k = 0; k < 3; ++k) {
            TFilmType* film = f.model.FilmAt(int(next(uint32_t(f.model.NodeCount()))));
            film->TranslatedTitles.Put(0, title());
            f.model.FilmChanged(film);
        }
        std::vector<TFilmType*> expected = expectedFrom(f.Rows());
        f.model.SetSortColumn(ckTitle, direction);
        QVERIFY2(f.Rows() == expected, qPrintable(QStringLiteral("round %1, retitled").arg(round)));
        // Films added at once go in with the list's own sort.
        std::vector<TFilmType*> rows = f.Rows();
        std::vector<TFilmType*> added;
        for (int k = 0; k < 4; ++k)
            added.push_back(f.Add(title(), 100 + round));
        rows.insert(rows.end(), added.begin(), added.end());
        expected = expectedFrom(rows);
        f.model.AddFilms(added);
        QVERIFY2(f.Rows() == expected, qPrintable(QStringLiteral("round %1, added").arg(round)));
    }
}

QTEST_MAIN(TestFilmSort)
#include "tst_filmsort.moc"
