// The settings dialog without its widgets: the row rules of the list grids,
// storing the masks into the filter box, the films whose stored indexes a
// change of the name lists would move, and capturing hot keys.
#include "basefile_kit.h"

#include "base/FilmClass.h"
#include "base/HotKeyWord.h"
#include "base/MasksType.h"
#include "base/SetupLists.h"

#include <QtTest>

namespace {

// Passes a minimum row count of 0, so an empty name list gives an empty grid; with 1 it would give
// one unnamed row, as loadRows checks.
TSetupRows Rows(const QStringList& names) {
    return ListRows(names, 0);
}

// Flattens rows to "Name:Origin" pairs joined by commas, e.g. a kept row A and a new row give
// "A:0,:-1". An empty grid gives the empty string, and origin -1 marks a row that did not come
// from the loaded list.
QString Describe(const TSetupRows& rows) {
    QStringList parts;
    for (const TSetupRow& r : rows)
        parts << QStringLiteral("%1:%2").arg(r.Name).arg(r.Origin);
    return parts.join(QLatin1Char(','));
}

TSetupRow Mask(const QString& name, const QString& expr) {
    return {name, expr, -1};
}

} // namespace


class TestSetupLogic : public QObject {
    Q_OBJECT
private slots:
    // Each row applies one action to a grid and compares the Name:Origin text and the returned
    // flag. Only addmask returns a flag; for add and delete the flag stays true.
    void gridRules_data() {
        QTest::addColumn<TSetupRows>("rows");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("done");
        // Masks: nothing is added while the only row has no name.
        QTest::newRow("mask add, single empty row")
            << ListRows({}, 1) << "addmask" << 0 << ":-1" << false;
        QTest::newRow("mask add, single named row")
            << Rows({"A"}) << "addmask" << 0 << "A:0,:-1" << true;
        // A first row without a name blocks nothing once a second row exists: the new row is still
        // appended after both.
        QTest::newRow("mask add, two rows, first empty")
            << Rows({"", "B"}) << "addmask" << 0 << ":0,B:1,:-1" << true;
        QTest::newRow("add") << Rows({"A"}) << "add" << 0 << "A:0,:-1" << true;
        // Adding to an empty grid gives one new row; add ignores the current index, so -1 here
        // does no harm.
        QTest::newRow("add to empty genres") << Rows({}) << "add" << -1 << ":-1" << true;
        // Deleting moves the rows below up; the only row is emptied.
        QTest::newRow("delete first")
            << Rows({"A", "B", "C"}) << "delete" << 0 << "B:1,C:2" << true;
        QTest::newRow("delete middle")
            << Rows({"A", "B", "C"}) << "delete" << 1 << "A:0,C:2" << true;
        QTest::newRow("delete last") << Rows({"A", "B"}) << "delete" << 1 << "A:0" << true;
        QTest::newRow("delete only row") << Rows({"A"}) << "delete" << 0 << ":-1" << true;
        // Current -1 means no selected row, so nothing is removed. Deleting in an empty grid also
        // changes nothing.
        QTest::newRow("delete without current") << Rows({"A"}) << "delete" << -1 << "A:0" << true;
        QTest::newRow("delete in empty grid") << Rows({}) << "delete" << 0 << "" << true;
    }
    // Starts at true so that add and delete, which return nothing, meet the done column's true.
    void gridRules() {
        QFETCH(TSetupRows, rows);
        QFETCH(QString, action);
        QFETCH(int, current);
        QFETCH(QString, expected);
        QFETCH(bool, done);
        bool result = true;
        if (action == "addmask")
            result = AddMaskRow(rows);
        else if (action == "add")
            AddRow(rows);
        else
            DeleteRow(rows, current);
        QCOMPARE(Describe(rows), expected);
        QCOMPARE(result, done);
    }

