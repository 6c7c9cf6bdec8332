// What the side panes and the recycle bin show, without their widgets:
// plural forms, bin caption and badge lines, the title line, the disk-links
// rows, moving detail rows, snapping, the lazy description read with damaged
// offsets and blocks, and restoring films from the bin.
#include "base/Config.h"
#include "base/FilmClass.h"
#include "base/PaneTexts.h"
#include "base/ZCodec.h"
#include "stored_films.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A base of stored films "Film 0".."Film N-1" on disks 10 + i, with the
// filter items "Все" and "Отмеченные".
struct TFixture {
    TFilmClass base{QString(), false, QStringLiteral("x")};

    // Once the films and the two filter items are added, FilterComboChange builds the tree for
    // filter 0. The modified flag is then cleared so each test sees only its own changes.
    explicit TFixture(int count) {
        AddStoredFilms(base, count);
        base.SearchMasks.Names = {QStringLiteral("Все"), QStringLiteral("Отмеченные")};
        base.SearchMasks.Exprs = {QString(), QStringLiteral("ОТМЕТКА=[отмечен]")};
        base.ViewState.FilterItems = {{QStringLiteral("Все"), 0, std::nullopt},
                                      {QStringLiteral("Отмеченные"), 1, std::nullopt}};
        base.ViewState.FilterIndex = 0;
        base.FilterComboChange();
        base.SetModified(false);
    }
    TFilmType* Film(int i) { return base.Films[size_t(i)].get(); }
    // Every film goes to the bin first and the tree is rebuilt once at the end, since the tests
    // read node counts right after this call.
    void Recycle(std::initializer_list<int> films) {
        for (int i : films)
            base.RecycleFilm(Film(i));
        base.FilterComboChange();
    }
    // Counts how many disk-index entries list the film; the tests expect 0 while it is in the bin
    // and exactly 1 after a restore, never a duplicate.
    int IndexedTimes(const TFilmType* film) {
        int n = 0;
        for (const auto& entry : base.DiskIndex)
            n += int(std::count(entry->Films.begin(), entry->Films.end(), film));
        return n;
    }
};

} // namespace

