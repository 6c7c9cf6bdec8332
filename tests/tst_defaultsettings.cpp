// The settings a base gets when its file carries none: a new base, a base
// opened without its settings, a block that was never written.
#include "settings_kit.h"

#include "base/GenresWork.h"
#include "base/MasksType.h"
#include "base/ViewModesCfg.h"

#include <QtTest>

// Each test builds a TFilmClass, runs SetDefaultSettings on it and checks fields one by one. m_dir
// holds the .mvk files that the save and reopen tests write, and it is removed together with the
// test object.
class TestDefaultSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // A base built with a recording settings host and prompts. The test checks three things: the
    // calls made on the host, the window place recorded for the base window, and every default
    // value that SetDefaultSettings writes into the base.
    void newBaseGetsTheDefaults() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        TFilmClass base(QString(), false, QStringLiteral("Новая"), &host, &prompts);
        SetDefaultSettings(base);

        // Placed holds an optional place per window kind, so the expected swBase place is wrapped
        // in std::optional. An empty optional would mean the window was never placed.
        QCOMPARE(host.Placed[THost::swBase],
                 std::optional<TWindowPlace>(TWindowPlace{0, 0, 0, 0, 0, 600, 400}));
        // Order matters as well as content: the log must open with "begin" and close with "end",
        // with placing, docking, the filter and the column defaults in between.
        QCOMPARE(host.Log,
                 (QStringList{"begin", "place 1", "dock 1", "filter", "columns defaults", "end"}));
        QCOMPARE(base.BackColor, 0x808000);
        QCOMPARE(base.View, uint8_t(1));
        QCOMPARE(base.New, uint8_t(1));
        QCOMPARE(base.ScanExt, QStringLiteral("*.avi, *.dat, *.divx, *.xvid"));
        QCOMPARE(base.SubExt, QStringLiteral("*.ssm, *.sub, *.srt"));
        QCOMPARE(base.UseScanExt, uint8_t(1));
        QCOMPARE(base.UseSubExt, uint8_t(1));
        QCOMPARE(base.NewDays, 7);
        QCOMPARE(base.Fragment, uint8_t(25));
        QCOMPARE(base.HorzLines, uint8_t(0));
        QCOMPARE(base.VertLines, uint8_t(0));
        QCOMPARE(base.LineColor, 0);
        QCOMPARE(base.LineStyle, 2);
        QCOMPARE(base.CommentHeight, 124);
        QCOMPARE(base.UseBackup, uint8_t(1));
        QCOMPARE(base.FElemCount, 1000);
        QCOMPARE(base.Translations, (QStringList{"Закадровый", "Дубляж", "Нет перевода"}));
        QCOMPARE(base.Qualities, (QStringList{"Высокое", "Среднее", "Низкое"}));
        QCOMPARE(base.HotKeys, (THotKeys{0x20, 0x2E, 0x2D, 0x8056, 0x804E, 0x404F, 0x4053, 0x4045,
                                         0x4075, 0xC046, 0x4046, 0xC04E, 0xC056, 0x4070, 0, 0, 0}));
        // Stored in the base only: the main menu is not touched.
        QCOMPARE(host.Applied, THotKeys{});

        // Only the count and the two ends of the genre list are pinned. Reordering the middle
        // entries would still pass.
        QCOMPARE(base.Genres.size(), 23);
        QCOMPARE(base.Genres.first(), QStringLiteral("Боевик"));
        QCOMPARE(base.Genres.last(), QStringLiteral("Эротика"));
        QCOMPARE(base.Boxes.size(), 15);
        QCOMPARE(base.Boxes[3], QStringLiteral("Военный/Исторический"));
        QCOMPARE(base.Boxes[14], QStringLiteral("Документальный"));
        // Compared against DefaultSearchMasks() rather than a literal list, so changing that
        // function changes what this test expects.
        QCOMPARE(base.SearchMasks, DefaultSearchMasks());

        // 28 masks and "Все фильмы", which applies mask 0; item 0 selected.
        const TBaseViewState& v = base.ViewState;
        // Items 0 to 27 map to masks one to one (item 27 applies mask 27). Only the appended item
        // 28 points back at mask 0.
        QCOMPARE(v.FilterItems.size(), size_t(29));
        QCOMPARE(v.FilterItems[0].Text, QStringLiteral("- Все фильмы -"));
        QCOMPARE(v.FilterItems[27].MaskIndex, 27);
        QCOMPARE(v.FilterItems[28].Text, QStringLiteral("Все фильмы"));
        QCOMPARE(v.FilterItems[28].MaskIndex, 0);
        QCOMPARE(v.FilterIndex, 0);
        QCOMPARE(v.FocusColumn, 2);
        QCOMPARE(v.SortDirection, 0);

        // The first three colour entries (i = 0, 1, 2) expect foreground 0xFFFFFF and the other
        // four expect 0x808080. Every other field is the same for all seven.
        for (int i = 0; i < 7; ++i) {
            const TCommColor& c = base.CommColors[i];
            QCOMPARE(c.F_Name, QStringLiteral("MS Sans Serif"));
            QCOMPARE(c.F_Color, i < 3 ? 0xFFFFFF : 0x808080);
            QCOMPARE(c.B_Color, 0x404000);
            QCOMPARE(c.F_Style, uint8_t(0));
            QCOMPARE(c.F_Size, 8);
            QCOMPARE(c.F_Height, 14);
        }
    }

    // One row per column 0 to 12, named by its number. kinds[i] and widths[i] belong to column i,
    // so both arrays must keep the same length and order. For example, row "2" expects kind 2 and
    // width 456.
    void columnsOfANewBase_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        const int kinds[13] = {10, 12, 2, 6, 3, 4, 5, 7, 8, 1, 0, 11, 9};
        const int widths[13] = {272, 144, 456, 217, 93, 198, 198, 243, 241, 103, 272, 148, 103};
        for (int i = 0; i < 13; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i << kinds[i] << widths[i];
    }
    // Each row makes a fresh base with no host or prompts. Every column shares the same selection
    // colours and fonts. Only column 2 is visible, and only column 12 has "x" after its text.
    void columnsOfANewBase() {
        QFETCH(int, column);
        QFETCH(int, kind);
        QFETCH(int, width);
        TFilmClass base(QString(), false, QString());
        SetDefaultSettings(base);
        const TViewPole& c = base.ViewModes[column];
        QCOMPARE(int(c.ID), kind);
        QCOMPARE(c.PixelLen, width);
        QCOMPARE(c.Visible, uint8_t(column == 2));
        QCOMPARE(c.BefText, QString());
        QCOMPARE(c.AftText, column == 12 ? QStringLiteral("x") : QString());
        QCOMPARE(c.CharLen, uint16_t(0));
        QCOMPARE(c.SelFore, 0xFFFFFF);
        QCOMPARE(c.SelBack, 0x808040);
        QCOMPARE(c.NoSelFore, 0xFFFFFF);
        QCOMPARE(c.NoSelBack, 0x808040);
        QCOMPARE(c.SelFName, QStringLiteral("MS Sans Serif"));
        QCOMPARE(c.NoSelFName, QStringLiteral("MS Sans Serif"));
        QCOMPARE(c.SelFSize, 8);
        QCOMPARE(c.NoSelFSize, 8);
        QCOMPARE(c.SelFStyle, uint8_t(1));
        QCOMPARE(c.NoSelFStyle, uint8_t(0));
        QCOMPARE(c.SelCursor, 0xFF0000);
        QCOMPARE(c.NoSelCursor, 0xFF0000);
    }

    // Fields that SetDefaultSettings must leave alone are set to non-default values first. After
    // the call, each one is checked to still hold what was set.
    void fieldsNotNamedKeepTheirValues() {
        TFilmClass base(QString(), false, QString());
        TOneFriend f;
        f.Name = QStringLiteral("Петя");
        f.Id = 4;
        base.Friends = {f};
        base.Owner.Name = QStringLiteral("Я");
        base.RemarkOrder = {1, 0, 2, 3, 4, 5, 6};
        // Afterwards the texture is only tested for presence, not compared field by field.
        base.Texture = TTexture{1, 1, 32, QByteArray(4, 'a')};
        base.CodecFileName = QStringLiteral("/tmp/my.lmp");
        base.AutoNum = 255;
        base.UseGradient = 0;
        base.Sended = 1;
        base.ShowSubtitles = 1;
        // A custom entry already in the list stays first, and the three default names are appended
        // after it rather than replacing it.
        base.Translations = QStringList{QStringLiteral("Своя")};
        SetDefaultSettings(base);
        QCOMPARE(base.Friends.size(), size_t(1));
        QCOMPARE(base.Owner.Name, QStringLiteral("Я"));
        QCOMPARE(base.RemarkOrder, (TRemarkOrder{1, 0, 2, 3, 4, 5, 6}));
        QVERIFY(base.Texture);
        QCOMPARE(base.CodecFileName, QStringLiteral("/tmp/my.lmp"));
        QCOMPARE(base.AutoNum, uint8_t(255));
        QCOMPARE(base.UseGradient, uint8_t(0));
        QCOMPARE(base.Sended, uint8_t(1));
        QCOMPARE(base.ShowSubtitles, uint8_t(1));
        // The default names follow those already there.
        QCOMPARE(base.Translations, (QStringList{"Своя", "Закадровый", "Дубляж", "Нет перевода"}));
    }

    // A base with defaults and one film is saved, then opened with a second, separate host and
    // prompts. Nothing from the first objects can leak into the read.
    void defaultsSaveAndReadBackUnchanged() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        const QString file = m_dir.filePath("defaults.mvk");
        TFilmClass base(QString(), false, QString(), &host, &prompts);
        SetDefaultSettings(base);
        AddFilm(base, MakeFilm(QStringLiteral("Один")));
        base.FullRewrite = 1;
        QVERIFY(base.SaveBase(file));

        TSettingsHost host2;
        TSettingsPrompts prompts2;
        // No prompt text at all: reading a file with full default settings raised no question or
        // message.
        TFilmClass back(file, true, file, &host2, &prompts2);
        QCOMPARE(prompts2.Texts(), QStringList());
        QCOMPARE(StoredForm(back), StoredForm(base));
        // The last of the seven colour entries is checked on its own, beyond the StoredForm
        // comparison above.
        QCOMPARE(back.CommColors[6].F_Height, 14);
        // The extra "Все фильмы" item lives only while the base is open.
        QCOMPARE(back.ViewState.FilterItems.size(), size_t(28));
    }

    // The file is saved with NewDays 50 instead of the default 7, so reading the stored settings
    // would show 50. Opened with false as the second argument, the base keeps 7 and says nothing.
    // The file is then patched and opened with true.
    void openedWithoutSettingsOrWithNone() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        const QString file = m_dir.filePath("plain.mvk");
        {
            // In its own scope, so this base is gone before the same file is reopened and its
            // bytes are rewritten.
            TFilmClass base(QString(), false, QString(), &host, &prompts);
            SetDefaultSettings(base);
            base.NewDays = 50;
            AddFilm(base, MakeFilm(QStringLiteral("Два")));
            base.FullRewrite = 1;
            QVERIFY(base.SaveBase(file));
        }
        {
            TSettingsPrompts quiet;
            TFilmClass noSettings(file, false, file, &host, &quiet);
            QCOMPARE(noSettings.NewDays, 7);
            QCOMPARE(quiet.Texts(), QStringList());
        }
        // The int at byte 4 is zeroed. Opened with true, the base still reads its one film, keeps
        // NewDays at 7 and gives exactly one message containing "не записаны".
        QByteArray bytes = ReadAll(file);
        PutIntAt(bytes, 4, 0);
        WriteAll(file, bytes);
        TSettingsPrompts told;
        TFilmClass none(file, true, file, &host, &told);
        QCOMPARE(none.NewDays, 7);
        QCOMPARE(none.Films.size(), size_t(1));
        QCOMPARE(told.Messages.size(), size_t(1));
        QVERIFY(told.Messages[0].Text.contains(QStringLiteral("не записаны")));
    }
};

QTEST_MAIN(TestDefaultSettings)
#include "tst_defaultsettings.moc"