    void loadRows() {
        // Masks and boxes show at least one row, the genres one per genre.
        TSearchMasks masks;
        // Even an empty mask list yields one row to edit.
        QCOMPARE(MaskRows(masks).size(), size_t(1));
        AddMask(masks, "Все", "");
        AddMask(masks, "Новые", "НОВЫЙ");
        // Once masks exist there is one row per mask, with its list index as origin. "Новые" comes
        // back as the second row with its expression and origin 1.
        const TSetupRows rows = MaskRows(masks);
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[1], (TSetupRow{"Новые", "НОВЫЙ", 1}));
        // A minimum of 0 gives no rows for no names, and a minimum of 1 gives one row with a null
        // name.
        QCOMPARE(ListRows({}, 0).size(), size_t(0));
        QCOMPARE(RowNames(ListRows({}, 1)), QStringList{QString()});
        // An empty genre row stores an empty genre name; names are sorted once each.
        QCOMPARE(GenresOfRows(Rows({"Драма", "", "Комедия", "драма"})),
                 (QStringList{"", "Драма", "Комедия"}));
    }

    // Each row builds five masks m0..m4 with expressions ГОД=[1990+i], one filter item per mask
    // and an optional search item after them. It selects an index, cuts the rows down to keep and
    // checks the refilter flag and the new FilterIndex.
    void storeSearchMasks_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("withSearch");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("expectedIndex");
        QTest::addColumn<bool>("refilter");
        const QStringList five{"m0", "m1", "m2", "m3", "m4"};
        // keep: how many of the five masks stay (unchanged, in order).
        QTest::newRow("unchanged") << five << false << 3 << 5 << 3 << false;
        QTest::newRow("index still present") << five << false << 2 << 3 << 2 << false;
        // Index 4 no longer exists with two masks left, so the selection falls back to 0 and the
        // filter must be run again.
        QTest::newRow("shrunk below the index") << five << false << 4 << 2 << 0 << true;
        // Index 0 survives the shrink with the same expression, so no new filtering is needed.
        QTest::newRow("item 0 after a shrink, same expression")
            << five << false << 0 << 1 << 0 << false;
        // With five masks the search item sits at index 5. After cutting to two masks it moves to
        // index 2 and stays selected without a refilter.
        QTest::newRow("search item stays at the end, selected")
            << five << true << 5 << 2 << 2 << false;
        QTest::newRow("search item kept, a mask selected") << five << true << 1 << 3 << 1 << false;
        // Mask 3 is gone, and index 3 now holds the search item. The selection still goes to 0 and
        // filters again rather than landing on the search item.
        QTest::newRow("mask past the shrink with search item")
            << five << true << 3 << 3 << 0 << true;
    }
    void storeSearchMasks() {
        QFETCH(QStringList, names);
        QFETCH(bool, withSearch);
        QFETCH(int, selected);
        QFETCH(int, keep);
        QFETCH(int, expectedIndex);
        QFETCH(bool, refilter);
        // The filter list is emptied so that it holds only the items added below, one per mask
        // with its mask index and no saved search.
        TFilmClass base(QString(), false, QString());
        InitMasks(base.SearchMasks);
        base.ViewState.FilterItems.clear();
        for (int i = 0; i < names.size(); ++i) {
            AddMask(base.SearchMasks, names[i], QStringLiteral("ГОД=[%1]").arg(1990 + i));
            base.ViewState.FilterItems.push_back({names[i], i, std::nullopt});
        }
        if (withSearch)
            base.ViewState.FilterItems.push_back(
                {QStringLiteral("Поиск"), 0, TSearchSave{QStringLiteral("ГОД=[2001]")}});
        base.ViewState.FilterIndex = selected;
        TSetupRows rows = MaskRows(base.SearchMasks);
        // Truncating drops the last masks, as if their rows had been deleted in the grid.
        rows.resize(size_t(keep));

        QCOMPARE(StoreSearchMasks(base, rows), refilter);
        QCOMPARE(base.SearchMasks.Names, names.mid(0, keep));
        QCOMPARE(base.ViewState.FilterIndex, expectedIndex);
        const auto& items = base.ViewState.FilterItems;
        // The filter list is rebuilt from the kept masks plus the search item, and each mask item
        // points at its own new index.
        QCOMPARE(int(items.size()), keep + (withSearch ? 1 : 0));
        for (int i = 0; i < keep; ++i) {
            QCOMPARE(items[size_t(i)].Text, names[i]);
            QCOMPARE(items[size_t(i)].MaskIndex, i);
        }
        if (withSearch) {
            QCOMPARE(items.back().Text, QStringLiteral("Поиск"));
            QCOMPARE(base.FilterExpression(keep), QStringLiteral("ГОД=[2001]"));
        }
    }

    void storeSearchMasksEditedExpression() {
        // A changed expression of the selected mask filters again; a renamed
        // mask with the same expression does not.
        TFilmClass base(QString(), false, QString());
        InitMasks(base.SearchMasks);
        AddMask(base.SearchMasks, "a", "ГОД=[1990]");
        AddMask(base.SearchMasks, "b", "ГОД=[1991]");
        // Two plain mask items with "b" selected, so edits to row 1 touch the active filter.
        base.ViewState.FilterItems = {{"a", 0, std::nullopt}, {"b", 1, std::nullopt}};
        base.ViewState.FilterIndex = 1;
        TSetupRows rows = MaskRows(base.SearchMasks);
        rows[1].Name = "bb";
        // A renamed row with the same expression changes the item text but returns false.
        QVERIFY(!StoreSearchMasks(base, rows));
        QCOMPARE(base.ViewState.FilterItems[1].Text, QStringLiteral("bb"));
        rows[1].Expr = "ГОД=[1992]";
        QVERIFY(StoreSearchMasks(base, rows));
        // Moved rows take their new places, the selected place keeps its index.
        std::swap(rows[0], rows[1]);
        // After the swap, place 1 holds "a" with ГОД=[1990]. That differs from the ГОД=[1992] last
        // applied there, so the store asks for a refilter.
        QVERIFY(StoreSearchMasks(base, rows));
        QCOMPARE(base.SearchMasks.Names, (QStringList{"bb", "a"}));
    }

    // The expected value counts films whose stored translation, quality or box index no longer
    // names the same entry. For deltrans1, film 1 loses "b" and film 2's index 2 now names "d",
    // which gives 2. Film 3's translation 5 lies past the four names and is not counted.
    void renamedFilms_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("expected");
        // Films: translation/quality/box = (0,0,0), (1,2,3), (2,1,14), (5,0,20).
        QTest::newRow("nothing") << "" << 0;
        QTest::newRow("renamed in place") << "rename" << 0;
        QTest::newRow("added at the end") << "add" << 0;
        QTest::newRow("unused translation deleted") << "deltrans3" << 0;
        QTest::newRow("used translation deleted") << "deltrans1" << 2;
        // Swapping qualities 0 and 1 hits films 0 and 3 (quality 0) and film 2 (quality 1): 3
        // films.
        QTest::newRow("quality moved") << "swapqual" << 3;
        QTest::newRow("only box emptied by delete") << "boxes1" << 1;
        // deltrans1 hits films 1 and 2 and swapqual hits films 0, 2 and 3. Their union has 4
        // films, with film 2 counted once.
        QTest::newRow("several lists, each film once") << "deltrans1+swapqual" << 4;
    }
    void renamedFilms() {
        QFETCH(QString, change);
        QFETCH(int, expected);
        TFilmClass base(QString(), false, QString());
        const int values[4][3] = {{0, 0, 0}, {1, 2, 3}, {2, 1, 14}, {5, 0, 20}};
        for (const auto& v : values) {
            TFilmType* film = AddFilm(base, MakeFilm(QStringLiteral("x")));
            film->Translation = uint8_t(v[0]);
            film->Quality = uint8_t(v[1]);
            film->Box = v[2];
        }
        base.Translations = {"a", "b", "c", "d"};
        base.Qualities = {"q0", "q1", "q2"};
        base.Boxes.clear();
        // Fifteen boxes, "0" to "14", so film 3's box 20 lies outside the list.
        for (int i = 0; i < 15; ++i)
            base.Boxes << QString::number(i);
        // A minimum of 1 row each, so every list has as many rows as names.
        TSetupRows trans = ListRows(base.Translations, 1);
        TSetupRows quals = ListRows(base.Qualities, 1);
        TSetupRows boxes = ListRows(base.Boxes, 1);
        // The old list sizes, passed beside the edited rows so that indexes can be checked against
        // the lists as they were.
        const int counts[3] = {4, 3, 15};
        for (const QString& step : change.split('+', Qt::SkipEmptyParts)) {
            if (step == "rename")
                trans[1].Name = "B", quals[0].Name = "Q";
            else if (step == "add")
                AddRow(trans), AddRow(boxes);
            else if (step == "deltrans3")
                DeleteRow(trans, 3);
            else if (step == "deltrans1")
                DeleteRow(trans, 1);
            else if (step == "swapqual")
                std::swap(quals[0], quals[1]);
            else if (step == "boxes1")
                boxes = ListRows({"only"}, 1), DeleteRow(boxes, 0);
        }
        // The boxes1 case passes an old box count of 1, since its rows came from a one-name list.
        QCOMPARE(CountFilmsRenamed(base.Films, trans, counts[0], quals, counts[1], boxes,
                                   change == "boxes1" ? 1 : counts[2]),
                 expected);
    }

    // Each row feeds a Qt key, a native scan code and modifiers to CaptureHotKey and checks the
    // kind, the text and the 16-bit word. In the expected words the key code is the low byte, and
    // Shift, Ctrl and Alt add 0x2000, 0x4000 and 0x8000. Ctrl+Alt+F is 0x8000|0x4000|0x46 =
    // 0xC046.
    void capture_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("scan");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("word");
        const int ctrl = int(Qt::ControlModifier), alt = int(Qt::AltModifier),
                  shift = int(Qt::ShiftModifier);
        // A modifier key alone only previews text ending in "+" and gives no word. The text lists
        // Ctrl, Alt, Shift in that order whichever key came.
        QTest::newRow("Ctrl alone")
            << int(Qt::Key_Control) << 37 << ctrl << int(THotKeyCapture::Preview) << "Ctrl+" << 0;
        QTest::newRow("Ctrl before its modifier is set")
            << int(Qt::Key_Control) << 0 << 0 << int(THotKeyCapture::Preview) << "Ctrl+" << 0;
        QTest::newRow("Shift, Alt, Ctrl held")
            << int(Qt::Key_Shift) << 0 << (ctrl | alt | shift) << int(THotKeyCapture::Preview)
            << "Ctrl+Alt+Shift+" << 0;
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << 32 << ctrl << int(THotKeyCapture::NewWord)
                                << "Ctrl+O" << 0x404F;
        // The Cyrillic key codes give the same word as the Latin key in that place, with or
        // without a scan code. Ctrl+Щ stores Ctrl+O, 0x404F.
        QTest::newRow("Ctrl+Щ by scan code")
            << 0x0429 << 32 << ctrl << int(THotKeyCapture::NewWord) << "Ctrl+O" << 0x404F;
        QTest::newRow("Ctrl+Щ without scan code")
            << 0x0429 << 0 << ctrl << int(THotKeyCapture::NewWord) << "Ctrl+O" << 0x404F;
        QTest::newRow("Alt+Ж") << 0x0416 << 0 << alt << int(THotKeyCapture::NewWord) << "Alt+;"
                               << 0x80BA;
        // Shift+1 arrives as Key_Exclam but is stored as key 0x31 with Shift, 0x2031.
        QTest::newRow("Shift+1 as !") << int(Qt::Key_Exclam) << 10 << shift
                                      << int(THotKeyCapture::NewWord) << "Shift+1" << 0x2031;
        QTest::newRow("Shift+1 without scan code")
            << int(Qt::Key_Exclam) << 0 << shift << int(THotKeyCapture::NewWord) << "Shift+1"
            << 0x2031;
        QTest::newRow("Ctrl+Alt+F") << int(Qt::Key_F) << 41 << (ctrl | alt)
                                    << int(THotKeyCapture::NewWord) << "Ctrl+Alt+F" << 0xC046;
        QTest::newRow("Ctrl+F6") << int(Qt::Key_F6) << 72 << ctrl << int(THotKeyCapture::NewWord)
                                 << "Ctrl+F6" << 0x4075;
        QTest::newRow("Insert") << int(Qt::Key_Insert) << 118 << 0 << int(THotKeyCapture::NewWord)
                                << "Ins" << 0x2D;
        // Insert alone is captured, but Ctrl+Insert is left to the edit box.
        QTest::newRow("Ctrl+Insert is the edit's")
            << int(Qt::Key_Insert) << 118 << ctrl << int(THotKeyCapture::Ignore) << "" << 0;
        // The keys a dialog needs keep their roles; with Ctrl they are hot keys.
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 23 << 0 << int(THotKeyCapture::Ignore) << ""
                             << 0;
        QTest::newRow("Shift+Tab")
            << int(Qt::Key_Backtab) << 23 << shift << int(THotKeyCapture::Ignore) << "" << 0;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 9 << 0 << int(THotKeyCapture::Ignore) << ""
                             << 0;
        QTest::newRow("Return") << int(Qt::Key_Return) << 36 << 0 << int(THotKeyCapture::Ignore)
                                << "" << 0;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 104 << int(Qt::KeypadModifier)
                                      << int(THotKeyCapture::Ignore) << "" << 0;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << 36 << ctrl
                                     << int(THotKeyCapture::NewWord) << "Ctrl+Return" << 0x400D;
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << 23 << ctrl << int(THotKeyCapture::NewWord)
                                  << "Ctrl+Tab" << 0x4009;
        // The keypad 5 gets its own code 0x65 and the "Num+" prefix, apart from the main 5 key.
        QTest::newRow("keypad 5") << int(Qt::Key_5) << 84 << int(Qt::KeypadModifier)
                                  << int(THotKeyCapture::NewWord) << "Num+5" << 0x65;
        // A key with no code is swallowed: no text and no word.
        QTest::newRow("a key without a code")
            << int(Qt::Key_VolumeUp) << 123 << 0 << int(THotKeyCapture::Swallow) << "" << 0;
    }
    void capture() {
        QFETCH(int, key);
        QFETCH(int, scan);
        QFETCH(int, modifiers);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, word);
        const THotKeyCapture c =
            CaptureHotKey(key, quint32(scan), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(int(c.Kind), kind);
        QCOMPARE(c.Text, text);
        QCOMPARE(int(c.Word), word);
    }

    void wordText_data() {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("Space") << 0x20 << "Space";
        QTest::newRow("Ctrl+Alt+N") << 0xC04E << "Ctrl+Alt+N";
        QTest::newRow("Shift+Ctrl+Alt+Z") << 0xE05A << "Ctrl+Alt+Shift+Z";
        // A code without a named key is printed in hex after its modifiers.
        QTest::newRow("a code without a key here") << 0x40E5 << "Ctrl+0xE5";
    }
    void wordText() {
        QFETCH(int, word);
        QFETCH(QString, text);
        QCOMPARE(HotKeyText(uint16_t(word)), text);
        // Every key this program names goes back to its own code.
        for (int code = 1; code < 256; ++code) {
            // For every code 1..255 that has a Qt key, the keypad bit is split off the key and
            // passed as a modifier. The reverse lookup must give the same code, keypad keys
            // included.
            const int key = QtKeyOfVirtualKey(code);
            if (key)
                QCOMPARE(VirtualKeyOfQtKey(key & ~int(Qt::KeypadModifier),
                                           Qt::KeyboardModifiers(key & int(Qt::KeypadModifier))),
                         code);
        }
    }
};

QTEST_GUILESS_MAIN(TestSetupLogic)
#include "tst_setuplogic.moc"
