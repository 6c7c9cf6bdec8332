// The base information window: the disk-number grid (cells, scrolling,
// resizing), moving a disk's films to another number with its checks, the
// fragmentation figures, the film lists, and its menu items.
#include "base/BaseInfo.h"
#include "base/FilmClass.h"
#include "base/FilmStore.h"
#include "base/MyUtils.h"
#include "list_kit.h"
#include "script_prompts.h"
#include "settings/Statistic.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <deque>

namespace {

// A film with one disk per number, titled Title.
TFilmType* AddFilm(TFilmClass& base, const QString& title, std::initializer_list<int> numbers,
                   uint8_t status = FilmStatusNormal) {
    // Each call gives the film the next id from the base's LastFilmId counter, so ids stay unique
    // within a base, and gives it a translated title and an original title with " (orig)"
    // appended. filmListCells checks that suffix.
    base.Films.push_back(NewFilm());
    TFilmType* film = base.Films.back().get();
    film->FilmId = ++base.LastFilmId;
    film->TranslatedTitles.Add(title);
    film->OriginalTitles.Add(title + QStringLiteral(" (orig)"));
    film->Status = status;
    // A film from NewFilm already carries a disk, since the stored copy further down writes
    // Disks[0] straight away. Clearing first means an empty number list yields a film with no
    // disks at all, which noNumberedDisks and filmListSort rely on.
    film->Disks.clear();
    for (int n : numbers) {
        film->Disks.push_back(std::make_unique<TDiskInfo>());
        film->Disks.back()->Number = n;
    }
    // Without this registration FindDiskEntry, the grid cells and the usage caption would not see
    // the film's numbers.
    AddFilmToDiskIndex(&base.DiskIndex, film, true);
    return film;
}

// Reads the model in display order, one first translated title per row, so comparing the result
// checks both the content and the sort.
QStringList Titles(const TBaseInfoFilmModel& model) {
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles << model.FilmAt(row)->TranslatedTitles.Get(0);
    return titles;
}

} // namespace

// Each test gets a fresh main form and a new base created through its menu command. Input-box
// answers are scripted through m_answers, and message answers through m_prompts.
class TestBaseInfo : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    // Records the text of every prompt and serves the queued message answers. cleanup fails the
    // test when Unexpected is set.
    TScriptPrompts m_prompts;
    std::unique_ptr<TForm1> m_form;
    TFilmClass* m_base = nullptr;
    // Consumed front first by InputQuery. An empty queue also counts as a cancel. cleanup requires
    // the queue to be drained, so a test must queue exactly the answers the window asks for.
    std::deque<QString> m_answers; // input box; "<cancel>" cancels

    // The statistic dialog belongs to m_form, so each init gets a new one and window state such as
    // FirstNumber starts over with the form.
    TStatisticForm& Form() { return m_form->StatisticDialog(); }

