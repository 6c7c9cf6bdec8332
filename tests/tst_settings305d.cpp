// The binary settings block of 3.05d bases: every part read into the base
// and applied, blocks cut anywhere keep what they held, and the first write
// keeps the original file and stores the current format.
#include "ByteFixture.h"
#include "base/Config.h"
#include "base/FilmTexts.h"
#include "base/FilmTree.h"
#include "base/MyUtils.h"
#include "base/Settings305d.h"
#include "base/ViewModesCfg.h"
#include "basefile_kit.h"
#include "settings_kit.h"

#include <QTemporaryDir>
#include <QtTest>
#include <set>

namespace {

// Knobs that edgeCases and writeSeeds vary; the defaults give the whole block that readsEveryPart
// checks.
struct TBlockOptions {
    // -1 matches no loop index, so every column gets its normal last byte; any other index writes
    // 13 there and ends the column list early.
    int Kind13At = -1; // a column whose kind is 13
    // Written as the count field, then high + 1 names follow, so 1 gives two translations, 0 gives
    // one and -1 gives none.
    int32_t TranslationsHigh = 1;
    // edgeCases expects the host to get a setup page only when this is at most 8.
    uint8_t Page = 3;
    // Read back as ViewModes[SortCol].ID; edgeCases expects a value past 12 to fall back to column
    // 0.
    int32_t SortCol = 3;
};

// A whole 3.05d block; Ends receives the offset after each part (1..26).
QByteArray Block305d(const TBlockOptions& o = {}, std::vector<int>* ends = nullptr) {
    // b.b holds every byte written so far, so its size is the current offset.
    Bytes b;
    // After part k, ends[k-1] holds the offset where that part stops; with no vector given nothing
    // is recorded.
    const auto end = [&] {
        if (ends)
            ends->push_back(int(b.b.size()));
    };
    // Each friend is a name, a float birthday of 30000 plus its index, one byte, eight strings
    // with the index appended, and an id of 1 or 5; for friend 1 the eighth string becomes "1231",
    // which readsEveryPart reads back as ICQ.
    b.i32(2);
    const char* names[2] = {"Петя", "Маша"};
    for (int i = 0; i < 2; ++i) {
        b.str(QString::fromUtf8(names[i])).f64(30000 + i).u8(uint8_t(i));
        for (const char* t :
             {"адрес", "дом", "работа", "мобильный", "факс", "e@mail", "web", "123"})
            b.str(QString::fromUtf8(t) + QString::number(i));
        b.i32(i == 0 ? 1 : 5);
    }
    end();
    // Three window places with widths 300 to 302; readsEveryPart finds 301 on the base window and
    // 302 on the comment pane, whose menu item is unchecked because this third place has Visible
    // 0.
    for (int w = 0; w < 3; ++w) {
        TWindowPlace p;
        p.Visible = w == 2 ? 0 : 1;
        p.Left = 10 * w;
        p.Top = 20;
        p.Width = 300 + w;
        p.Height = 200;
        b.raw(EncodeWindowPlace(p));
    }
    end();
    b.i32(0).i32(0).i32(0).i32(0);
    end();
    // readsEveryPart expects this int unchanged as BackColor.
    b.i32(0x00FFEEDD);
    end();
    b.str("x").i32(1).i32(2).str("y").i32(3).i32(4);
    end();
    // Seven bytes, read back as a remark order in this same descending sequence.
    for (uint8_t r : {6, 5, 4, 3, 2, 1, 0})
        b.u8(r);
    end();
    // The host receives this string as ActivatedLayout.
    b.str("00000419");
    end();
    // Read as View 1 and New 0.
    b.u8(1).u8(0);
    end();
    b.u8(o.Page);
    end();
    // Seventeen hot keys 0x1000 to 0x1010; the last, index 16, must read back as 0x1010, and the
    // host gets the same list.
    for (int i = 0; i < 17; ++i)
        b.u16(uint16_t(0x1000 + i));
    end();
    // Two name and expression pairs for two search masks, which also become the first filter
    // items.
    b.i32(2).str("Драмы").str("genre = драма").str("Новые").str("new");
    end();
    // A flag of 1 and a search text; readsEveryPart expects it as a third filter item, at index 2.
    b.u8(1).str("year > 2000");
    end();
    // Each column writes before text, after text, a u16, a width of 50 + i, visibility i % 2 and a
    // last byte of 12 - i; readsEveryPart finds column 4 with width 54 and ID 8, so the ID comes
    // from that last byte.
    for (int i = 0; i < 13; ++i) {
        b.str(QStringLiteral("[%1").arg(i))
            .str("]")
            .u16(uint16_t(i))
            .i32(50 + i)
            .u8(uint8_t(i % 2));
        // Writing 13 in place of that last byte and stopping makes edgeCases expect the default
        // columns, with the later parts still read from where this one stops.
        if (i == o.Kind13At) {
            b.u8(13);
            break;
        }
        b.u8(uint8_t(12 - i));
    }
    end();
    // 2 is the highest index, so three names follow; they read back sorted, with "Боевик" first.
    b.i32(2).str("Драма").str("Боевик").str("Комедия");
    end();
    // Again the highest index, giving two boxes; the host's box picker gets the same list.
    b.i32(1).str("Полка 1").str("Полка 2");
    end();
    // readsEveryPart expects TopNode 1 and FocusNode 2 from this part and the next.
    b.i32(1);
    end();
    b.i32(1).i32(2);
    end();
    // The piece "x" is no number and is skipped, so the selection reads back as {0, 2}.
    b.str("0,x,2");
    end();
    // The second int is the texture width and the fifth, 16, is the size that the 16 pixel bytes
    // below must fill; countsAreChecked overwrites these at offsets 4 and 16 of this part.
    b.i32(1).i32(2).i32(2).i32(32).i32(16);
    for (int i = 0; i < 16; ++i)
        b.u8(uint8_t(i));
    end();
    b.i32(0);
    end();
    // Seven comment fonts; the second int comes back as F_Color, and the last as F_Height: 20 for
    // most, but the first font's 99 is expected to read as 14.
    for (int i = 0; i < 7; ++i)
        b.str("Arial").i32(i).i32(i + 1).u8(1).i32(10).i32(i == 0 ? 99 : 20);
    end();
    // Read back as CommentHeight.
    b.i32(150);
    end();
    // A high index with its names, then a quality count of 0 followed by one quality, which
    // readsEveryPart still expects to read.
    b.i32(o.TranslationsHigh);
    for (int i = 0; i <= o.TranslationsHigh; ++i)
        b.str(QStringLiteral("Перевод %1").arg(i));
    b.i32(0).str("DVDRip");
    end();
    // The first mask is read back as ScanExt.
    b.str("*.mkv").str("*.srt");
    end();
    // Read back as UseScanExt 1, Fragment 30 and FElemCount 500.
    b.u8(1).u8(0).u8(30).u8(1).i32(500);
    end();
    // A sort column index and a direction of 1.
    b.i32(o.SortCol).i32(1);
    end();
    // 26 parts in all, as cutBlocksKeepWhatTheyHeld checks.
    return b.b;
}

} // namespace

