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

// Gives the film Value in column Kind: titles carry it as digits, so the
// collator orders them as the numbers.
void SetValue(TFilmType& film, int kind, int value) {
    switch (kind) {
    case ckTitle:
        film.TranslatedTitles.Put(0,
                                  QStringLiteral("Фильм %1").arg(value, 5, 10, QLatin1Char('0')));
        break;
    case ckCreated:
        film.Created = value;
        break;
    case ckModified:
        film.Modified = value;
        break;
    case ckDiskNumbers:
        film.Disks.front()->Number = value;
        break;
    }
}

} // namespace

class TestFilmSort : public QObject {
    Q_OBJECT
private slots:
    void sortAgainAfterChange_data();
    void sortAgainAfterChange();
    void manyMergesKeepTheOrder_data();
    void manyMergesKeepTheOrder();
    void singleFilmJoinsAfterEdits_data();
    void singleFilmJoinsAfterEdits();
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
        // Each retitled film moved to its place at once.
        QVERIFY2(f.Rows() == expected, qPrintable(QStringLiteral("round %1, placed").arg(round)));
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

void TestFilmSort::singleFilmJoinsAfterEdits_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("bulk");
    const std::pair<int, const char*> kinds[] = {{ckTitle, "title"},
                                                 {ckCreated, "created"},
                                                 {ckModified, "modified"},
                                                 {ckDiskNumbers, "disk"}};
    for (const auto& [kind, name] : kinds)
        for (const int order : {int(Qt::AscendingOrder), int(Qt::DescendingOrder)})
            for (const bool bulk : {false, true})
                QTest::addRow("%s, %s, %s", name, order == Qt::AscendingOrder ? "up" : "down",
                              bulk ? "rows changed" : "film changed")
                    << kind << order << bulk;
}

// Films whose value in the sort column changed (one edit each, or a command
// over several rows), then a single film joins by a binary search over the
// rows: the list is that of the same films sorted afresh, every row is
// found at its place, and the focus follows the edited film.
void TestFilmSort::singleFilmJoinsAfterEdits() {
    QFETCH(int, kind);
    QFETCH(int, order);
    QFETCH(bool, bulk);
    const auto direction = Qt::SortOrder(order);
    Fixture f;
    const int count = 40;
    for (int i = 0; i < count; ++i)
        SetValue(*f.Add(QString(), 0), kind, (i * 17) % count * 10);
    f.ShowAll();
    f.model.SetSortColumn(kind, direction);
    auto value = [&](const TFilmType* film) { return f.model.FilmText(film, kind).trimmed(); };
    auto valueOf = [&](const TFilmType* film) {
        switch (kind) {
        case ckCreated:
            return int(film->Created);
        case ckModified:
            return int(film->Modified);
        case ckDiskNumbers:
            return film->Disks.front()->Number;
        default:
            return film->TranslatedTitles.Get(0).mid(6).toInt();
        }
    };
    auto sortedAfresh = [&] {
        std::vector<TFilmType*> rows = f.Rows();
        std::stable_sort(rows.begin(), rows.end(), [&](TFilmType* a, TFilmType* b) {
            return direction == Qt::AscendingOrder ? valueOf(a) < valueOf(b)
                                                   : valueOf(b) < valueOf(a);
        });
        QStringList values;
        for (const TFilmType* film : rows)
            values << value(film);
        return values;
    };
    auto shown = [&] {
        QStringList values;
        for (const TFilmType* film : f.Rows())
            values << value(film);
        return values;
    };
    // To either end and into the middle.
    const std::vector<std::pair<int, int>> edits{{3, 1000}, {4, 5}, {20, 155}};
    TFilmType* focused = f.model.FilmAt(edits.front().first);
    const QPersistentModelIndex focus = f.model.index(edits.front().first, 0);
    std::vector<TFilmType*> edited;
    for (const auto& [row, to] : edits)
        edited.push_back(f.model.FilmAt(row));
    for (size_t i = 0; i < edits.size(); ++i) {
        SetValue(*edited[i], kind, edits[i].second);
        if (!bulk)
            f.model.FilmChanged(edited[i]);
    }
    if (bulk)
        f.model.RowsChanged({3, 4, 20});
    // Sorted by a text, rows changed together are checked when a film is
    // placed next; every other change shows in place at once.
    if (!bulk || kind != ckTitle)
        QCOMPARE(shown(), sortedAfresh());

    f.model.AddFilm(f.Add(QString(), 0));
    SetValue(*f.films.back(), kind, 205);
    f.model.FilmChanged(f.films.back().get());
    TFilmType* joined = f.Add(QString(), 0);
    SetValue(*joined, kind, 215);
    const int row = f.model.AddFilm(joined);
    QCOMPARE(f.model.FilmAt(row), joined);
    QCOMPARE(shown(), sortedAfresh());
    QCOMPARE(f.model.NodeCount(), count + 2);
    for (int r = 0; r < f.model.NodeCount(); ++r)
        QCOMPARE(f.model.RowOf(f.model.FilmAt(r)), r);
    QCOMPARE(focus.row(), f.model.RowOf(focused));
}

QTEST_MAIN(TestFilmSort)
#include "tst_filmsort.moc"
