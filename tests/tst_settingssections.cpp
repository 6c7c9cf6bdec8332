// The sections of the settings block that are kept by their own units:
// hot keys, translation and quality names, saved masks, columns, genres and
// boxes, detail-row fonts, texture and window placements.
#include "base/CommView.h"
#include "base/ConfigClass.h"
#include "base/GenresWork.h"
#include "base/MasksType.h"
#include "base/PQ.h"
#include "base/SettingsKeys.h"
#include "base/Shortcuts.h"
#include "base/Stream.h"
#include "base/ViewModesCfg.h"
#include "base/WindowPlace.h"

#include <QtTest>

namespace {
// Saves and loads a store, as the base file does.
void RoundTrip(TConfig& from, TConfig& to) {
    TMemoryStream stream;
    // Both calls take 0 as their second argument, so the saving and the loading side agree on it.
    from.SaveToStream(stream, 0);
    to.LoadFromStream(stream, 0);
}

// Gives the 13 columns values that differ from column to column: IDs run backwards from 12 to 0,
// Visible alternates between 0 and 1, and SelFStyle stays within 0 to 3, so it survives the style
// mask checked in viewModesKeepOnlyBoldAndItalic.
TViewModes SampleViewModes() {
    TViewModes modes = NewBaseViewModes();
    for (int i = 0; i < 13; ++i) {
        TViewPole& c = modes[i];
        c.BefText = QStringLiteral("до%1").arg(i);
        c.AftText = QStringLiteral("после");
        c.CharLen = uint16_t(i * 3);
        c.PixelLen = 50 + i;
        c.Visible = i % 2 ? 1 : 0;
        c.ID = uint8_t(12 - i);
        c.SelFore = 0x010203 + i;
        c.SelBack = 0x040506 + i;
        c.NoSelFore = 0x070809 + i;
        c.NoSelBack = 0x0A0B0C + i;
        c.SelFName = QStringLiteral("Arial");
        c.SelFSize = 9 + i;
        c.SelFStyle = uint8_t(i % 4);
        c.NoSelFName = QStringLiteral("Тахома");
        c.NoSelFSize = 10;
        c.NoSelFStyle = 2;
        // i stays below 13, so i % 15 is i itself and SelCursor runs 0, 0x111111 and so on up to
        // 0xCCCCCC.
        c.SelCursor = 0x111111 * (i % 15);
        c.NoSelCursor = 0x222222;
    }
    return modes;
}

// Compares 18 fields one by one, matching the 18 keys per column counted in viewModesRoundTrip, so
// a field lost in the round trip fails the check.
bool SamePole(const TViewPole& a, const TViewPole& b) {
    return a.BefText == b.BefText && a.AftText == b.AftText && a.PixelLen == b.PixelLen &&
           a.CharLen == b.CharLen && a.Visible == b.Visible && a.SelFore == b.SelFore &&
           a.SelBack == b.SelBack && a.NoSelFore == b.NoSelFore && a.NoSelBack == b.NoSelBack &&
           a.SelFName == b.SelFName && a.SelFSize == b.SelFSize && a.SelFStyle == b.SelFStyle &&
           a.NoSelFName == b.NoSelFName && a.NoSelFSize == b.NoSelFSize &&
           a.NoSelFStyle == b.NoSelFStyle && a.SelCursor == b.SelCursor &&
           a.NoSelCursor == b.NoSelCursor && a.ID == b.ID;
}
} // namespace