class TestSettings305d : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Each test writes the base under test here, and cleanup removes it afterwards.
    QString m_file;
    QByteArray m_records; // a saved base up to its settings block

    // A base file of version 3.05d with the given block.
    QByteArray BaseWith(const QByteArray& block) {
        // The int at offset 4 is set to the records' length so the block starts right after them,
        // and offset 8 gets the version the 3.05d reader is chosen by.
        QByteArray bytes = m_records;
        PutIntAt(bytes, 4, int32_t(bytes.size()));
        PutIntAt(bytes, 8, 0x305D);
        return bytes + block;
    }
    std::unique_ptr<TFilmClass> Open(const QByteArray& bytes, TSettingsHost& host,
                                     TSettingsPrompts& prompts) {
        // The prompts object collects any message shown while reading, which most tests expect to
        // stay empty.
        WriteAll(m_file, bytes);
        return std::make_unique<TFilmClass>(m_file, true, m_file, &host, &prompts);
    }

private slots:
    // Saves a real base of three films so the records before the block are valid, and registers
    // the 3.05d reader that cleanupTestCase unregisters.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("old.mvk"));
        TSettingsHost host;
        TSettingsPrompts prompts;
        TFilmClass base(QString(), false, QStringLiteral("x"), &host, &prompts);
        for (int i = 0; i < 3; ++i)
            AddFilm(base, MakeFilm(QStringLiteral("Фильм %1").arg(i), 1, 1, "описание"));
        QVERIFY(base.SaveBase(m_file));
        const QByteArray saved = ReadAll(m_file);
        // The int at offset 4 of a saved base is where its settings block starts, the same field
        // BaseWith fills in.
        m_records = saved.left(IntAt(saved, 4));
        SetSettings305dReader(ReadSettings305d);
    }
    void cleanupTestCase() { SetSettings305dReader({}); }
    // Removing every file keeps a backup made by one test from hiding or faking another test's
    // backup.
    void cleanup() {
        for (const QString& f : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(f));
    }

    void readsEveryPart() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = Open(BaseWith(Block305d()), host, prompts);
        QVERIFY2(prompts.Texts().isEmpty(), qPrintable(prompts.Texts().join('|')));
        QCOMPARE(base->ReadState, TFilmClass::TReadState::Whole);
        QCOMPARE(int(base->Friends.size()), 2);
        QCOMPARE(base->Friends[1].Name, QStringLiteral("Маша"));
        QCOMPARE(base->Friends[1].ICQ, QStringLiteral("1231"));
        QCOMPARE(base->Friends[1].Id, 5);
        QCOMPARE(base->Friends[0].Birthday, 30000.0);
        // Windows: placed for the first base, the pane's menu item follows it.
        QCOMPARE(host.Placed[THost::swBase]->Width, 301);
        QCOMPARE(host.Placed[THost::swComment]->Width, 302);
        // Unchecked because the third window place has Visible 0.
        QCOMPARE(host.MenuChecked[THost::swComment], std::optional<bool>(false));
        QCOMPARE(base->BackColor, 0x00FFEEDD);
        QCOMPARE(base->RemarkOrder, (TRemarkOrder{6, 5, 4, 3, 2, 1, 0}));
        QCOMPARE(host.ActivatedLayout, QStringLiteral("00000419"));
        QCOMPARE(base->View, uint8_t(1));
        QCOMPARE(base->New, uint8_t(0));
        QCOMPARE(host.SetupPage, std::optional<int>(3));
        QCOMPARE(base->HotKeys[16], uint16_t(0x1010));
        QCOMPARE(host.Applied, base->HotKeys);
        QCOMPARE(base->SearchMasks.Names, (QStringList{"Драмы", "Новые"}));
        QCOMPARE(base->SearchMasks.Exprs[0], QStringLiteral("genre = драма"));
        QCOMPARE(int(base->ViewState.FilterItems.size()), 3);
        QCOMPARE(base->ViewState.FilterItems[2].Search->Text, QStringLiteral("year > 2000"));
        QCOMPARE(base->ViewState.FilterIndex, 1);
        QCOMPARE(base->ViewModes[4].BefText, QStringLiteral("[4"));
        QCOMPARE(base->ViewModes[4].PixelLen, 54);
        QCOMPARE(base->ViewModes[4].ID, uint8_t(8));
        QCOMPARE(base->ViewModes[5].Visible, uint8_t(1));
        // Written as Драма, Боевик, Комедия; the reader sorts them.
        QCOMPARE(base->Genres, (QStringList{"Боевик", "Драма", "Комедия"}));
        QCOMPARE(base->Boxes, (QStringList{"Полка 1", "Полка 2"}));
        QCOMPARE(host.BoxPicker, base->Boxes);
        QCOMPARE(base->ViewState.TopNode, 1);
        QCOMPARE(base->ViewState.FocusNode, 2);
        // A piece that is no number is passed over.
        QCOMPARE(base->ViewState.Selected, (std::vector<int32_t>{0, 2}));
        QVERIFY(base->Texture);
        QCOMPARE(base->Texture->Pix.size(), 16);
        QCOMPARE(base->Texture->Pix.at(15), char(15));
        QCOMPARE(base->CommColors[0].F_Height, 14);
        QCOMPARE(base->CommColors[6].F_Height, 20);
        QCOMPARE(base->CommColors[3].F_Color, 3);
        QCOMPARE(base->CommentHeight, 150);
        QCOMPARE(base->Translations, (QStringList{"Перевод 0", "Перевод 1"}));
        QCOMPARE(base->Qualities, QStringList{"DVDRip"});
        QCOMPARE(base->ScanExt, QStringLiteral("*.mkv"));
        QCOMPARE(base->UseScanExt, uint8_t(1));
        QCOMPARE(base->Fragment, uint8_t(30));
        QCOMPARE(base->FElemCount, 500);
        // Sort column 3 gives the ID of column 3, which is 12 - 3 = 9.
        QCOMPARE(base->ViewState.SortCol, int32_t(base->ViewModes[3].ID));
        QCOMPARE(base->ViewState.SortDirection, 1);
        QVERIFY(host.Log.contains("columns"));
        QVERIFY(host.Log.contains("position"));
    }

    // The tree's rows take the font's height + 4 while the block is read,
    // and status panel 2 says how long the selected films run.
    void rowHeightAndSelectionLength_data() {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("one film") << QList<int>{1} << "Длительность фильма - ";
        // With no rows the length is zero and the text keeps the one-film form.
        QTest::newRow("none") << QList<int>{} << "Длительность фильма - ";
        QTest::newRow("two films") << QList<int>{0, 2} << "Длительность фильмов - ";
    }
    void rowHeightAndSelectionLength() {
        QFETCH(QList<int>, rows);
        QFETCH(QString, text);
        // A view stub that records each extra row height it is asked for.
        struct TView : TFilmTreeView {
            QList<int> Extras;
            void BeginUpdate() override {}
            void EndUpdate() override {}
            void TakeFocus() override {}
            void ScrollToFocused() override {}
            void Repaint() override {}
            void TreeDestroyed() override {}
            void SetRowHeightOverFont(int extra) override { Extras << extra; }
        } view;
        // Attaches the view when a window is docked, so the tree has it while the block is read.
        struct THostWithView : TSettingsHost {
            TView* View = nullptr;
            QList<int> Rows;
            void DockSettingsWindow(TSettingsWindow w, TFilmClass* base) override {
                base->Tree->View = View;
                TSettingsHost::DockSettingsWindow(w, base);
            }
            // Replaces the saved tree position with the data rows, focusing the last one, so panel
            // 2 reports their length.
            void ApplyTreePosition(TFilmClass& base) override {
                base.FilterComboChange();
                base.Tree->SelectRows(std::vector<int>(Rows.begin(), Rows.end()));
                if (!Rows.isEmpty())
                    base.Tree->FocusRow(Rows.last(), false);
            }
        } host;
        host.View = &view;
        host.Rows = rows;
        TSettingsPrompts prompts;
        auto base = Open(BaseWith(Block305d()), host, prompts);
        // Once detached, later tree calls cannot add extras, so the check below sees only what the
        // read asked for.
        base->Tree->View = nullptr;
        // Exactly one request, of 4.
        QCOMPARE(view.Extras, QList<int>{4});
        int64_t length = 0;
        for (int row : rows)
            length += FilmDuration(base->Tree->FilmAt(row));
        // Makes sure the selected films have some length, so the panel text is not trivially zero.
        QVERIFY(rows.isEmpty() || length > 0);
        QCOMPARE(host.Panel2, text + SecondsToTimeStr(length));
    }

    // Closing writes the current format over the block; the original is kept.
    void closingKeepsTheCopyAndTheSettings() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        const QByteArray original = BaseWith(Block305d());
        auto base = Open(original, host, prompts);
        // Taken before the save so the reopened base can be compared against it.
        const QByteArray before = StoredForm(*base);
        QVERIFY(base->SaveSettingsOnly());
        QCOMPARE(ReadAll(m_file + QStringLiteral(".3.05d.bak")), original);
        const QByteArray after = ReadAll(m_file);
        // The version field now holds the current format.
        QCOMPARE(IntAt(after, 8), 0x306C);
        // Compared from byte 12, since the block offset and the version at 4 and 8 may differ.
        QCOMPARE(after.left(m_records.size()).mid(12), m_records.mid(12));
        // A second close finds a normal base: no second copy.
        QVERIFY(base->SaveSettingsOnly());
        QVERIFY(!QFile::exists(m_file + QStringLiteral(".3.05d.2.bak")));

        TSettingsHost host2;
        TSettingsPrompts prompts2;
        // Reopening must read the current format without messages and give the same settings as
        // before the save.
        TFilmClass again(m_file, true, m_file, &host2, &prompts2);
        QVERIFY2(prompts2.Texts().isEmpty(), qPrintable(prompts2.Texts().join('|')));
        QCOMPARE(StoredForm(again), before);
        QCOMPARE(again.Friends.size(), size_t(2));
        QCOMPARE(again.Genres.size(), 3);
    }

    // A save of the films writes the copy too, once.
    void savingKeepsTheCopy() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        const QByteArray original = BaseWith(Block305d());
        auto base = Open(original, host, prompts);
        // Changing a film and marking it dirty makes SaveBase write the films.
        base->Films[0]->Viewed = 255;
        base->Films[0]->FixedDirty = 1;
        QVERIFY(base->SaveBase(m_file));
        QCOMPARE(ReadAll(m_file + QStringLiteral(".3.05d.bak")), original);
        QCOMPARE(IntAt(ReadAll(m_file), 8), 0x306C);
    }

    // Cut anywhere, a block gives what it held and no message; the parts it
    // does not reach keep what the base held.
    void cutBlocksKeepWhatTheyHeld() {
        std::vector<int> ends;
        const QByteArray block = Block305d({}, &ends);
        QCOMPARE(int(ends.size()), 26);
        // Around every part's end, and inside the parts.
        std::set<int> cuts;
        for (int e : ends)
            cuts.insert({e - 1, e, e + 1});
        // Every eleventh byte, to cut inside parts as well.
        for (int c = 1; c < block.size(); c += 11)
            cuts.insert(c);
        for (int cut : cuts) {
            // A cut of 0 would leave no block, and cuts past the end are not cuts.
            if (cut < 1 || cut > block.size())
                continue;
            TSettingsHost host;
            TSettingsPrompts prompts;
            auto base = Open(BaseWith(block.left(cut)), host, prompts);
            QVERIFY2(prompts.Texts().isEmpty(),
                     qPrintable(QString::number(cut) + prompts.Texts().join('|')));
            // Counts the ends at or before the cut, that is the parts read whole; a cut exactly at
            // ends[0] gives 1, so both friends must be present.
            const int parts = int(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
            // A list cut inside keeps the items read whole.
            QVERIFY(base->Friends.size() <= 2);
            if (parts >= 1)
                QCOMPARE(base->Friends.size(), size_t(2));
            QVERIFY(base->Genres.size() <= 3);
            if (parts >= p305Genres)
                QCOMPARE(base->Genres.size(), 3);
            // NewDays has no place in the block, so it keeps its value of 0 for every cut.
            QCOMPARE(base->NewDays, 0);
            QCOMPARE(base->ScanExt, parts >= p305ScanMasks ? QStringLiteral("*.mkv") : QString());
            QCOMPARE(base->ViewState.SortDirection, parts >= p305Sort ? 1 : 0);
        }
    }

    // A block cut inside an item of a list keeps the items before it, and
    // one cut inside the search text gives the filter box no search entry.
    void cutInsideAnItem_data() {
        QTest::addColumn<QString>("cutIn"); // the text the block is cut in
        QTest::addColumn<int>("list");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("friends") << "Маша" << 0 << QStringList{"Петя"};
        QTest::newRow("masks") << "Новые" << 1 << QStringList{"Драмы"};
        QTest::newRow("genres") << "Боевик" << 2 << QStringList{"Драма"};
        QTest::newRow("boxes") << "Полка 2" << 3 << QStringList{"Полка 1"};
        QTest::newRow("translations") << "Перевод 1" << 4 << QStringList{"Перевод 0"};
        QTest::newRow("search text") << "year > 2000" << 5 << QStringList{"Драмы", "Новые"};
    }
    void cutInsideAnItem() {
        QFETCH(QString, cutIn);
        QFETCH(int, list);
        QFETCH(QStringList, kept);
        const QByteArray block = Block305d();
        // Finds the encoded form of the text, its length included, inside the block.
        const qsizetype at = block.indexOf(Bytes().str(cutIn).b);
        QVERIFY(at > 0);
        TSettingsHost host;
        TSettingsPrompts prompts;
        // Inside its length.
        auto base = Open(BaseWith(block.left(at + 2)), host, prompts);
        QVERIFY(prompts.Texts().isEmpty());
        QStringList read;
        switch (list) {
        case 0:
            for (const TOneFriend& f : base->Friends)
                read << f.Name;
            break;
        case 1:
            read = base->SearchMasks.Names;
            break;
        case 2:
            read = base->Genres;
            break;
        case 3:
            read = base->Boxes;
            break;
        case 4:
            read = base->Translations;
            break;
        default:
            // The search text case checks the filter box, where only the two mask items remain.
            for (const TFilterItem& item : base->ViewState.FilterItems)
                read << item.Text;
        }
        QCOMPARE(read, kept);
    }

    void edgeCases_data() {
        QTest::addColumn<int>("kind13At");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("sortCol");
        // Column 5 writes kind 13, so the columns fall back to the defaults.
        QTest::newRow("kind 13 resets the columns") << 5 << 1 << 3 << 3;
        QTest::newRow("one translation") << -1 << 0 << 3 << 3;
        QTest::newRow("no translation") << -1 << -1 << 3 << 3;
        QTest::newRow("page 9") << -1 << 1 << 9 << 3;
        QTest::newRow("sort column 40") << -1 << 1 << 3 << 40;
    }
    void edgeCases() {
        QFETCH(int, kind13At);
        QFETCH(int, high);
        QFETCH(int, page);
        QFETCH(int, sortCol);
        TBlockOptions o;
        o.Kind13At = kind13At;
        o.TranslationsHigh = high;
        o.Page = uint8_t(page);
        o.SortCol = sortCol;
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = Open(BaseWith(Block305d(o)), host, prompts);
        QVERIFY(prompts.Texts().isEmpty());
        if (kind13At >= 0) {
            TViewModes defaults;
            DefaultViewModes(defaults);
            for (size_t i = 0; i < defaults.size(); ++i) {
                QCOMPARE(base->ViewModes[i].ID, defaults[i].ID);
                QCOMPARE(base->ViewModes[i].PixelLen, defaults[i].PixelLen);
            }
        }
        // The parts after the columns are read from where they stopped.
        QCOMPARE(base->Genres.size(), 3);
        // high + 1 names: -1 gives none and 0 gives one.
        QCOMPARE(base->Translations.size(), high + 1);
        QCOMPARE(base->Qualities, QStringList{"DVDRip"});
        QCOMPARE(base->FElemCount, 500);
        QCOMPARE(host.SetupPage.has_value(), page <= 8);
        // Column 40 is past the 13 columns, so column 0's ID is expected.
        QCOMPARE(base->ViewState.SortCol, int32_t(base->ViewModes[sortCol <= 12 ? sortCol : 0].ID));
    }

    // Counts that cannot fit the bytes left stop the reading at their list.
    void countsAreChecked_data() {
        // The edited int starts this many bytes after the end of the numbered part; part 0 means
        // the start of the block.
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("offset"); // from the start of the part
        QTest::addColumn<int>("value");
        // A friend count that no remaining bytes could hold.
        QTest::newRow("friends") << 0 << 0 << 0x7FFFFFFF;
        QTest::newRow("masks") << int(p305HotKeys) << 0 << 100000000;
        QTest::newRow("genres") << int(p305Columns) << 0 << -5;
        // Offset 16 is the fifth int of the texture part, its size of 16; offset 4 is the width.
        QTest::newRow("texture size") << int(p305Selected) << 16 << 0x7FFFFFF0;
        QTest::newRow("texture width") << int(p305Selected) << 4 << 0x7FFFFFF0;
    }
    void countsAreChecked() {
        QFETCH(int, part);
        QFETCH(int, offset);
        QFETCH(int, value);
        std::vector<int> ends;
        QByteArray block = Block305d({}, &ends);
        const int at = (part == 0 ? 0 : ends[size_t(part - 1)]) + offset;
        // The edited int replaces four bytes of the block, so the block keeps its length.
        PutIntAt(block, at, value);
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = Open(BaseWith(block), host, prompts);
        QVERIFY(prompts.Texts().isEmpty());
        // A count past the bytes left reads its list as far as they go (the
        // block may be cut there); the friends read whole stay, and no part
        // after the list is read.
        QVERIFY(base->Friends.size() >= 2);
        QCOMPARE(base->Friends[0].Name, QStringLiteral("Петя"));
        QCOMPARE(base->Friends[1].Name, QStringLiteral("Маша"));
        // With the friend count broken the later parts are never reached, so the boxes must not
        // hold the block's names.
        if (part == 0)
            QVERIFY(!base->Boxes.contains(QStringLiteral("Полка 1")));
        else
            QCOMPARE(base->Friends.size(), size_t(2));
    }

    // Not a check: writes the fuzz seeds of the block reader when
    // KINO_FUZZ_SEEDS names a folder.
    void writeSeeds() {
        // Writes two seed files, the whole block and the kind 13 block, only when the variable
        // names a folder.
        const QString folder = qEnvironmentVariable("KINO_FUZZ_SEEDS");
        if (folder.isEmpty())
            QSKIP("KINO_FUZZ_SEEDS not set");
        TBlockOptions kind13;
        kind13.Kind13At = 5;
        WriteAll(folder + QStringLiteral("/whole"), Block305d());
        WriteAll(folder + QStringLiteral("/kind13"), Block305d(kind13));
    }
};

// Runs every private slot of TestSettings305d, with initTestCase first.
QTEST_MAIN(TestSettings305d)
#include "tst_settings305d.moc"