class TestPaneTexts : public QObject {
    Q_OBJECT

private slots:
    // The rows follow the last two digits. Ending in 1 but not 11 is "one", and ending in 2 to 4
    // but not 12 to 14 is "few". Everything else, including text and the empty string, is "many",
    // and the empty input gets the row name "empty".
    void pluralForm_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("form");
        for (const char* n : {"1", "21", "101", "1001"})
            QTest::newRow(n) << QString::fromLatin1(n) << "one";
        for (const char* n : {"2", "3", "4", "22", "104"})
            QTest::newRow(n) << QString::fromLatin1(n) << "few";
        for (const char* n :
             {"0", "5", "11", "12", "13", "14", "20", "25", "111", "112", "abc", ""})
            QTest::newRow(*n ? n : "empty") << QString::fromLatin1(n) << "many";
    }
    void pluralForm() {
        QFETCH(QString, number);
        QFETCH(QString, form);
        QCOMPARE(PluralForm(number, "one", "few", "many"), form);
    }

    // Counts 1, 3, 12, 22 and 111 exercise each plural form in both the caption and the two badge
    // lines; a count of 0 gives other wording and a badge that is not Full.
    void binCaptionAndBadge_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<bool>("full");
        const QString bin = QStringLiteral("\"Мусорная корзина\"");
        QTest::newRow("one") << 1 << bin + " - содержит 1 удаленный фильм"
                             << "Содержит 1"
                             << "фильм" << true;
        QTest::newRow("three") << 3 << bin + " - содержит 3 удаленных фильма"
                               << "Содержит 3"
                               << "фильма" << true;
        QTest::newRow("twelve") << 12 << bin + " - содержит 12 удаленных фильмов"
                                << "Содержит 12"
                                << "фильмов" << true;
        QTest::newRow("22") << 22 << bin + " - содержит 22 удаленных фильма"
                            << "Содержит 22"
                            << "фильма" << true;
        QTest::newRow("111") << 111 << bin + " - содержит 111 удаленных фильмов"
                             << "Содержит 111"
                             << "фильмов" << true;
        QTest::newRow("empty") << 0 << bin + " - нет удаленных фильмов"
                               << "Нет удаленных"
                               << "фильмов" << false;
    }
    void binCaptionAndBadge() {
        QFETCH(int, count);
        TFilmClass base(QString(), false, QStringLiteral("x"));
        base.DeletedCount = count;
        QTEST(TrashCaption(&base), "caption");
        const TBadgeTexts badge = BadgeTexts(count);
        QTEST(badge.Line1, "line1");
        QTEST(badge.Line2, "line2");
        QTEST(badge.Full, "full");
    }

    // A null base gets its own caption instead of a count.
    void binCaptionWithoutBase() {
        QCOMPARE(TrashCaption(nullptr),
                 QStringLiteral("\"Мусорная корзина\" - база фильмов не выбрана"));
    }

    // Original titles are joined with "/", followed by " | " and the translated titles; a film
    // with no titles still gives the separator.
    void titleLine() {
        TFilmType film;
        film.OriginalTitles.Add("Solaris");
        film.OriginalTitles.Add("Solyaris");
        film.TranslatedTitles.Add("Солярис");
        QCOMPARE(FilmTitleLine(film), QStringLiteral("Solaris/Solyaris | Солярис"));
        TFilmType empty;
        QCOMPARE(FilmTitleLine(empty), QStringLiteral(" | "));
    }

    void linksShowOtherFilmsOfEachNumberedDiskOnce() {
        TFixture f(4);
        // Film 0 has disks 5, 5 and an unnumbered one; films 1 and 2 share 5.
        TFilmType* film = f.Film(0);
        // The film leaves the disk index before its disk numbers change and is added back
        // afterwards, so the index holds it under the new numbers; films 1 and 2 get the same
        // treatment.
        RemoveFilmFromDiskIndex(&f.base.DiskIndex, film);
        film->Disks[0]->Number = 5;
        film->Disks.push_back(std::make_unique<TDiskInfo>());
        film->Disks.back()->Number = 5;
        film->Disks.push_back(std::make_unique<TDiskInfo>());
        film->Disks.back()->Number = -1;
        AddFilmToDiskIndex(&f.base.DiskIndex, film, true);
        for (int i : {1, 2}) {
            RemoveFilmFromDiskIndex(&f.base.DiskIndex, f.Film(i));
            f.Film(i)->Disks[0]->Number = 5;
            AddFilmToDiskIndex(&f.base.DiskIndex, f.Film(i), true);
        }
        f.Film(1)->OriginalTitles.Put(0, "Orig 1");
        f.Film(1)->Details.Put(dlGenre, "драма");
        f.Film(1)->Box = 1;
        f.Film(2)->Box = 7; // outside the box list

        // Disk 5 appears twice on film 0 and the unnumbered disk adds nothing, so one node
        // results. It lists films 1 and 2 once each and leaves out film 0 itself.
        const std::vector<TLinkNode> nodes = LinkNodes(&f.base, film);
        QCOMPARE(int(nodes.size()), 1);
        QCOMPARE(nodes[0].Kind, uint8_t(0));
        QCOMPARE(nodes[0].Number, 5);
        QCOMPARE(int(nodes[0].Children.size()), 2);
        QCOMPARE(nodes[0].Children[0].Film, f.Film(1));
        QCOMPARE(nodes[0].Children[1].Film, f.Film(2));

        const QStringList boxes = {"A", "B"};
        // Tag 10 gives the disk caption on a disk node and the disk count on a film node. Tags 0
        // to 3 are empty on a disk node; on a film node they give the original title, translated
        // title, genre and box name.
        QCOMPARE(LinkCellText(nodes[0], 10, boxes), QStringLiteral("Диск №5"));
        for (int tag : {0, 1, 2, 3})
            QCOMPARE(LinkCellText(nodes[0], tag, boxes), QString());
        const TLinkNode& child = nodes[0].Children[0];
        QCOMPARE(LinkCellText(child, 10, boxes), QStringLiteral(" (1 CD)"));
        QCOMPARE(LinkCellText(child, 0, boxes), QStringLiteral("Orig 1"));
        QCOMPARE(LinkCellText(child, 1, boxes), QStringLiteral("Film 1"));
        QCOMPARE(LinkCellText(child, 2, boxes), QStringLiteral("драма"));
        // Box 1 indexes the list to "B"; film 2's box 7 lies past the two-entry list and gives an
        // empty cell.
        QCOMPARE(LinkCellText(child, 3, boxes), QStringLiteral("B"));
        QCOMPARE(LinkCellText(nodes[0].Children[1], 3, boxes), QString());
        // Film 3 alone on its disk: a disk node without films.
        const std::vector<TLinkNode> alone = LinkNodes(&f.base, f.Film(3));
        QCOMPARE(int(alone.size()), 1);
        QVERIFY(alone[0].Children.empty());
        // A null base yields no nodes at all.
        QVERIFY(LinkNodes(nullptr, film).empty());
    }

    // The element at "from" is taken out and reinserted at "to", shifting the ones between; index
    // 7 lies past the seven elements and leaves the order unchanged.
    void moveRemarkOrder_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("0 to 6") << 0 << 6 << QList<int>{1, 2, 3, 4, 5, 6, 0};
        QTest::newRow("6 to 0") << 6 << 0 << QList<int>{6, 0, 1, 2, 3, 4, 5};
        QTest::newRow("2 to 4") << 2 << 4 << QList<int>{0, 1, 3, 4, 2, 5, 6};
        QTest::newRow("same") << 3 << 3 << QList<int>{0, 1, 2, 3, 4, 5, 6};
        QTest::newRow("outside") << 7 << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6};
    }
    void moveRemarkOrder() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, order);
        TRemarkOrder o{0, 1, 2, 3, 4, 5, 6};
        MoveRemarkOrder(o, from, to);
        QList<int> got(o.begin(), o.end());
        QCOMPARE(got, order);
    }

    // The window's right and bottom edges are 500 and 400. A pane 5 to 9 pixels off an edge is
    // moved to touch it from outside: "above" moves y from 45 to 50, so the pane's bottom meets
    // 100, and "corner" snaps x 508 and y 391 at once. At 10 pixels ("ten away") nothing moves.
    void snapPane_data() {
        QTest::addColumn<QRect>("pane");
        QTest::addColumn<QPoint>("snapped");
        // The main window covers 100..499 x 100..399.
        QTest::newRow("below") << QRect(200, 405, 50, 50) << QPoint(200, 400);
        QTest::newRow("above") << QRect(200, 45, 50, 50) << QPoint(200, 50);
        QTest::newRow("right") << QRect(495, 200, 50, 50) << QPoint(500, 200);
        QTest::newRow("left") << QRect(55, 200, 50, 50) << QPoint(50, 200);
        QTest::newRow("corner") << QRect(508, 391, 50, 50) << QPoint(500, 400);
        QTest::newRow("far") << QRect(700, 700, 50, 50) << QPoint(700, 700);
        QTest::newRow("ten away") << QRect(200, 410, 50, 50) << QPoint(200, 410);
    }
    void snapPane() {
        QFETCH(QRect, pane);
        QTEST(SnapPane(pane, QRect(100, 100, 400, 300)), "snapped");
    }

    // The result is the largest of the selected and unselected font sizes over all modes, here 12
    // from mode 3.
    void largestFontOverAllColumns() {
        TViewModes modes;
        modes[0].SelFSize = 8;
        modes[3].NoSelFSize = 12;
        modes[3].Visible = 0; // hidden columns count too
        QCOMPARE(LargestColumnFont(modes), 12);
    }

    // The block sits after 40 filler bytes with 8 more after it, so the read must use exactly the
    // stored offset and size.
    void descriptionReadLazilyAndKept() {
        QTemporaryDir dir;
        const QByteArray block = CompressBlock("Текст описания");
        QFile file(dir.filePath("b.mvk"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(40, 'x') + block + QByteArray(8, 'y'));
        file.close();
        TFilmType film;
        film.DescriptionOffset = 40;
        film.DescriptionSize = int32_t(block.size());
        QByteArray unpacked;
        // An empty string means success: the compressed block is stored in Description, and the
        // unpacked text comes back through the out parameter.
        QCOMPARE(UnpackFilmDescription(film, file.fileName(), unpacked), QString());
        QCOMPARE(unpacked, QByteArray("Текст описания"));
        QCOMPARE(film.Description, block);
        // Kept with the record: a missing file no longer matters.
        QVERIFY(QFile::remove(file.fileName()));
        QCOMPARE(UnpackFilmDescription(film, file.fileName(), unpacked), QString());
    }

    void damagedDescriptionGivesItsReason_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = CompressBlock("abc");
        // The filler is 10 bytes, so offset 10 is where the bytes begin. Each row breaks one
        // thing: a size far past the file, a negative size, a negative offset, or bytes that are
        // not a compressed block.
        QTest::newRow("past the end") << 10 << 1000000000 << good;
        QTest::newRow("negative size") << 10 << -5 << good;
        QTest::newRow("negative offset") << -10 << 5 << good;
        QTest::newRow("not a block") << 10 << 12 << QByteArray("garbage-garbage");
    }
    void damagedDescriptionGivesItsReason() {
        QFETCH(int, offset);
        QFETCH(int, size);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QFile file(dir.filePath("b.mvk"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(10, 'x') + bytes);
        file.close();
        TFilmType film;
        film.DescriptionOffset = offset;
        film.DescriptionSize = size;
        // Starting with leftover content checks that a failed read empties the output instead of
        // keeping old text.
        QByteArray unpacked = "left over";
        QVERIFY(!UnpackFilmDescription(film, file.fileName(), unpacked).isEmpty());
        QVERIFY(unpacked.isEmpty());
        // A base never saved has no file to read from.
        TFilmType unsaved;
        unsaved.DescriptionOffset = 10;
        unsaved.DescriptionSize = 5;
        QVERIFY(!UnpackFilmDescription(unsaved, QString(), unpacked).isEmpty());
    }

    void restoreFromTheBin() {
        TFixture f(5);
        // Film 3 is due for a whole-record write before it is recycled; after the restore it is
        // the one film whose FixedDirty stays 0.
        f.Film(3)->RecordDirty = 1; // due to be written whole
        f.Recycle({1, 2, 3});
        f.base.SetModified(false);
        QCOMPARE(f.base.DeletedCount, 3);
        QCOMPARE(f.IndexedTimes(f.Film(1)), 0);
        int binChanged = 0;
        f.base.OnRecycleBinChanged = [&] { ++binChanged; };
        // Only marked films are shown: film 2 matches, film 1 does not.
        f.Film(2)->Marked = 255;
        f.base.ViewState.FilterIndex = 1;
        f.base.FilterComboChange();
        // With the marked-only filter on, none of the recycled films has a node yet.
        QCOMPARE(f.base.Tree->NodeCount(), 0);

        // Film 0 was never in the bin, so three of the four are restored. The bin empties and each
        // restored film is back in the disk index once. Only film 2 passes the filter and gets a
        // row, the base is marked modified, and the bin callback fires once for the whole call.
        QCOMPARE(RestoreBinFilms(f.base, {f.Film(1), f.Film(2), f.Film(3), f.Film(0)}), 3);
        QCOMPARE(f.base.DeletedCount, 0);
        QVERIFY(f.base.RecycleBin.empty());
        for (int i : {1, 2, 3}) {
            QCOMPARE(f.Film(i)->Status, uint8_t(FilmStatusNormal));
            QCOMPARE(f.IndexedTimes(f.Film(i)), 1);
        }
        QCOMPARE(f.Film(1)->FixedDirty, uint8_t(1));
        QCOMPARE(f.Film(3)->FixedDirty, uint8_t(0));
        QCOMPARE(f.base.Tree->Model().RowOf(f.Film(1)), -1);
        QVERIFY(f.base.Tree->Model().RowOf(f.Film(2)) >= 0);
        QCOMPARE(f.base.Tree->NodeCount(), 1);
        QVERIFY(f.base.GetModified());
        QCOMPARE(binChanged, 1);
    }

    void restoreWhileDeletedFilmsAreShownAddsNoSecondNode() {
        TFixture f(4);
        f.Recycle({0, 1});
        f.base.ShowDeleted = 1;
        f.base.FilterComboChange();
        QCOMPARE(f.base.Tree->NodeCount(), 4);
        // Recycled films already have nodes while ShowDeleted is on, so restoring them adds none;
        // film 0 listed twice counts once, giving 2.
        QCOMPARE(RestoreBinFilms(f.base, {f.Film(0), f.Film(1), f.Film(0)}), 2);
        QCOMPARE(f.base.Tree->NodeCount(), 4);
        QCOMPARE(f.base.Tree->ShownCount, 4);
        // A second restore of the same films changes nothing.
        f.base.SetModified(false);
        // A film no longer in the bin is not restored again: the call returns 0 and the modified
        // flag stays clear.
        QCOMPARE(RestoreBinFilms(f.base, {f.Film(0)}), 0);
        QVERIFY(!f.base.GetModified());
    }

    // Films shown while deleted are restored together: each run of their
    // rows is repainted once and the list keeps its order.
    void restoredShownFilmsRepaintEachRunOnce() {
        TFixture f(7);
        f.Recycle({1, 2, 3, 5});
        f.base.ShowDeleted = 1;
        f.base.FilterComboChange();
        TFilmTreeModel& model = f.base.Tree->Model();
        // Disks are 10 + i, so descending disk order puts film i at row 6 - i: film 5 at row 1 and
        // films 3, 2 and 1 at rows 3 to 5.
        model.SetSortColumn(ckDiskNumbers, Qt::DescendingOrder);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QCOMPARE(RestoreBinFilms(f.base, {f.Film(5), f.Film(1), f.Film(3), f.Film(2)}), 4);
        // The films are passed out of order, yet their rows form two runs, 1..1 and 3..5, and each
        // run is reported by one dataChanged.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed[0][0].toModelIndex().row(), 1); // film 5
        QCOMPARE(changed[0][1].toModelIndex().row(), 1);
        QCOMPARE(changed[1][0].toModelIndex().row(), 3); // films 3 to 1
        QCOMPARE(changed[1][1].toModelIndex().row(), 5);
        for (int row = 0; row < 7; ++row) {
            QCOMPARE(f.base.Tree->FilmAt(row), f.Film(6 - row));
            QCOMPARE(model.RowOf(f.Film(6 - row)), row);
        }
    }

    void restoredNodesAreSortedIn() {
        TFixture f(6);
        SetDefaultSettings(f.base); // the title column shows the titles
        f.Recycle({0, 2, 4});
        f.base.Tree->Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
        // The films are restored in the order 4, 0, 2 and still end up among the others in
        // ascending title order.
        RestoreBinFilms(f.base, {f.Film(4), f.Film(0), f.Film(2)});
        QStringList titles;
        for (int row = 0; row < f.base.Tree->NodeCount(); ++row)
            titles << f.base.Tree->FilmAt(row)->TranslatedTitles.Get(0);
        QCOMPARE(titles, (QStringList{"Film 0", "Film 1", "Film 2", "Film 3", "Film 4", "Film 5"}));
    }
};

QTEST_GUILESS_MAIN(TestPaneTexts)
#include "tst_panetexts.moc"