private slots:
    void initTestCase() {
        // Test mode and a temporary INI path keep everything the window saves out of the user's
        // real settings for the whole run.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    void init() {
        // The base is created through the menu command and only then read from ActiveBase. The
        // order matters: reading ActiveBase before the click would find no base.
        m_form = NewScriptedForm(m_prompts);
        m_form->CreateBaseMenuItemClick();
        m_base = ActiveBase;
        QVERIFY(m_base);
        m_answers.clear();
        // Replaces the real input box. Each call logs "caption | prompt" into the prompt texts,
        // which changeDiskCommand later checks. A "<cancel>" entry is popped before returning
        // nullopt, so any answers queued after it still line up.
        Form().InputQuery = [this](const QString& caption,
                                   const QString& prompt) -> std::optional<QString> {
            m_prompts.Texts << caption + QStringLiteral(" | ") + prompt;
            if (m_answers.empty() || m_answers.front() == QStringLiteral("<cancel>")) {
                if (!m_answers.empty())
                    m_answers.pop_front();
                return std::nullopt;
            }
            const QString answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        };
    }

    void cleanup() {
        // Checks run in this order: no unexpected prompt, then all scripted answers used. The
        // modified flag is cleared before the form is destroyed, because most tests leave the base
        // changed.
        QVERIFY2(!m_prompts.Unexpected, qPrintable(m_prompts.Texts.join(" | ")));
        QVERIFY(m_answers.empty());
        m_base->SetModified(false);
        m_form.reset();
    }

    // ------------------------------------------------------------- core

    void gridCells_data() {
        // The grid always has 6 rows, so FillDiskGrid must return 6 × columns cells numbered
        // first, first+1, and so on.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<int>>("used"); // cell indexes with an entry
        // The films below use numbers 0, 5, 9 and 53. Starting from 0, those numbers sit at the
        // cell indexes of the same value.
        QTest::newRow("from 0") << 0 << 9 << QList<int>{0, 5, 9, 53};
        // Starting from 3, the cells cover numbers 3..56: 5 falls at index 2, 9 at index 6 and 53
        // at index 50, while 0 is out of view.
        QTest::newRow("from 3") << 3 << 9 << QList<int>{2, 6, 50};
        // With one column there are six cells, numbers 4..9, so only 5 (index 1) and 9 (index 5)
        // have entries.
        QTest::newRow("one column") << 4 << 1 << QList<int>{1, 5};
        // Cells 60..113 lie past every used number, so no cell has an entry.
        QTest::newRow("past the last") << 60 << 9 << QList<int>{};
    }
    void gridCells() {
        QFETCH(int, first);
        QFETCH(int, columns);
        QFETCH(QList<int>, used);
        TFilmClass base(QString(), false, QStringLiteral("x"));
        AddFilm(base, "a", {0, 5});
        AddFilm(base, "b", {9, 53});
        // Each cell's Entry is the index entry for that cell's number, or null when no film uses
        // the number.
        const auto cells = FillDiskGrid(first, columns, base.DiskIndex);
        QCOMPARE(int(cells.size()), 6 * columns);
        for (int k = 0; k < int(cells.size()); ++k) {
            QCOMPARE(cells[size_t(k)].Number, first + k);
            QCOMPARE(cells[size_t(k)].Entry != nullptr, used.contains(k));
            if (cells[size_t(k)].Entry)
                QCOMPARE(cells[size_t(k)].Entry->Number, first + k);
        }
    }

    // The first number never lets the last cell pass the largest number.
    void gridLimits() {
        // Zero columns is raised to one, so the grid is never empty.
        QCOMPARE(ValidGridColumns(0), 1);
        // A negative first number is clamped up to 0.
        QCOMPARE(ClampFirstNumber(-5, 9), 0);
        // With 9 columns the grid shows 54 numbers, so the highest allowed first number is
        // MaxDiskNumber − 53, and the last cell lands exactly on MaxDiskNumber. The 64-bit
        // argument checks that values above the int32 range are clamped too.
        QCOMPARE(ClampFirstNumber(int64_t(MaxDiskNumber), 9), MaxDiskNumber - 53);
        const auto cells = FillDiskGrid(ClampFirstNumber(MaxDiskNumber, 9), 9, TDiskIndex());
        QCOMPARE(cells.back().Number, MaxDiskNumber);
        // Paging down from the last possible page leaves the first number where it is.
        const TGridScrollResult r =
            ScrollDiskGrid(TGridScroll::PageDown, MaxDiskNumber - 53, 9, 0, 0);
        QCOMPARE(r.FirstNumber, MaxDiskNumber - 53);
    }

    void scroll_data() {
        QTest::addColumn<TGridScroll>("action");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("swallowed");
        using S = TGridScroll;
        // All rows use 9 columns. Paging down moves by one whole row (0 → 9) wherever the cursor
        // is. The wheel does the same (18 → 27).
        QTest::newRow("page down") << S::PageDown << 0 << 2 << 2 << 9 << false;
        QTest::newRow("wheel down") << S::WheelDown << 18 << 0 << 0 << 27 << false;
        // Down scrolls only from the bottom row (row 5). From row 4 the cursor just moves inside
        // the grid, so the first number stays 0.
        QTest::newRow("down, last row") << S::Down << 0 << 5 << 3 << 9 << false;
        QTest::newRow("down, other row") << S::Down << 0 << 4 << 3 << 0 << false;
        // Paging up moves back one row (20 → 11) and is clamped at 0 (4 → 0, not −5).
        QTest::newRow("page up") << S::PageUp << 20 << 3 << 0 << 11 << false;
        QTest::newRow("page up, not below 0") << S::PageUp << 4 << 3 << 0 << 0 << false;
        // At number 0 on the top row there is nowhere to scroll, so the key is reported as
        // swallowed and the first number stays 0.
        QTest::newRow("page up at 0, first row") << S::PageUp << 0 << 0 << 4 << 0 << true;
        QTest::newRow("up at 0, first row") << S::Up << 0 << 0 << 4 << 0 << true;
        QTest::newRow("left at 0, first row") << S::Left << 0 << 0 << 4 << 0 << true;
        QTest::newRow("wheel up at 0, first row") << S::WheelUp << 0 << 0 << 0 << 0 << true;
        // On a lower row at 0, Up is not swallowed and only moves the cursor.
        QTest::newRow("up at 0, other row") << S::Up << 0 << 2 << 0 << 0 << false;
        // Up from the top row moves by one row: 10 → 1.
        QTest::newRow("up, first row") << S::Up << 10 << 0 << 0 << 1 << false;
        // Right and Left scroll by a single number, and only from the edge columns: Right from
        // column 8 goes 10 → 11, Left from column 0 goes 10 → 9. Right from column 7 changes
        // nothing.
        QTest::newRow("right, last column") << S::Right << 10 << 3 << 8 << 11 << false;
        QTest::newRow("right, other column") << S::Right << 10 << 3 << 7 << 10 << false;
        QTest::newRow("left, first column") << S::Left << 10 << 3 << 0 << 9 << false;
    }
    void scroll() {
        QFETCH(TGridScroll, action);
        QFETCH(int, first);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, expected);
        QFETCH(bool, swallowed);
        const TGridScrollResult r = ScrollDiskGrid(action, first, 9, row, column);
        QCOMPARE(r.FirstNumber, expected);
        QCOMPARE(r.Swallowed, swallowed);
    }

    void diskAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("number");
        // An empty answer counts as a cancel rather than an invalid number. No error message
        // follows, as the "empty" row of changeDiskCommand shows.
        QTest::newRow("empty") << "" << int(TDiskAnswer::Cancel) << 0;
        QTest::newRow("12") << "12" << int(TDiskAnswer::Valid) << 12;
        // The largest int32 value is accepted. One more, a negative value or text is Invalid. The
        // parsed number is only compared when the answer is Valid.
        QTest::newRow("largest") << "2147483647" << int(TDiskAnswer::Valid) << MaxDiskNumber;
        QTest::newRow("too large") << "2147483648" << int(TDiskAnswer::Invalid) << 0;
        QTest::newRow("-1") << "-1" << int(TDiskAnswer::Invalid) << 0;
        QTest::newRow("abc") << "abc" << int(TDiskAnswer::Invalid) << 0;
    }
    void diskAnswers() {
        QFETCH(QString, answer);
        QFETCH(int, kind);
        QFETCH(int, number);
        int32_t parsed = 0;
        QCOMPARE(int(ParseDiskNumber(answer, parsed)), kind);
        if (kind == int(TDiskAnswer::Valid))
            QCOMPARE(parsed, number);
    }

    // The caption counts the used numbers and the unused numbers below the largest used one. With
    // disks 0, 2 and 5 that gives 3 used, and 1, 3 and 4 free, so 3 free.
    void usageCaption() {
        TFilmClass base(QString(), false, QStringLiteral("x"));
        QCOMPARE(DiskUsageCaption(base.DiskIndex),
                 QString("Использовано номеров - 0 / Свободных промежуточных номеров - 0"));
        AddFilm(base, "a", {0, 2});
        AddFilm(base, "b", {5});
        QCOMPARE(DiskUsageCaption(base.DiskIndex),
                 QString("Использовано номеров - 3 / Свободных промежуточных номеров - 3"));
    }

    // Moving a disk marks the base modified and shows the new number in the
    // film tree; a free number changes nothing.
    void changeDiskNumber() {
        TFilmType* a = AddFilm(*m_base, "a", {5});
        AddFilm(*m_base, "b", {9});
        m_base->ApplyFilter(QString());
        // The tree's disk-number text is read before the move, so the later check proves the shown
        // text changed.
        const QString before = m_base->Tree->Model().FilmText(a, ckDiskNumbers);
        m_base->SetModified(false);
        // Number 7 has no index entry, so nothing moves, the call returns false and the base stays
        // unmodified.
        QVERIFY(!ChangeDiskNumber(*m_base, 7, 12));
        QVERIFY(!m_base->GetModified());
        // Moving 5 to 12 removes entry 5, adds a single-film entry 12 and rewrites the film's own
        // disk number.
        QVERIFY(ChangeDiskNumber(*m_base, 5, 12));
        QVERIFY(m_base->GetModified());
        QVERIFY(!FindDiskEntry(5, &m_base->DiskIndex));
        QCOMPARE(FindDiskEntry(12, &m_base->DiskIndex)->Films.size(), size_t(1));
        QCOMPARE(a->Disks[0]->Number, 12);
        const QString after = m_base->Tree->Model().FilmText(a, ckDiskNumbers);
        QVERIFY2(after != before && after.contains("12"), qPrintable(before + " / " + after));
    }

    void fragmentationTexts() {
        TFragmentationInfo info;
        info.Total = 200;
        info.Deleted = 50;
        // Both sizes exceed 32 bits. 3,000,000,000 × 100 needs 64 bits, yet the memory percent
        // must come out as 50.
        info.TotalSize = 6000000000;   // beyond 32 bits
        info.DeletedSize = 3000000000; // × 100 overflowed 32 bits
        const TFragmentationTexts t = FragmentationTexts(info);
        // 50 of 200 films are deleted, so the film gauge shows 25 percent.
        QCOMPARE(t.TotalFilms, QString("Всего     : 200"));
        QCOMPARE(t.DeletedFilms, QString("Удаленные : 50"));
        QCOMPARE(t.FilmsPercent, 25);
        QCOMPARE(t.TotalMemory, QString("Всего     : 6,000,000,000"));
        QCOMPARE(t.DeletedMemory, QString("Удаленные : 3,000,000,000"));
        QCOMPARE(t.MemoryPercent, 50);
        info.Total = 1234567;
        // Film counts are grouped with "." while memory sizes use ",", so 1234567 reads
        // "1.234.567".
        QCOMPARE(FragmentationTexts(info).TotalFilms, QString("Всего     : 1.234.567"));
        // With all figures zero, the percent is 0 rather than a division by zero.
        QCOMPARE(FragmentationTexts(TFragmentationInfo()).MemoryPercent, 0);
        // 2,500,000,000 is above the int32 range. GroupDigits takes a 64-bit value and the
        // separator as its second argument.
        QCOMPARE(GroupDigits(uint64_t(25000000) * 100, ","), QString("2,500,000,000"));
    }

    void roundedPercent_data() {
        QTest::addColumn<qint64>("part");
        QTest::addColumn<qint64>("whole");
        QTest::addColumn<int>("expected");
        // A zero whole gives 0. 1/3 = 33.3 rounds to 33, and 2/3 = 66.7 rounds to 67.
        QTest::newRow("none") << qint64(0) << qint64(0) << 0;
        QTest::newRow("1/3") << qint64(1) << qint64(3) << 33;
        QTest::newRow("2/3") << qint64(2) << qint64(3) << 67;
        // Exact halves round to the even neighbour: 12.5 → 12 and 37.5 → 38.
        QTest::newRow("1/8 half to even") << qint64(1) << qint64(8) << 12;
        QTest::newRow("3/8 half to even") << qint64(3) << qint64(8) << 38;
        QTest::newRow("all") << qint64(7) << qint64(7) << 100;
        // Here part × 100 does not fit in 64 bits, yet the expected result is 50 (the exact ratio
        // is just under one half).
        QTest::newRow("huge") << qint64(INT64_MAX / 2) << qint64(INT64_MAX) << 50;
    }
    void roundedPercent() {
        QFETCH(qint64, part);
        QFETCH(qint64, whole);
        QFETCH(int, expected);
        QCOMPARE(RoundedPercent(part, whole), expected);
    }

    // The disk list sorts case-insensitively, a prefix before the longer
    // text, and a header click flips the direction.
    void filmListSort() {
        TFilmClass base(QString(), false, QStringLiteral("x"));
        // Columns are given as id–header pairs, in display order. headerData checks below that the
        // second pair's header is shown in column 1.
        TBaseInfoFilmModel model({{1, "Второе"}, {0, "Оригинальное"}});
        model.Sortable = true;
        model.SetSort(1, Qt::AscendingOrder);
        std::vector<TFilmType*> films{AddFilm(base, "Бета", {}), AddFilm(base, "альфа", {}),
                                      AddFilm(base, "Альфа Центавра", {})};
        model.SetFilms(films, {});
        // The sort ignores case and puts "альфа" before its longer extension "Альфа Центавра",
        // with "Бета" after both.
        QCOMPARE(Titles(model), QStringList({"альфа", "Альфа Центавра", "Бета"}));
        // The header click reverses the order without re-sorting on a different key, as the
        // reversed title list shows.
        model.HeaderClick(0);
        QCOMPARE(model.SortOrder(), Qt::DescendingOrder);
        QCOMPARE(Titles(model), QStringList({"Бета", "Альфа Центавра", "альфа"}));
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString("Оригинальное"));
        // Column id 4 shows the box name by index into the given list. Box 1 gives "B", while box
        // 7, beyond the list, gives an empty string.
        films[0]->Box = 1;
        films[1]->Box = 7;
        QCOMPARE(BaseInfoFilmText(*films[0], 4, {"A", "B"}), QString("B"));
        QCOMPARE(BaseInfoFilmText(*films[1], 4, {"A", "B"}), QString());
        // For a film with no disks, column id 2 reads "0".
        QCOMPARE(BaseInfoFilmText(*films[0], 2, {}), QString("0"));
    }

    // ------------------------------------------------------------ window

    void activation() {
        // The file name is longer than the title allows, so the middle is abbreviated. The
        // expected title is built with the same AbbreviateMiddle call.
        m_base->FileName = QStringLiteral("/home/user/films/collection of 2004.mvk");
        // Eight films sit on numbers 0..7 and the first two are recycled: 2 of 8 deleted gives the
        // 25 percent gauge, and the numbers leave no free gaps.
        for (int i = 0; i < 8; ++i)
            AddFilm(*m_base, QString::number(i), {i},
                    i < 2 ? FilmStatusRecycled : FilmStatusNormal);
        // Mode selects the page that FormActivate opens: 2 for fragmentation, 1 for the disk
        // numbers.
        Form().Mode = 2;
        Form().FormActivate();
        QCOMPARE(Form().windowTitle(),
                 "Информация о базе - " + AbbreviateMiddle(m_base->FileName, 25, 5, "."));
        QVERIFY(Form().windowTitle().contains("/home ... "));
        QCOMPARE(Form().PageControl1()->currentIndex(), 2);
        QCOMPARE(Form().FilmsGauge()->value(), 25);
        QCOMPARE(Form().DeletedFilmsLabel()->text(), QString("Удаленные : 2"));
        // The deleted-films list holds exactly the two recycled films.
        QCOMPARE(Titles(Form().DelFilmsModel()), QStringList({"0", "1"}));
        QCOMPARE(Form().NumbersGroup()->title(),
                 QString("Использовано номеров - 8 / Свободных промежуточных номеров - 0"));
        Form().Mode = 1;
        Form().FormActivate();
        QCOMPARE(Form().PageControl1()->currentIndex(), 1);
    }

    // Both film lists as the user reads them: each header over its own text.
    void filmListCells_data() {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<int>("page");
        // The film is recycled and lies on disks 4 and 5, so it appears in the deleted list (page
        // 2) and in the list of disk 4 (page 1).
        QTest::newRow("deleted films") << "DelFilmsTree" << 2;
        QTest::newRow("films of a disk") << "DiskInfoTree" << 1;
    }
    void filmListCells() {
        QFETCH(QString, tree);
        QFETCH(int, page);
        // Box is a zero-based index into Boxes, so Box 2 shows the third shelf, "Полка 3".
        m_base->Boxes = QStringList{"Полка 1", "Полка 2", "Полка 3"};
        TFilmType* film = AddFilm(*m_base, "Зеркало", {4, 5}, FilmStatusRecycled);
        film->Details.Put(0, QStringLiteral("Драма"));
        film->Box = 2;
        Form().Mode = page;
        Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
        // The disk page lists the films of the current grid cell, so the cell holding number 4 is
        // selected first.
        if (page == 1)
            Form().NumGrid()->setCurrentIndex(Form().NumGrid()->model()->index(0, 4));
        auto* view = Form().findChild<QTreeView*>(tree);
        QVERIFY(view && view->isVisible());
        QAbstractItemModel* model = view->model();
        QCOMPARE(model->rowCount(), 1);
        // Headers are matched by text, not position. A header missing from this table compares
        // against "<unknown header>", so any extra column fails.
        const QHash<QString, QString> expected{{"Второе название", "Зеркало"},
                                               {"Оригинальное название", "Зеркало (orig)"},
                                               {"Дисков", "2"},
                                               {"Жанр", "Драма"},
                                               {"Коробка", "Полка 3"}};
        QHash<QString, QString> shown;
        for (int c = 0; c < model->columnCount(); ++c)
            shown.insert(view->header()->model()->headerData(c, Qt::Horizontal).toString(),
                         model->index(0, c).data().toString());
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            QCOMPARE(it.value(), expected.value(it.key(), "<unknown header>"));
        // The disk list shows all five expected columns, while the deleted list shows four of
        // them.
        QCOMPARE(shown.size(), page == 1 ? 5 : 4);
        Form().hide();
    }

    // A base without numbered disks: every cell free, every list empty, and
    // the change command changes nothing.
    void noNumberedDisks() {
        AddFilm(*m_base, "a", {});
        Form().FormActivate();
        for (const TDiskGridCell& cell : Form().Cells())
            QVERIFY(!cell.Entry);
        // A cell without an entry still names its number in the group title.
        Form().NumGrid()->setCurrentIndex(Form().NumGrid()->model()->index(0, 3));
        QCOMPARE(Form().DiskGroup()->title(), QString(" Информация о диске № 3"));
        QCOMPARE(Form().DiskInfoModel().rowCount(), 0);
        // The answer is consumed, but number 3 has no films, so the change command leaves the base
        // unmodified.
        m_answers = {"4"};
        m_base->SetModified(false);
        Form().pmnuChangeDiskClick();
        QVERIFY(!m_base->GetModified());
    }

    void changeDiskCommand_data() {
        QTest::addColumn<QStringList>("answers");
        // Replies are queued in m_prompts.Answers and answer the messages in order: the busy
        // question, or the invalid-number error shown before the box asks again.
        QTest::addColumn<QList<int>>("replies"); // message answers (TModalResult)
        QTest::addColumn<QStringList>("films9");
        QTest::addColumn<QStringList>("films12");
        QTest::addColumn<bool>("moved");
        // Film a sits on 5 and film b on 9. Confirming the move to busy number 9 appends a after b
        // in entry 9's film list. Answering No leaves both in place.
        QTest::newRow("busy, yes") << QStringList{"9"} << QList<int>{int(TModalResult::Yes)}
                                   << QStringList{"b", "a"} << QStringList{} << true;
        QTest::newRow("busy, no") << QStringList{"9"} << QList<int>{int(TModalResult::No)}
                                  << QStringList{"b"} << QStringList{} << false;
        QTest::newRow("free") << QStringList{"12"} << QList<int>{} << QStringList{"b"}
                              << QStringList{"a"} << true;
        // The invalid "abc" brings an error message, answered OK. The box then asks again and "12"
        // is accepted.
        QTest::newRow("abc, then 12")
            << QStringList{"abc", "12"} << QList<int>{int(TModalResult::OK)} << QStringList{"b"}
            << QStringList{"a"} << true;
        QTest::newRow("-1, then cancel")
            << QStringList{"-1", "<cancel>"} << QList<int>{int(TModalResult::OK)}
            << QStringList{"b"} << QStringList{} << false;
        // An empty answer cancels with no message, so no reply is queued.
        QTest::newRow("empty") << QStringList{""} << QList<int>{} << QStringList{"b"}
                               << QStringList{} << false;
    }
    void changeDiskCommand() {
        QFETCH(QStringList, answers);
        QFETCH(QList<int>, replies);
        QFETCH(QStringList, films9);
        QFETCH(QStringList, films12);
        QFETCH(bool, moved);
        AddFilm(*m_base, "a", {5});
        AddFilm(*m_base, "b", {9});
        Form().FormActivate();
        // Selects the cell holding number 5, the disk the command renumbers, as the group title
        // checked at the end confirms.
        Form().NumGrid()->setCurrentIndex(Form().NumGrid()->model()->index(0, 5));
        m_base->SetModified(false);
        m_answers.assign(answers.begin(), answers.end());
        for (int r : replies)
            m_prompts.Answers.push_back(TModalResult(r));
        // Earlier texts are dropped so that the first logged text is the input box's caption and
        // prompt.
        m_prompts.Texts.clear();
        Form().pmnuChangeDiskClick();

        QCOMPARE(m_base->GetModified(), moved);
        // A successful move empties cell 5, which shows the grid is refilled after the command.
        QCOMPARE(Form().Cells()[5].Entry == nullptr, moved);
        // Lists the titles on a number in the index entry's own order, or none when the number is
        // unused.
        const auto names = [this](int number) {
            QStringList titles;
            if (const TDiskIndexEntry* e = FindDiskEntry(number, &m_base->DiskIndex))
                for (const TFilmType* f : e->Films)
                    titles << f->TranslatedTitles.Get(0);
            return titles;
        };
        QCOMPARE(names(9), films9);
        QCOMPARE(names(12), films12);
        if (answers.contains("abc") || answers.contains("-1"))
            QVERIFY(m_prompts.Texts.contains("Введен неверный номер диска"));
        if (answers == QStringList{"9"})
            QVERIFY(m_prompts.Texts.contains(DiskBusyQuestion(5, 9)));
        QVERIFY(m_prompts.Texts.first().startsWith(
            "Смена номера диска | Введите новый номер диска : "));
        // The list shows the films now on the current cell.
        QCOMPARE(Form().DiskGroup()->title(), QString(" Информация о диске № 5"));
        // The group stays on cell 5, which lists no films once they have moved.
        QCOMPARE(Form().DiskInfoModel().rowCount(), moved ? 0 : 1);
    }

    // The films of a renumbered disk move together: the list stays sorted,
    // each film's row is where it is, and a film stored next takes its
    // sorted place. Rows going up and down, both directions, one to three
    // films on the disk, by the routine and through the window's command.
    void renumberedDiskKeepsSort_data() {
        QTest::addColumn<bool>("descending");
        // For example, "ascending, two up" starts with rows 1, 2, 2, 3, 4. Moving 2 → 5 gives 1,
        // 3, 4, 5, 5, and then storing a film on 3 gives 1, 3, 3, 4, 5, 5.
        QTest::addColumn<QList<int>>("disks"); // one film per disk number
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QList<int>>("afterStore");
        QTest::addColumn<bool>("window");
        using L = QList<int>;
        QTest::newRow("ascending, two up") << false << L{1, 2, 2, 3, 4} << 2 << 5
                                           << L{1, 3, 4, 5, 5} << 3 << L{1, 3, 3, 4, 5, 5} << false;
        QTest::newRow("descending, two down")
            << true << L{5, 4, 4, 3, 2, 1} << 4 << 0 << L{5, 3, 2, 1, 0, 0} << 3
            << L{5, 3, 3, 2, 1, 0, 0} << false;
        QTest::newRow("ascending, one down")
            << false << L{1, 2, 3, 4, 5} << 4 << 0 << L{0, 1, 2, 3, 5} << 3 << L{0, 1, 2, 3, 3, 5}
            << false;
        QTest::newRow("descending, one up")
            << true << L{5, 4, 3, 2, 1} << 2 << 7 << L{7, 5, 4, 3, 1} << 6 << L{7, 6, 5, 4, 3, 1}
            << false;
        QTest::newRow("ascending, three down")
            << false << L{1, 2, 3, 4, 4, 4, 6} << 4 << 0 << L{0, 0, 0, 1, 2, 3, 6} << 5
            << L{0, 0, 0, 1, 2, 3, 5, 6} << false;
        QTest::newRow("ascending, three up")
            << false << L{1, 2, 3, 3, 3, 4} << 3 << 6 << L{1, 2, 4, 6, 6, 6} << 5
            << L{1, 2, 4, 5, 6, 6, 6} << false;
        QTest::newRow("descending, three down")
            << true << L{6, 5, 4, 4, 4, 2, 1} << 4 << 0 << L{6, 5, 2, 1, 0, 0, 0} << 3
            << L{6, 5, 3, 2, 1, 0, 0, 0} << false;
        QTest::newRow("ascending, two up, window")
            << false << L{1, 2, 2, 3, 4} << 2 << 5 << L{1, 3, 4, 5, 5} << 3 << L{1, 3, 3, 4, 5, 5}
            << true;
        // Number 4 is already used, so the three films from 2 join it and entry 4 then holds four
        // films. The busy question is answered Yes.
        QTest::newRow("ascending, three onto a busy number, window")
            << false << L{1, 2, 2, 2, 3, 4} << 2 << 4 << L{1, 3, 4, 4, 4, 4} << 2
            << L{1, 2, 3, 4, 4, 4, 4} << true;
        QTest::newRow("descending, two down, window")
            << true << L{5, 4, 4, 3, 2, 1} << 4 << 0 << L{5, 3, 2, 1, 0, 0} << 3
            << L{5, 3, 3, 2, 1, 0, 0} << true;
    }
    void renumberedDiskKeepsSort() {
        QFETCH(bool, descending);
        QFETCH(QList<int>, disks);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, after);
        QFETCH(int, stored);
        QFETCH(QList<int>, afterStore);
        QFETCH(bool, window);
        for (qsizetype i = 0; i < disks.size(); ++i)
            AddFilm(*m_base, QStringLiteral("f%1").arg(i), {disks[i]});
        m_base->ApplyFilter(QString());
        TFilmTreeModel& model = m_base->Tree->Model();
        // The tree is sorted by disk number before the move, so the check afterwards shows the
        // move kept that order.
        model.SetSortColumn(ckDiskNumbers, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(RowNumbers(*m_base).size(), disks.size());
        // Checked before the move: only a busy target makes the window ask its question, so a Yes
        // is queued only then.
        const bool busy = FindDiskEntry(to, &m_base->DiskIndex) != nullptr;
        if (window) {
            Form().FormActivate();
            // With the first number at 0, cell index equals disk number. Number from lies at row
            // from / cols, column from % cols (4 with 9 columns is row 0, column 4). This requires
            // from to be below 6 × cols.
            Form().FirstNumber = 0;
            Form().FillDiskGrid();
            const int cols = Form().ColCount;
            Form().NumGrid()->setCurrentIndex(
                Form().NumGrid()->model()->index(from / cols, from % cols));
            m_answers = {QString::number(to)};
            if (busy)
                m_prompts.Answers.push_back(TModalResult::Yes);
            Form().pmnuChangeDiskClick();
        } else {
            QVERIFY(ChangeDiskNumber(*m_base, from, to));
        }
        QVERIFY(m_base->GetModified());
        QCOMPARE(RowNumbers(*m_base), after);
        // For every row, the model's row for the film shown there must be that same row, so the
        // row lookup stays consistent after the move.
        for (int row = 0; row < m_base->Tree->NodeCount(); ++row)
            QCOMPARE(model.RowOf(m_base->Tree->FilmAt(row)), row);
        QVERIFY(!FindDiskEntry(from, &m_base->DiskIndex));
        // The target entry holds as many films as rows showing that number: four in the
        // busy-number case.
        QCOMPARE(qsizetype(FindDiskEntry(to, &m_base->DiskIndex)->Films.size()), after.count(to));

        // The new film gets a single disk numbered stored. StoreNewFilm must place it at its
        // sorted row, and the row lookup must round-trip to the same film.
        auto copy = NewFilm();
        copy->TranslatedTitles.Add(QStringLiteral("new"));
        copy->Disks[0]->Number = stored;
        const TFilmType* film = StoreNewFilm(*m_base, std::move(copy));
        QCOMPARE(RowNumbers(*m_base), afterStore);
        const int row = model.RowOf(film);
        QCOMPARE(m_base->Tree->FilmAt(row), film);
    }

    void diskBusyText() {
        // The question names the old number first, then the busy one, each after "№".
        QCOMPARE(DiskBusyQuestion(5, 9),
                 QString("Диск с номером №9 уже занят.\nФильмы, находящиеся на диске №5 будут "
                         "добавлены к фильмам на диске №9.\nПродолжить смену диска?"));
    }

    // The keys scroll the numbers; the first number stays for the next opening.
    void keysAndWheel() {
        Form().FormActivate();
        QTableView* grid = Form().NumGrid();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Page Up at number 0 on the top row is swallowed, so the first number stays 0.
        QTest::keyClick(grid, Qt::Key_PageUp);
        QCOMPARE(Form().FirstNumber, 0);
        // Page Down advances one row, which is ColCount numbers, and the first cell shows the new
        // first number.
        QTest::keyClick(grid, Qt::Key_PageDown);
        QCOMPARE(Form().FirstNumber, Form().ColCount);
        QCOMPARE(Form().Cells()[0].Number, Form().ColCount);
        grid->setCurrentIndex(grid->model()->index(0, Form().ColCount - 1));
        // Right from the last column advances by one number.
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(Form().FirstNumber, Form().ColCount + 1);
        // With Shift held, Page Down leaves the first number unchanged.
        QTest::keyClick(grid, Qt::Key_PageDown, Qt::ShiftModifier);
        QCOMPARE(Form().FirstNumber, Form().ColCount + 1);
        const int kept = Form().FirstNumber;
        // Reactivating the window keeps the first number instead of resetting it to 0.
        Form().FormActivate();
        QCOMPARE(Form().FirstNumber, kept);
    }

    // Widening the window by one column width adds a column and shifts the
    // numbers of the lower rows.
    void widening() {
        Form().show();
        // The extra 10 pixels leave room for exactly nine columns. Cell 9 starts the second row
        // and holds number 9.
        Form().resize(9 * DiskGridColumnWidth + 10, 500);
        QCOMPARE(Form().ColCount, 9);
        QCOMPARE(Form().Cells()[9].Number, 9);
        // One more column width adds a tenth column, so the second row now starts at number 10.
        Form().resize(10 * DiskGridColumnWidth + 10, 500);
        QCOMPARE(Form().ColCount, 10);
        QCOMPARE(Form().NumGrid()->model()->columnCount(), 10);
        QCOMPARE(Form().Cells()[10].Number, 10);
        QCOMPARE(Form().NumGrid()->model()->index(1, 0).data().toString(), QString("10"));
        Form().hide();
    }

    // The menu items open the window on their page; the film edit dialog's
    // disk number opens the disk page.
    void reachable() {
        QAction* fragment = m_form->Command("FragmentMenuItem");
        QAction* disks = m_form->Command("DiskNumbersMenuItem");
        QVERIFY(fragment->isEnabled());
        QVERIFY(disks->isEnabled());
        int page = -1;
        // trigger() returns only once the window is closed, so the timer fires in the window's own
        // event loop, records the open page and clicks Close. The timer fires once, so it must be
        // re-armed before each trigger.
        const auto closeSoon = [this, &page] {
            QTimer::singleShot(0, this, [this, &page] {
                page = Form().PageControl1()->currentIndex();
                Form().CloseButton()->click();
            });
        };
        closeSoon();
        fragment->trigger();
        QCOMPARE(page, 2);
        closeSoon();
        disks->trigger();
        QCOMPARE(page, 1);

        TEditFilmDlg* dlg = m_form->EditFilmDialog();
        // Mode is reset to 0 first, so page 1 can only come from the double-click and not from a
        // Mode left by the earlier trigger.
        Form().Mode = 0;
        closeSoon();
        // The spin box's inner line edit receives the double-click.
        QTest::mouseDClick(dlg->DiskNumSpinEdit->findChild<QLineEdit*>(), Qt::LeftButton);
        QCOMPARE(page, 1);
    }

    void screenshot() {
        // The variable holds the path of the image to save. Without it the test is skipped.
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        m_base->FileName = QStringLiteral("/home/user/Фильмы дома.mvk");
        m_base->Boxes = QStringList{"Полка 1", "Полка 2"};
        const char* titles[] = {"Сталкер",      "Солярис",       "Зеркало",        "Андрей Рублёв",
                                "Кин-дза-дза!", "Ирония судьбы", "Служебный роман"};
        int n = 0;
        for (const char* t : titles) {
            // Numbers n and n + 11 are used, except when n % 4 == 3. So film 3 shares number 2
            // with film 2, and cell 2 lists both. Film 5 is recycled, and the boxes alternate
            // between the two shelves.
            TFilmType* f = AddFilm(*m_base, QString::fromUtf8(t), {n % 4 == 3 ? 2 : n, n + 11},
                                   n == 5 ? FilmStatusRecycled : FilmStatusNormal);
            f->Details.Put(0, QStringLiteral("Драма"));
            f->Box = n % 2;
            ++n;
        }
        Form().Mode = 1;
        Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
        Form().NumGrid()->setCurrentIndex(Form().NumGrid()->model()->index(0, 2));
        // The short wait lets the window finish painting before it is grabbed.
        QTest::qWait(200);
        QVERIFY(Form().grab().save(target));
        Form().hide();
    }
};

// Unlike the generator test, this one shows widgets, so it needs the full GUI application.
QTEST_MAIN(TestBaseInfo)
#include "tst_baseinfo.moc"