class TestSettingsSections : public QObject {
    Q_OBJECT
private slots:
    // One row for each of the seven value types, numbered the same way as the reads table in the
    // test below is indexed.
    void typedReadsRaiseOnAnotherType_data() {
        QTest::addColumn<int>("written");
        // 0 string, 1 byte, 2 word, 3 integer, 4 Boolean, 5 double, 6 block
        for (int t = 0; t <= 6; ++t)
            QTest::newRow(qPrintable(QStringLiteral("written as %1").arg(t))) << t;
    }
    // Stores one key under "S"/"K" with the row's type, then tries every typed read with
    // lower-case "s"/"k". Only the read of the same type may succeed, so names match regardless of
    // case and a stored value is never converted to another type.
    void typedReadsRaiseOnAnotherType() {
        QFETCH(int, written);
        TConfig c;
        switch (written) {
        case 0:
            c.WriteString("S", "K", "x");
            break;
        case 1:
            c.WriteByte("S", "K", 1);
            break;
        case 2:
            c.WriteWord("S", "K", 1);
            break;
        case 3:
            c.WriteInteger("S", "K", 1);
            break;
        case 4:
            c.WriteBool("S", "K", true);
            break;
        case 5:
            c.WriteFloat("S", "K", 1.5);
            break;
        case 6:
            c.WriteBinary("S", "K", QByteArray("ab"));
            break;
        }
        // Entry t reads the type written by case t, so reads[written] is the one read that must
        // not throw.
        const std::function<void()> reads[] = {
            [&] { CfgReadString(c, "s", "k", {}); },  [&] { CfgReadByte(c, "s", "k", 0); },
            [&] { CfgReadWord(c, "s", "k", 0); },     [&] { CfgReadInteger(c, "s", "k", 0); },
            [&] { CfgReadBool(c, "s", "k", false); }, [&] { CfgReadFloat(c, "s", "k", 0); },
            [&] { CfgReadBinary(c, "s", "k"); },
        };
        for (int t = 0; t <= 6; ++t) {
            if (t == written)
                reads[t]();
            else
                QVERIFY_THROWS_EXCEPTION(EInvalidSettings, reads[t]());
        }
        // Absent keys and sections give the default.
        QCOMPARE(CfgReadInteger(c, "S", "other", 77), 77);
        QCOMPARE(CfgReadString(c, "none", "K", "d"), QStringLiteral("d"));
    }

    // Counts up to the section's key count are taken even when fewer names exist, while a negative
    // count or one above the key count reads as 0 instead of being clamped.
    void countsBeyondTheSectionReadAsZero_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        // The section holds "Count" and two names: three keys.
        QTest::newRow("fits") << 2 << 2;
        // Count 3 passes although only B0 and B1 exist, because the limit is the key count, not
        // the names present.
        QTest::newRow("more than stored but within the keys") << 3 << 3;
        QTest::newRow("negative") << -1 << 0;
        QTest::newRow("huge") << 2000000000 << 0;
    }
    void countsBeyondTheSectionReadAsZero() {
        QFETCH(int, count);
        QFETCH(int, expected);
        TConfig c;
        c.WriteInteger("Boxes", "Count", count);
        c.WriteString("Boxes", "B0", "a");
        c.WriteString("Boxes", "B1", "b");
        QCOMPARE(CfgReadCount(c, "Boxes", "Count"), expected);
        QStringList boxes{"old"};
        // ReadBoxes replaces the list rather than appending to it: "old" is gone and the size
        // equals the count read.
        ReadBoxes(c, boxes);
        QCOMPARE(boxes.size(), expected);
    }

    // Saves the default hot keys, reloads them through a stream, and checks that each is stored as
    // a word-typed key under a name of its own, 17 keys in the "Shortcuts" section.
    void hotKeysRoundTripUnderTheirNames() {
        TConfig c;
        SaveShortcuts(c, DefaultHotKeys());
        TConfig loaded;
        RoundTrip(c, loaded);
        QCOMPARE(LoadShortcuts(loaded), DefaultHotKeys());
        QCOMPARE(loaded.ReadWord("Shortcuts", "MenuCalc", 0), uint16_t(0x4075));
        QCOMPARE(loaded.ReadWord("Shortcuts", "MenuFindBase", 0), uint16_t(0xC046));
        QCOMPARE(loaded.ReadWord("Shortcuts", "FilmFormSelect", 0), uint16_t(0x20));
        QCOMPARE(loaded.FindSection("Shortcuts")->Keys.size(), size_t(17));
    }
    // With no section, LoadShortcuts gives empty hot keys rather than the defaults. Once the
    // section exists holding just one integer-typed key, loading raises EInvalidSettings instead
    // of filling in the rest.
    void missingShortcutsGiveNoHotKeys() {
        TConfig c;
        QCOMPARE(LoadShortcuts(c), THotKeys{});
        c.WriteInteger("Shortcuts", "MenuCalc", 0x4075);
        QVERIFY_THROWS_EXCEPTION(EInvalidSettings, LoadShortcuts(c));
    }

    // storedCount is names.size() − 1, so "PQCount" holds the index of the last name: an empty
    // list is stored as -1 and three names as 2. The empty middle name is kept.
    void translationQualityLists_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("storedCount");
        QTest::newRow("empty") << QStringList() << -1;
        QTest::newRow("one") << QStringList{"Дубляж"} << 0;
        QTest::newRow("three with an empty name") << QStringList{"a", "", "c"} << 2;
    }
    void translationQualityLists() {
        QFETCH(QStringList, names);
        QFETCH(int, storedCount);
        TConfig c;
        WriteTranslationQualityLists(c, names, QStringList{"Высокое"});
        TConfig loaded;
        RoundTrip(c, loaded);
        QCOMPARE(loaded.ReadInteger("PQ", "PQCount", 99), storedCount);
        QCOMPARE(loaded.ReadInteger("PQ", "QualCount", 99), 0);
        // No "Per" key numbered with the count of names exists, so nothing is written past the
        // last name.
        QVERIFY(
            !loaded.FindKey(QStringLiteral("Per%1").arg(names.size()), *loaded.FindSection("PQ")));
        // Reading appends to what the lists hold.
        QStringList translations{"свой"};
        QStringList qualities;
        ReadTranslationQualityLists(loaded, translations, qualities);
        QCOMPARE(translations, QStringList{"свой"} + names);
        QCOMPARE(qualities, QStringList{"Высокое"});
    }
    // Without a "PQ" section both lists come back as they went in; nothing is cleared or added.
    void withoutSectionPQListsStay() {
        TConfig c;
        QStringList t{"a"}, q{"b"};
        ReadTranslationQualityLists(c, t, q);
        QCOMPARE(t, QStringList{"a"});
        QCOMPARE(q, QStringList{"b"});
    }

    void defaultMasksRoundTrip() {
        const TSearchMasks masks = DefaultSearchMasks();
        // There are 28 default masks, and the first one pairs its name with an empty expression.
        // The checks that follow pick sample entries by index.
        QCOMPARE(masks.Names.size(), 28);
        QCOMPARE(masks.Exprs.size(), 28);
        QCOMPARE(masks.Names[0], QStringLiteral("- Все фильмы -"));
        QCOMPARE(masks.Exprs[0], QString());
        QCOMPARE(masks.Names[5], QStringLiteral("Боевики"));
        QCOMPARE(masks.Names[7], QStringLiteral("Вне жанра"));
        QCOMPARE(masks.Exprs[7], QStringLiteral("ЖАНР=[Вне жанра] and ОТМЕТКА=[отмечен]"));
        QCOMPARE(masks.Names[27], QStringLiteral("Эротика"));
        // Only the spelling at index 5 is a mask name; the same word without its last letter is
        // not.
        QVERIFY(!masks.Names.contains(QStringLiteral("Боевик")));

        TConfig c;
        SaveMasks(c, masks);
        TConfig loaded;
        RoundTrip(c, loaded);
        // Keys count from 1: Names[0] is stored as "MaskName1" and Exprs[27] as "Mask28", and no
        // "MaskName0" key exists.
        QCOMPARE(loaded.ReadString("Masks", "MaskName1", {}), masks.Names[0]);
        QCOMPARE(loaded.ReadString("Masks", "Mask28", {}), masks.Exprs[27]);
        QVERIFY(!loaded.FindKey("MaskName0", *loaded.FindSection("Masks")));
        TSearchMasks back;
        // LoadMasks replaces what the target held, so the "stale" mask added here is gone after
        // loading.
        AddMask(back, "stale", "x");
        LoadMasks(loaded, back);
        QCOMPARE(back, masks);
    }
    // A count above the stored pairs reads the missing ones as empty masks
    // and keeps the real ones; it never reads more masks than the section
    // has keys.
    void masksCountAboveThePairsGivesEmptyMasks_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("read");
        QTest::newRow("as many as the keys") << 3 << 3;
        QTest::newRow("more than the keys") << 5 << 3;
        // A count of 2000000000 is clamped to the three keys of the section (Count, MaskName1,
        // Mask1). Box counts above the key count read as 0 instead.
        QTest::newRow("far more than the keys") << 2000000000 << 3;
        // A negative count gives no masks at all.
        QTest::newRow("negative") << -4 << 0;
    }
    void masksCountAboveThePairsGivesEmptyMasks() {
        QFETCH(int, count);
        QFETCH(int, read);
        TConfig c;
        c.WriteInteger("Masks", "Count", count);
        c.WriteString("Masks", "MaskName1", "one");
        c.WriteString("Masks", "Mask1", "ГОД=[2000]");
        TSearchMasks masks;
        LoadMasks(c, masks);
        // These are the expected lists for the largest case. mid(0, read) cuts them to the count
        // read, so a count of 3 gives "one" followed by two empty masks.
        QStringList names{"one", "", ""}, exprs{"ГОД=[2000]", "", ""};
        QCOMPARE(masks.Names, names.mid(0, read));
        QCOMPARE(masks.Exprs, exprs.mid(0, read));
        // Loading from a store with no "Masks" section empties the masks left by the first load.
        TConfig none;
        LoadMasks(none, masks);
        QVERIFY(masks.Names.isEmpty() && masks.Exprs.isEmpty());
    }

    void viewModesRoundTrip() {
        const TViewModes modes = SampleViewModes();
        TConfig c;
        WriteViewModes(c, modes);
        // Each column is stored as 18 keys, so the section holds 13 × 18 = 234.
        QCOMPARE(c.FindSection("ViewModes")->Keys.size(), size_t(13 * 18));
        TConfig loaded;
        RoundTrip(c, loaded);
        TViewModes back;
        ReadViewModes(loaded, back);
        for (int i = 0; i < 13; ++i)
            QVERIFY2(SamePole(back[i], modes[i]), qPrintable(QString::number(i)));
    }
    // Style bytes keep only their low two bits on reading. 0x0F becomes 3, and 0xFE, written
    // straight into column 1's key, becomes 2.
    void viewModesKeepOnlyBoldAndItalic() {
        TViewModes modes = SampleViewModes();
        modes[0].SelFStyle = 0x0F; // underline and strike-out too
        TConfig c;
        WriteViewModes(c, modes);
        c.WriteByte("ViewModes", "NoSelFStyle1", 0xFE);
        TViewModes back;
        ReadViewModes(c, back);
        QCOMPARE(back[0].SelFStyle, uint8_t(3));
        QCOMPARE(back[1].NoSelFStyle, uint8_t(2));
    }
    // Column 4 gets kind 13, above the highest kind 12. Reading then puts every column back in
    // kind order 0 to 12 with width 100, empty texts, CharLen 0 and only column 2 visible. Colours
    // and fonts of columns 0 to 4, the bad one included, keep the values read; later columns keep
    // the target's base values.
    void viewModesKindAbove12ResetsColumns() {
        TViewModes modes = SampleViewModes();
        modes[4].ID = 13;
        TConfig c;
        WriteViewModes(c, modes);
        TViewModes target = NewBaseViewModes();
        ReadViewModes(c, target);
        for (int i = 0; i < 13; ++i) {
            QCOMPARE(target[i].ID, uint8_t(i));
            QCOMPARE(target[i].PixelLen, 100);
            QCOMPARE(target[i].Visible, uint8_t(i == 2));
            QVERIFY(target[i].BefText.isEmpty() && target[i].AftText.isEmpty());
            QCOMPARE(target[i].CharLen, uint16_t(0));
            // Colours read before the bad column stay; the others are kept.
            const TViewPole colours = i <= 4 ? modes[i] : NewBaseViewModes()[i];
            QCOMPARE(target[i].SelFore, colours.SelFore);
            QCOMPARE(target[i].SelFName, colours.SelFName);
        }
    }
    // With no "ViewModes" section every column is overwritten with the same values: kind 0, width
    // 0, hidden, and one fixed set of colours and fonts. None of the sample values passed in
    // survive.
    void viewModesWithoutSection() {
        TConfig c;
        TViewModes modes = SampleViewModes();
        ReadViewModes(c, modes);
        for (const TViewPole& p : modes) {
            QCOMPARE(p.ID, uint8_t(0));
            QCOMPARE(p.PixelLen, 0);
            QCOMPARE(p.Visible, uint8_t(0));
            QCOMPARE(p.SelBack, 0x808040);
            QCOMPARE(p.NoSelFName, QStringLiteral("MS Sans Serif"));
            QCOMPARE(p.SelCursor, 0xFF0000);
        }
    }

    // AddGenre keeps the list sorted and free of duplicates. "Боевик" is dropped after "боевик"
    // regardless of case, and "Ёлки" sorts after "Драма" although Ё comes before А in code-point
    // order.
    void genresSortedOnceBoxesInOrder() {
        QStringList genres;
        InitGenres(genres);
        for (const char* g : {"Драма", "боевик", "Аниме", "Боевик", "Ёлки", "Вестерн"})
            AddGenre(genres, QString::fromUtf8(g));
        QCOMPARE(genres, (QStringList{"Аниме", "боевик", "Вестерн", "Драма", "Ёлки"}));

        QStringList reversed;
        const QStringList defaults = DefaultGenres();
        // Adding the defaults in reverse gives the defaults back, so DefaultGenres is already in
        // AddGenre's order with no duplicates.
        for (auto it = defaults.crbegin(); it != defaults.crend(); ++it)
            AddGenre(reversed, *it);
        QCOMPARE(reversed, defaults);

        TConfig c;
        WriteGenres(c, QStringList{"Я", "А"}); // stored as given, sorted on reading
        WriteBoxes(c, DefaultBoxes());
        TConfig loaded;
        RoundTrip(c, loaded);
        QStringList g{"old"}, b{"old"};
        // Both reads replace "old": genres come back sorted, and boxes come back in the order
        // written.
        ReadGenres(loaded, g);
        ReadBoxes(loaded, b);
        QCOMPARE(g, (QStringList{"А", "Я"}));
        QCOMPARE(b, DefaultBoxes());
        QCOMPARE(b[3], QStringLiteral("Военный/Исторический"));
    }

    // Heights of 0 and 40 are read back as stored, while 41 and -1, just outside that range, read
    // as 14.
    void commColorRowHeights_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("41") << 41 << 14;
        QTest::newRow("-1") << -1 << 14;
        QTest::newRow("40") << 40 << 40;
        QTest::newRow("0") << 0 << 0;
    }
    void commColorRowHeights() {
        QFETCH(int, stored);
        QFETCH(int, read);
        TCommColors colors = DefaultCommColors();
        colors[3].F_Height = stored;
        colors[3].F_Style = 3;
        colors[3].F_Size = 11;
        colors[3].F_Name = QStringLiteral("Курьер");
        TConfig c;
        WriteCommColors(c, colors);
        TConfig loaded;
        RoundTrip(c, loaded);
        TCommColors back;
        ReadCommColors(loaded, back);
        QCOMPARE(back[3].F_Height, read);
        QCOMPARE(back[3].F_Style, uint8_t(3));
        QCOMPARE(back[3].F_Size, 11);
        QCOMPARE(back[3].F_Name, QStringLiteral("Курьер"));
        // Row 3's style, size and name survive whatever its height is. Rows 0 and 6 keep their
        // default colours through the round trip.
        QCOMPARE(back[0].F_Color, 0xFFFFFF);
        QCOMPARE(back[6].F_Color, 0x808080);
        QCOMPARE(back[6].B_Color, 0x404000);
    }
    // With no section, reading puts size 14, height 0 and an empty font name into row 0, in place
    // of the defaults the array held.
    void commColorsWithoutSection() {
        TConfig c;
        TCommColors colors = DefaultCommColors();
        ReadCommColors(c, colors);
        QCOMPARE(colors[0].F_Size, 14);
        QCOMPARE(colors[0].F_Height, 0);
        QCOMPARE(colors[0].F_Name, QString());
    }

    void textureRoundTrip() {
        TTexture t;
        t.Width = 3;
        t.Height = -2; // top-down rows
        t.Bpp = 24;
        // Rows are padded to a multiple of four bytes: 3 pixels × 3 bytes = 9 rounds up to 12.
        QCOMPARE(t.RowBytes(), 12);
        // A negative height counts by its size, so 12 bytes × 2 rows = 24 pixel bytes.
        t.Pix = QByteArray(24, '\x5a');
        TConfig c;
        WriteTexture(c, t);
        TConfig loaded;
        RoundTrip(c, loaded);
        QCOMPARE(ReadTexture(loaded), std::optional<TTexture>(t));

        TConfig none;
        // Writing no texture leaves no "Texture" section at all, and reading such a store gives no
        // texture.
        WriteTexture(none, std::nullopt);
        QVERIFY(!none.FindSection("Texture"));
        QVERIFY(!ReadTexture(none));
    }
    // bufferBytes is the pixel buffer ReadTexture must build. That is 2 rows × 8 bytes = 16 for
    // the 2 × 2 32-bit case, and 4 for a 1 × 1 8-bit texture whose single-byte row is padded.
    // Short pixel data is padded with zeros and long data is cut. A width of 0 or -1, a height of
    // 0, a bit depth of 7 or a 100000 × 100000 size gives no texture.
    void textureSizesAreChecked_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bpp");
        QTest::addColumn<int>("pixBytes");
        QTest::addColumn<int>("bufferBytes"); // -1: no texture
        QTest::newRow("exact") << 2 << 2 << 32 << 16 << 16;
        QTest::newRow("short pixels padded") << 2 << 2 << 32 << 5 << 16;
        QTest::newRow("long pixels cut") << 1 << 1 << 8 << 100 << 4;
        QTest::newRow("width -1 is none") << -1 << 5 << 24 << 0 << -1;
        QTest::newRow("zero width") << 0 << 5 << 24 << 0 << -1;
        QTest::newRow("zero height") << 5 << 0 << 24 << 0 << -1;
        QTest::newRow("odd bit depth") << 5 << 5 << 7 << 0 << -1;
        QTest::newRow("huge") << 100000 << 100000 << 32 << 0 << -1;
    }
    void textureSizesAreChecked() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bpp);
        QFETCH(int, pixBytes);
        QFETCH(int, bufferBytes);
        TConfig c;
        c.WriteInteger("Texture", "Width", width);
        c.WriteInteger("Texture", "Height", height);
        c.WriteInteger("Texture", "Bpp", bpp);
        // Pixel bytes are numbered from 1, so the copied prefix can be told apart from the zero
        // padding after it.
        QByteArray pix(pixBytes, '\0');
        for (int i = 0; i < pixBytes; ++i)
            pix[i] = char(i + 1);
        c.WriteBinary("Texture", "Pix", pix);
        const std::optional<TTexture> t = ReadTexture(c);
        if (bufferBytes < 0) {
            QVERIFY(!t);
            return;
        }
        QVERIFY(t);
        QCOMPARE(t->Pix.size(), bufferBytes);
        const int copied = std::min(pixBytes, bufferBytes);
        QCOMPARE(t->Pix.left(copied), pix.left(copied));
        QCOMPARE(t->Pix.mid(copied), QByteArray(bufferBytes - copied, '\0'));
    }

    // EncodeWindowPlace gives 24 bytes. The first two values share the first four bytes, and each
    // of the other five takes four bytes, little-endian, so -5 is fbffffff and 600 (0x258) is
    // 58020000.
    void windowPlaceLayout() {
        TWindowPlace p{1, 1, 2, -5, 7, 600, 400};
        const QByteArray bytes = EncodeWindowPlace(p);
        QCOMPARE(bytes.toHex(), QByteArray("01010000"
                                           "02000000"
                                           "fbffffff"
                                           "07000000"
                                           "58020000"
                                           "90010000"));
        QCOMPARE(DecodeWindowPlace(bytes), p);
        // Empty input, and input four bytes short of 24, both decode to a default place, not a
        // partial one.
        QCOMPARE(DecodeWindowPlace(QByteArray()), TWindowPlace{});
        QCOMPARE(DecodeWindowPlace(bytes.left(20)), TWindowPlace{});
    }

    void placementsKeptOnAScreen_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("kept");
        // Two screens side by side: 1920 x 1080 and 1280 x 1024 to its right.
        QTest::newRow("on the first screen")
            << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
        QTest::newRow("on the second screen")
            << QRect(2000, 50, 600, 400) << QRect(2000, 50, 600, 400);
        QTest::newRow("grip across both screens")
            << QRect(1850, 10, 400, 300) << QRect(1850, 10, 400, 300);
        // The right edge at 3800 passes the second screen's edge at 3200, yet the place stays
        // because its top part is on a screen.
        QTest::newRow("partly off the right edge, grip visible")
            << QRect(3000, 100, 800, 600) << QRect(3000, 100, 800, 600);
        // Left 5000 lies on no screen. The window moves onto the first screen with its right edge
        // on that screen's edge, 1920 − 800 = 1120, and its top is kept.
        QTest::newRow("screen that is gone")
            << QRect(5000, 200, 800, 600) << QRect(1120, 200, 800, 600);
        // A window above all screens, whether by 500 or by 20 pixels, gets top 0 and keeps its
        // left and its size.
        QTest::newRow("above the screens") << QRect(300, -500, 400, 300) << QRect(300, 0, 400, 300);
        QTest::newRow("caption just above the top")
            << QRect(300, -20, 400, 300) << QRect(300, 0, 400, 300);
        // A window larger than the first screen is cut to that screen's full rectangle.
        QTest::newRow("larger than the first screen")
            << QRect(-4000, -4000, 3000, 2000) << QRect(0, 0, 1920, 1080);
        // A place with no size is left exactly as stored.
        QTest::newRow("no size stays") << QRect(-9000, 0, 0, 0) << QRect(-9000, 0, 0, 0);
    }
    void placementsKeptOnAScreen() {
        QFETCH(QRect, stored);
        QFETCH(QRect, kept);
        const std::vector<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        TWindowPlace p{1, 0, 0, stored.x(), stored.y(), stored.width(), stored.height()};
        const TWindowPlace k = KeepOnScreen(p, screens);
        QCOMPARE(QRect(k.Left, k.Top, k.Width, k.Height), kept);
        QCOMPARE(k.Visible, uint8_t(1));
        // With no screens, KeepOnScreen gives the place back unchanged.
        QCOMPARE(KeepOnScreen(p, {}), p);
    }
};

QTEST_GUILESS_MAIN(TestSettingsSections)
#include "tst_settingssections.moc"
