// The settings INI file: every section's round trip, the file's layout,
// sections and keys that are missing or out of range, writing into an older
// file, a failing write, and the settings dialog's two buttons.
#include "settings_kit.h"

#include "base/CFGWorks.h"
#include "base/FileLayer.h"
#include "base/GenresWork.h"
#include "base/MasksType.h"
#include "base/Win1251.h"
#include "settings/Unit17.h"
#include "ui/Prompts.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every setting the file carries, away from the defaults.
void ChangeFileSettings(TBaseSettings& b) {
    // Hot-key codes and every field set below differ from the defaults, so a round trip that
    // dropped any one of them would show up in Carried.
    b.HotKeys[hkMenuCalc] = 0x2041;
    b.HotKeys[hkMenuShowViewed] = 0x4056;
    b.HotKeys[hkFilmSendCopy] = 0xE05A;
    // Boxes with leading and trailing spaces and with double quotes check that values keep their
    // exact text through the file.
    b.Boxes = QStringList{"Первая", " с пробелом ", "\"в кавычках\""};
    // InitGenres and AddGenre build the genre list through the program's own helpers rather than
    // by assigning the list directly.
    InitGenres(b.Genres);
    for (const char* g : {"Аниме", "Боевик", "Ёлки"})
        AddGenre(b.Genres, QString::fromUtf8(g));
    // One extra search mask is added, pairing the name "Мои" with an expression.
    AddMask(b.SearchMasks, "Мои", "ГОД>[2000] and ОТМЕТКА=[отмечен]");
    // Each of the thirteen columns gets values derived from its index. For i = 4 that gives
    // CharLen 12, PixelLen 54, Visible 0 and ID 8, so the IDs run from 12 down to 0 and stay a
    // permutation.
    for (size_t i = 0; i < 13; ++i) {
        TViewPole& c = b.ViewModes[i];
        c.BefText = QStringLiteral("до%1").arg(i);
        c.AftText = QStringLiteral("после%1").arg(i);
        c.CharLen = uint16_t(i * 3);
        c.PixelLen = int32_t(50 + i);
        c.Visible = i % 2 ? 1 : 0;
        c.ID = uint8_t(12 - i);
        c.SelFore = int32_t(0x010203 * i);
        // 0x80000005 does not fit a positive int32_t, so this stores a negative value and checks
        // that signed numbers survive the file.
        c.SelBack = int32_t(0x80000005);
        c.NoSelFore = int32_t(i);
        c.NoSelBack = -int32_t(i);
        c.SelFName = "Arial";
        c.SelFSize = 9;
        c.SelFStyle = 3;
        c.NoSelFName = "Courier";
        c.NoSelFSize = 11;
        c.NoSelFStyle = 2;
        c.SelCursor = 0x123456;
        c.NoSelCursor = 0x654321;
    }
    // An empty translation name is kept as an entry of its own.
    b.Translations = QStringList{"Авторский", QString()};
    b.Qualities = QStringList{"DVD", "VHS"};
    b.BackColor = int32_t(0x80000005);
    // Each of the seven entries in both colour lists gets fields derived from i, so every entry
    // differs from the others.
    for (size_t i = 0; i < 7; ++i) {
        b.CommColors[i] = {QStringLiteral("Font%1").arg(i),
                           int32_t(i),
                           int32_t(100 + i),
                           uint8_t(i % 4),
                           int32_t(8 + i),
                           int32_t(12 + i)};
        b.EditCommColors[i] = {QStringLiteral("Edit%1").arg(i),
                               int32_t(7 - i),
                               int32_t(70 + i),
                               uint8_t(1),
                               int32_t(10),
                               int32_t(15)};
    }
    b.NewDays = 30;
    b.ScanExt = "*.mkv";
    b.SubExt = "*.ass";
    b.UseScanExt = 1;
    b.UseSubExt = 0;
    b.UseBackup = 1;
    // The reverse of the plain order 0 to 6, which is still a permutation.
    b.RemarkOrder = {6, 5, 4, 3, 2, 1, 0};
    b.Owner.Name = "И. И. Иванов";
    b.Owner.HomeAddress = "Москва";
    b.Owner.HomePhone = "1";
    b.Owner.WorkPhone = "2";
    b.Owner.MobilePhone = "3";
    b.Owner.Fax = "4";
    b.Owner.EMail = "ivanov@example.org";
    b.Owner.WebAddress = "example.org";
    b.Owner.ICQ = "12345";
}

// The fields the file carries, as text, to compare two bases.
QStringList Carried(const TBaseSettings& b) {
    QStringList t;
    for (uint16_t k : b.HotKeys)
        t << QString::number(k);
    t << b.Boxes.join('|') << b.Genres.join('|') << b.SearchMasks.Names.join('|')
      << b.SearchMasks.Exprs.join('|');
    // Each column yields two strings of nine fields each, eighteen fields in all.
    for (const TViewPole& c : b.ViewModes)
        t << QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9")
                 .arg(c.BefText, c.AftText)
                 .arg(c.CharLen)
                 .arg(c.PixelLen)
                 .arg(c.Visible)
                 .arg(c.ID)
                 .arg(c.SelFore)
                 .arg(c.SelBack)
                 .arg(c.NoSelFore)
          << QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9")
                 .arg(c.NoSelBack)
                 .arg(c.SelFName)
                 .arg(c.SelFSize)
                 .arg(c.SelFStyle)
                 .arg(c.NoSelFName)
                 .arg(c.NoSelFSize)
                 .arg(c.NoSelFStyle)
                 .arg(c.SelCursor)
                 .arg(c.NoSelCursor);
    t << b.Translations.join('|') << b.Qualities.join('|') << QString::number(b.BackColor);
    // Both colour arrays are iterated through pointers, so one loop body covers CommColors and
    // then EditCommColors.
    for (const TCommColors* colors : {&b.CommColors, &b.EditCommColors})
        for (const TCommColor& c : *colors)
            t << QStringLiteral("%1/%2/%3/%4/%5/%6")
                     .arg(c.F_Name)
                     .arg(c.F_Color)
                     .arg(c.B_Color)
                     .arg(c.F_Style)
                     .arg(c.F_Size)
                     .arg(c.F_Height);
    t << QString::number(b.NewDays) << b.ScanExt << b.SubExt << QString::number(b.UseScanExt)
      << QString::number(b.UseSubExt) << QString::number(b.UseBackup);
    for (uint8_t r : b.RemarkOrder)
        t << QString::number(r);
    const TOneFriend& o = b.Owner;
    t << o.Name << o.HomeAddress << o.HomePhone << o.WorkPhone << o.MobilePhone << o.Fax << o.EMail
      << o.WebAddress << o.ICQ;
    return t;
}

// Answers every message with OK and every read error with Stop. Both file choosers record the
// folder and filter they were given and return the next queued name, or an empty string once Files
// is empty.
class TFilePrompts : public TWindowPrompts {
public:
    QStringList Files;
    QStringList Folders;
    QStringList Filters;
    TModalResult MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons) override {
        return TModalResult::OK;
    }
    TReadErrorChoice ReadError(const TReadErrorReport&) override { return TReadErrorChoice::Stop; }
    QString ChooseSaveFile(const QString&, const QString& folder, const QString& filter) override {
        return Next(folder, filter);
    }
    QString ChooseOpenFile(const QString&, const QString& folder, const QString& filter) override {
        return Next(folder, filter);
    }

private:
    QString Next(const QString& folder, const QString& filter) {
        Folders << folder;
        Filters << filter;
        // takeFirst consumes the name, so a test queues one name for each dialog it expects to
        // open.
        return Files.isEmpty() ? QString() : Files.takeFirst();
    }
};

} // namespace

class TestSettingsIni : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    TSettingsHost m_host;
    TSettingsPrompts m_prompts;

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Builds a film base wired to the test's host and prompts, applies the defaults, then clears
    // the host log so later checks see only the test's own entries.
    std::unique_ptr<TFilmClass> NewBase() {
        auto base = std::make_unique<TFilmClass>(QString(), false, QString(), &m_host, &m_prompts);
        SetDefaultSettings(*base);
        m_host.Log.clear();
        return base;
    }

    // Loads the text into a copy of the base's settings and returns it.
    TBaseSettings Loaded(const TBaseSettings& from, const QByteArray& text) {
        // Every call overwrites the same load.ini, so each result reflects only the text passed
        // in.
        const QString name = Path("load.ini");
        WriteAll(name, text);
        // The load runs on this copy, so the caller's settings stay unchanged for later
        // comparisons.
        TBaseSettings s = from;
        LoadAllSettings(name, s);
        return s;
    }

private slots:
    void initTestCase() {
        // Test mode and the QSettings path send standard locations and user-scope INI files into
        // the temporary directory, away from the user's real files.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("user"));
    }

    // Each test gets a fresh host and fresh prompts. a.ini is removed because SaveAllSettings
    // writes into an existing file and keeps its other keys, which would carry one test's output
    // into the next.
    void init() {
        m_host = TSettingsHost();
        m_prompts = TSettingsPrompts();
        QFile::remove(Path("a.ini"));
    }
    // Resets the injected write failure even when a test stops midway after arming it.
    void cleanup() { FileLayer::FailAt(0); }

    // Save all from one base, load all into another: everything the file
    // carries arrives, whatever the receiving base held.
    void roundTrip() {
        auto first = NewBase();
        ChangeFileSettings(*first);
        SaveAllSettings(Path("a.ini"), *first);
        auto second = NewBase();
        // Guards the comparison below: if the defaults already matched the changed settings, a
        // load that did nothing would still pass.
        QVERIFY(Carried(*second) != Carried(*first));
        LoadAllSettings(Path("a.ini"), *second);
        QCOMPARE(Carried(*second), Carried(*first));
        // Saving the loaded settings again writes the same bytes.
        const QByteArray bytes = ReadAll(Path("a.ini"));
        // Removing the file makes the second save write a fresh file instead of merging into the
        // old one, so equal bytes show the output depends only on the settings.
        QFile::remove(Path("a.ini"));
        SaveAllSettings(Path("a.ini"), *second);
        QCOMPARE(ReadAll(Path("a.ini")), bytes);
    }

    // A new file: the sections in their order, the keys in theirs.
    void layout() {
        auto base = NewBase();
        base->Boxes = QStringList{"A", "B"};
        base->Genres = QStringList{"G"};
        base->HotKeys[hkMenuShowViewed] = 77;
        SaveAllSettings(Path("a.ini"), *base);
        const QByteArray bytes = ReadAll(Path("a.ini"));
        QStringList sections;
        // Section headers are found as lines starting with '['. Splitting on '\n' leaves each line
        // ending in '\r', which trimmed removes.
        QList<QByteArray> lines = bytes.split('\n');
        for (const QByteArray& line : lines)
            if (line.startsWith('['))
                sections << QString::fromLatin1(line.trimmed());
        QCOMPARE(sections, QStringList({"[HotKeys]", "[Boxes]", "[Genre]", "[Find]", "[View]",
                                        "[PQ]", "[Color]", "[Color_Comment]", "[Others]",
                                        "[Remark]", "[PersonalInfo]"}));
        // HotKeys[11] is read back so the expected text needs no default code written in. The test
        // expects 77 under MenuShowViewed and also under MenuSaveCfg and MenuLoadCfg.
        QVERIFY(bytes.contains("MenuShowNew=" + QByteArray::number(base->HotKeys[11]) +
                               "\r\nMenuShowViewed=77\r\nMenuSaveCfg=77\r\nMenuLoadCfg=77\r\n"
                               "MenuWindow1="));
        // Count holds the last index, not the number of entries: two boxes write Count=1, one
        // genre writes Count=0, and the default masks write Count=27.
        QVERIFY(bytes.contains("[Boxes]\r\nCount=1\r\nBox0=A\r\nBox1=B\r\n[Genre]\r\nCount=0\r\n"
                               "Genre0=G\r\n[Find]\r\nCount=27\r\nName0="));
        // The first column's full block of eighteen keys in their written order, with Count=12 for
        // thirteen columns.
        QVERIFY(bytes.contains("[View]\r\nCount=12\r\nViewBef0=\r\nViewAft0=\r\nCharLen0=0\r\n"
                               "PixLen0=272\r\nVisible0=0\r\nID0=10\r\nSelFore0=16777215\r\n"
                               "SelBack0=8421440\r\nNoSelFore0=16777215\r\nNoSelBack0=8421440\r\n"
                               "SelFName0=MS Sans Serif\r\nSelFSize0=8\r\nSelFStyle0=1\r\n"
                               "NoSelFName0=MS Sans Serif\r\nNoSelFSize0=8\r\nNoSelFStyle0=0\r\n"
                               "SelCursor0=16711680\r\nNoSelCursor0=16711680\r\nViewBef1="));
        QVERIFY(bytes.contains("[Color]\r\nBackground=8421376\r\n[Color_Comment]\r\nF_Name0="));
        QVERIFY(bytes.contains("[Others]\r\nNewDays=7\r\nScanExt="));
        // UseSubExt must come before UseScanExt, which must come before UseBackup. The check sub >
        // 0 also rules out a missing key, for which indexOf returns -1.
        const qsizetype sub = bytes.indexOf("\r\nUseSubExt=");
        QVERIFY(sub > 0 && sub < bytes.indexOf("\r\nUseScanExt=") &&
                bytes.indexOf("\r\nUseScanExt=") < bytes.indexOf("\r\nUseBackup="));
        QVERIFY(bytes.contains("[Remark]\r\nCount=6\r\nID0=0\r\nF_Color0="));
        // endsWith pins PersonalInfo as the last section and fixes its key names, which differ
        // from the field names; for example, MobilePhone is written as SotPhone.
        QVERIFY(bytes.endsWith("[PersonalInfo]\r\nName=\r\nHome=\r\nHomePhone=\r\nWorkPhone=\r\n"
                               "SotPhone=\r\nFaxPhone=\r\nEmail=\r\nWEB=\r\nICQ=\r\n"));
    }

    // A missing section leaves its settings; a file without any of them is
    // no settings file and changes nothing.
    void missingSections() {
        auto base = NewBase();
        ChangeFileSettings(*base);
        const QStringList before = Carried(*base);
        // Only [Others] is present, and it holds only NewDays.
        const TBaseSettings s = Loaded(*base, "[Others]\r\nNewDays=5\r\n");
        // The other keys of the section take their defaults; nothing else moves.
        TBaseSettings expected = *base;
        // The expected base takes NewDays from the file, puts the other five keys of [Others] at
        // their defaults, and leaves everything else as before the load.
        expected.NewDays = 5;
        expected.ScanExt = "*.avi";
        expected.SubExt = "*.srt";
        expected.UseScanExt = 0;
        expected.UseSubExt = 0;
        expected.UseBackup = 0;
        QCOMPARE(Carried(s), Carried(expected));

        TBaseSettings other = *base;
        // The file has a comment and a section, but none of the sections the settings use.
        WriteAll(Path("none.ini"), "; nothing here\r\n[Other]\r\nCount=1\r\n");
        try {
            LoadAllSettings(Path("none.ini"), other);
            QFAIL("a file without settings was read");
        } catch (const ENoBaseSettings& e) {
            // The message is checked only at its two ends, because the middle holds the file name.
            QVERIFY(e.Message().startsWith("В файле "));
            QVERIFY(e.Message().endsWith(" нет настроек базы."));
        }
        // The failed load left every carried setting as it was.
        QCOMPARE(Carried(other), before);
        // A file that does not exist raises the same exception.
        QVERIFY_THROWS_EXCEPTION(ENoBaseSettings, LoadAllSettings(Path("missing.ini"), other));
    }

    // Lists: a missing count reads -1, a count past the keys is cut at the
    // last one, a missing key in the range takes "ошибка"; a range longer
    // than the section has keys reads the keys present in it.
    void lists_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("boxes");
        // A missing Count reads as -1, an empty range, so Box0 is ignored.
        QTest::newRow("no count") << QByteArray("[Boxes]\r\nBox0=a\r\n") << QStringList();
        QTest::newRow("count -1") << QByteArray("[Boxes]\r\nCount=-1\r\nBox0=a\r\n")
                                  << QStringList();
        // Count=2000000000 names far more indices than the section has keys, so only the keys
        // present, a and b, are read.
        QTest::newRow("count past the keys")
            << QByteArray("[Boxes]\r\nCount=2000000000\r\nBox0=a\r\nBox1=b\r\n")
            << QStringList{"a", "b"};
        // Count=2 names indices 0 to 2. Box1 is absent among them and reads the placeholder
        // "ошибка", while Box2 is read normally.
        QTest::newRow("key missing inside")
            << QByteArray("[Boxes]\r\nCount=2\r\nBox0=a\r\nBox2=c\r\n")
            << QStringList{"a", "ошибка", "c"};
        // Indices 0 to 2 are absent here but give no placeholder; only the one key present, Box3,
        // is read.
        QTest::newRow("huge count, one key further on")
            << QByteArray("[Boxes]\r\nCount=2147483647\r\nBox3=c\r\n") << QStringList{"c"};
        QTest::newRow("huge count, keys with gaps")
            << QByteArray("[Boxes]\r\nCount=2147483647\r\nBox1=b\r\nBox5=f\r\nBox9=j\r\n")
            << QStringList{"b", "f", "j"};
        // With Count=5 the range is 0 to 5, so Box1 and Box5 fall inside and are read, while Box9
        // lies past the range and is dropped.
        QTest::newRow("count cuts the keys present")
            << QByteArray("[Boxes]\r\nCount=5\r\nBox1=b\r\nBox5=f\r\nBox9=j\r\n")
            << QStringList{"b", "f"};
        // A Count that is not a number reads like a missing one and gives an empty list.
        QTest::newRow("count not a number")
            << QByteArray("[Boxes]\r\nCount=x\r\nBox0=a\r\n") << QStringList();
        // Section and key names match regardless of case, and the value is encoded in
        // Windows-1251. The surrounding double quotes are removed while the spaces inside them
        // stay.
        QTest::newRow("quoted and cyrillic case")
            << ("[BOXES]\r\nCOUNT=0\r\nbox0=\" " + Win1251::Encode("Коробка") + " \"\r\n")
            << QStringList{" Коробка "};
    }
    void lists() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, boxes);
        auto base = NewBase();
        QCOMPARE(Loaded(*base, text).Boxes, boxes);
    }

    // A damaged file whose counts run far past its keys (a single key with a
    // huge index), read through the dialog's "Считать настройки из
    // отдельного файла": each list reads the keys it has, quickly, and the
    // base takes what is there.
    void hugeCountsReadNoMoreThanTheKeys() {
        // Each count runs to hundreds of millions or up to 2147483647, with only one key far along
        // the range; the 5000 ms check below fails a reader that walks every index. In [Find] only
        // a Name key exists.
        const QByteArray text = "[Boxes]\r\nCount=200000000\r\nBox199999999=x\r\n"
                                "[Genre]\r\nCount=2147483647\r\nGenre2147483646=g\r\n"
                                "[Find]\r\nCount=200000000\r\nName199999999=n\r\n"
                                "[PQ]\r\nPCount=200000000\r\nPID199999999=p\r\n"
                                "QCount=2147483647\r\nQID7=q\r\n"
                                "[Others]\r\nNewDays=12\r\n";
        WriteAll(Path("huge.ini"), text);
        auto base = NewBase();
        // BaseDir gives the dialog its starting folder.
        base->BaseDir = m_dir.path() + "/";
        TFilePrompts files;
        TSetupForm form;
        form.FilePrompts = &files;
        form.SetBase(base.get());
        form.FormActivate();
        // The name is queued after FormActivate, so the open-file dialog of the Load button takes
        // it.
        files.Files = {Path("huge.ini")};
        QElapsedTimer clock;
        clock.start();
        form.findChild<QPushButton*>("LoadAllButton")->click();
        // The elapsed time is printed if the check fails.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(base->NewDays, 12);
        QCOMPARE(base->Boxes, QStringList({"x"}));
        QCOMPARE(base->Genres, QStringList({"g"}));
        QCOMPARE(base->SearchMasks.Names, QStringList({"n"}));
        // The file has Name199999999 but no matching Mask key, so the expression reads the
        // placeholder.
        QCOMPARE(base->SearchMasks.Exprs, QStringList({"ошибка"}));
        // PID keys fill Translations and QID keys fill Qualities.
        QCOMPARE(base->Translations, QStringList({"p"}));
        QCOMPARE(base->Qualities, QStringList({"q"}));
        // Detaches the form from the base before either of them is destroyed.
        form.SetBase(nullptr);
    }

    // Genres come back sorted and once each; masks pair names and
    // expressions; translation and quality names are replaced, not added.
    void genresMasksAndNames() {
        auto base = NewBase();
        // Count=3 covers Genre0 to Genre3, so z is read and Genre4, past the count, is dropped. A
        // and a count as one genre, and A is the one kept.
        const QByteArray text = "[Genre]\r\nCount=3\r\nGenre0=b\r\nGenre1=A\r\nGenre2=a\r\n"
                                "Genre3=z\r\nGenre4=past the count\r\n"
                                "[Find]\r\nCount=1\r\nName0=n\r\nMask0=m\r\nName1=k\r\n"
                                "[PQ]\r\nPCount=9\r\nPID0=p0\r\nPID1=p1\r\nQCount=1\r\nQID0=q\r\n";
        TBaseSettings s = Loaded(*base, text);
        // The genres are sorted regardless of case: A, b, z.
        QCOMPARE(s.Genres, QStringList({"A", "b", "z"}));
        // Find Count=1 covers indices 0 and 1. Name1 has no Mask1, so its expression reads
        // "ошибка".
        QCOMPARE(s.SearchMasks.Names, QStringList({"n", "k"}));
        QCOMPARE(s.SearchMasks.Exprs, QStringList({"m", "ошибка"}));
        QCOMPARE(s.Translations, QStringList({"p0", "p1"}));
        QCOMPARE(s.Qualities, QStringList({"q"}));
        // Loading the same text over the result gives the same lists, so names are replaced rather
        // than appended.
        const TBaseSettings twice = Loaded(s, text);
        QCOMPARE(twice.Translations, s.Translations);
        QCOMPARE(twice.Qualities, s.Qualities);
    }

    // Columns: "Count" above 12 reads 12, kinds that are no permutation give
    // the default columns, values outside their type read their default.
    void columns() {
        auto base = NewBase();
        // Count=40 is cut to 12, so PixLen12 and ID12 are still read. CharLen 70000 does not fit a
        // uint16_t, and NoSelFStyle 300 does not fit a byte.
        TBaseSettings s = Loaded(*base, "[View]\r\nCount=40\r\nCharLen0=70000\r\n"
                                        "SelFStyle0=7\r\nNoSelFStyle0=300\r\nPixLen12=99\r\n"
                                        "ID12=12\r\n");
        // The out-of-range values read their defaults, CharLen 0 and NoSelFStyle 0. The test
        // expects SelFStyle 3 for the stored value 7.
        QCOMPARE(s.ViewModes[0].CharLen, uint16_t(0));
        QCOMPARE(s.ViewModes[0].SelFStyle, uint8_t(3));
        QCOMPARE(s.ViewModes[0].NoSelFStyle, uint8_t(0));
        QCOMPARE(s.ViewModes[0].PixelLen, 160);
        QCOMPARE(s.ViewModes[0].SelFore, 0xFFFFFF);
        QCOMPARE(s.ViewModes[0].NoSelFore, 0xFFFF00);
        QCOMPARE(s.ViewModes[12].PixelLen, 99);
        // With no ID key other than ID12, the kinds come out as 0 to 12 in column order.
        for (int i = 0; i < 13; ++i)
            QCOMPARE(int(s.ViewModes[size_t(i)].ID), i);

        // A kind held twice: the default columns.
        s = Loaded(*base, "[View]\r\nCount=12\r\nID0=12\r\nPixLen0=5\r\n");
        for (int i = 0; i < 13; ++i) {
            QCOMPARE(int(s.ViewModes[size_t(i)].ID), i);
            QCOMPARE(s.ViewModes[size_t(i)].PixelLen, 100);
        }
        // Only column 0 read: its kind 0 is now held twice.
        s = Loaded(*base, "[View]\r\nCount=0\r\nPixLen0=5\r\n");
        for (int i = 0; i < 13; ++i) {
            QCOMPARE(int(s.ViewModes[size_t(i)].ID), i);
            QCOMPARE(s.ViewModes[size_t(i)].PixelLen, 100);
        }
        // A present section without "Count" reads no column.
        s = Loaded(*base, "[View]\r\nPixLen0=5\r\n");
        QCOMPARE(Carried(s), Carried(*base));
    }

    // The detail-row order: "Count" above 6 reads 6, a repeated order value
    // gives the plain order, a style outside a byte its default.
    void remark() {
        auto base = NewBase();
        // Count=99 is cut to 6, which reads ID0 to ID6 in reversed order. F_Style6=999 does not
        // fit a byte.
        TBaseSettings s = Loaded(*base, "[Remark]\r\nCount=99\r\nID0=6\r\nID1=5\r\nID2=4\r\n"
                                        "ID3=3\r\nID4=2\r\nID5=1\r\nID6=0\r\nF_Style6=999\r\n");
        QCOMPARE(s.RemarkOrder, (TRemarkOrder{6, 5, 4, 3, 2, 1, 0}));
        // Only the style falls back to its default; the test also pins the other fields of entry 6
        // to the values shown.
        QCOMPARE(s.EditCommColors[6].F_Style, uint8_t(0));
        QCOMPARE(s.EditCommColors[6].F_Color, 134217736);
        QCOMPARE(s.EditCommColors[6].B_Color, 0x404000);
        QCOMPARE(s.EditCommColors[6].F_Height, 14);
        // ID0 and ID1 both hold 1, and ID6=9 is no position in the order either.
        s = Loaded(*base, "[Remark]\r\nCount=6\r\nID0=1\r\nID1=1\r\nID6=9\r\n");
        QCOMPARE(s.RemarkOrder, (TRemarkOrder{0, 1, 2, 3, 4, 5, 6}));
        // 70000 does not fit a uint16_t and reads 0. "$4F" is read as hexadecimal 0x4F.
        // hkFilmFormDel is absent from the file and is expected as 0.
        s = Loaded(*base, "[HotKeys]\r\nMenuCalc=70000\r\nMenuOpenBase=$4F\r\n");
        QCOMPARE(s.HotKeys[hkMenuCalc], uint16_t(0));
        QCOMPARE(s.HotKeys[hkMenuOpenBase], uint16_t(0x4F));
        QCOMPARE(s.HotKeys[hkFilmFormDel], uint16_t(0));
    }

    // Five boxes over eight: the old keys stay in the file, the reader stops
    // at the count; other keys and sections of the file are kept.
    void writeIntoOlderFile() {
        auto base = NewBase();
        // Eight boxes write Box0 to Box7 with Count=7.
        base->Boxes = QStringList{"1", "2", "3", "4", "5", "6", "7", "8"};
        SaveAllSettings(Path("a.ini"), *base);
        QByteArray bytes = ReadAll(Path("a.ini"));
        // A comment and a foreign section are put before the settings and must survive the next
        // save.
        bytes.prepend("; mine\r\n[Mine]\r\nKey=1\r\n");
        WriteAll(Path("a.ini"), bytes);
        base->Boxes = QStringList{"a", "b", "c", "d", "e"};
        SaveAllSettings(Path("a.ini"), *base);
        bytes = ReadAll(Path("a.ini"));
        QVERIFY(bytes.startsWith("; mine\r\n[Mine]\r\nKey=1\r\n[HotKeys]\r\n"));
        // The count drops to 4, while Box5 to Box7 keep their old values 6, 7 and 8 from the first
        // save.
        QVERIFY(bytes.contains("[Boxes]\r\nCount=4\r\nBox0=a\r\nBox1=b\r\nBox2=c\r\nBox3=d\r\n"
                               "Box4=e\r\nBox5=6\r\nBox6=7\r\nBox7=8\r\n[Genre]"));
        auto other = NewBase();
        LoadAllSettings(Path("a.ini"), *other);
        // The reader stops at Count=4, so the stale keys do not come back as boxes.
        QCOMPARE(other->Boxes, base->Boxes);
    }

    // A failing write leaves the old file; a file that is no INI file is
    // neither read nor written.
    void failures() {
        auto base = NewBase();
        SaveAllSettings(Path("a.ini"), *base);
        const QByteArray before = ReadAll(Path("a.ini"));
        ChangeFileSettings(*base);
        // FailAt(2) arms a failure in the file layer; the save must throw and leave the earlier
        // bytes in place.
        FileLayer::FailAt(2);
        QVERIFY_THROWS_EXCEPTION(EStreamError, SaveAllSettings(Path("a.ini"), *base));
        FileLayer::FailAt(0);
        QCOMPARE(ReadAll(Path("a.ini")), before);

        // The file is eleven bytes: the nine of "[Boxes]\r\n" followed by two NUL bytes.
        WriteAll(Path("bin.ini"), QByteArray("[Boxes]\r\n\0\0", 11));
        QVERIFY_THROWS_EXCEPTION(ENotIniFile, SaveAllSettings(Path("bin.ini"), *base));
        // The size is still 11, so the refused save wrote nothing.
        QCOMPARE(ReadAll(Path("bin.ini")).size(), 11);
        const QStringList carried = Carried(*base);
        QVERIFY_THROWS_EXCEPTION(ENotIniFile, LoadAllSettings(Path("bin.ini"), *base));
        QCOMPARE(Carried(*base), carried);
    }

    void extension_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("used");
        // A name without an extension gets ".ini". Names ending in ".ini" or another extension
        // stay as chosen. A dot in the folder name does not count as an extension.
        QTest::newRow("none") << "/d/films"
                              << "/d/films.ini";
        QTest::newRow("ini") << "/d/films.ini"
                             << "/d/films.ini";
        QTest::newRow("other") << "/d/films.cfg"
                               << "/d/films.cfg";
        QTest::newRow("dotted folder") << "/d.x/films"
                                       << "/d.x/films.ini";
    }
    void extension() {
        QFETCH(QString, chosen);
        QFETCH(QString, used);
        QCOMPARE(WithIniExtension(chosen), used);
    }

    // The dialog's buttons: the dialogs' filters and folders, ".ini" added,
    // the loaded settings in the windows and on the pages at once.
    void dialogButtons() {
        auto base = NewBase();
        base->BaseDir = m_dir.path() + "/";
        ChangeFileSettings(*base);
        TFilePrompts files;
        TSetupForm form;
        form.FilePrompts = &files;
        form.SetBase(base.get());
        form.FormActivate();
        QVERIFY(form.findChild<QPushButton*>("SaveAllButton")->isEnabled());
        // The chosen name has no extension; the existence check below shows that ".ini" was added.
        files.Files = {Path("from-dialog")};
        form.findChild<QPushButton*>("SaveAllButton")->click();
        QVERIFY(QFile::exists(Path("from-dialog.ini")));
        // The save dialog's filter spells the pattern *.INI, while the open dialog's filter below
        // uses *.ini.
        QCOMPARE(files.Filters.last(), QStringLiteral("Ini files|*.INI|All files|*.*"));
        // The save dialog starts in the base's folder.
        QCOMPARE(files.Folders.last(), base->BaseDir);

        auto other = NewBase();
        // FilterIndex 0 selects the item whose expression is empty, so no refiltering is expected
        // after the load.
        other->ViewState.FilterIndex = 0;
        form.SetBase(other.get());
        form.FormActivate();
        // Clears the entries logged while activating the form, so the checks below see only those
        // from the load.
        m_host.Log.clear();
        files.Files = {Path("from-dialog")};
        form.findChild<QPushButton*>("LoadAllButton")->click();
        QCOMPARE(files.Filters.last(), QStringLiteral("Ini files|*.ini|All files|*.*"));
        // The folder of the last file is remembered.
        QCOMPARE(files.Folders.last(), QDir(m_dir.path()).absolutePath() + "/");
        // The loaded settings match the saved base, and the base is not marked as modified.
        QCOMPARE(Carried(*other), Carried(*base));
        QVERIFY(!other->GetModified());
        // The host received the loaded hot keys and box list, and the columns were applied.
        QCOMPARE(m_host.Applied, base->HotKeys);
        QCOMPARE(m_host.BoxPicker, base->Boxes);
        QVERIFY(m_host.Log.contains("columns"));
        // The selected item "- Все фильмы -" keeps its empty expression.
        QVERIFY(!m_host.Log.contains("filter"));
        // The boxes page grid shows the three loaded boxes and the owner page shows the loaded
        // name, without reopening the form.
        QCOMPARE(form.BoxStringGrid()->Rows().size(), size_t(3));
        QCOMPARE(form.OwnerEdit(0)->text(), base->Owner.Name);
        QCOMPARE(other->ViewState.FilterItems.size(), size_t(29));

        // A file without settings: a message and no change.
        WriteAll(Path("empty.ini"), "[X]\r\n");
        files.Files = {Path("empty.ini")};
        const QStringList before = Carried(*other);
        form.findChild<QPushButton*>("LoadAllButton")->click();
        QCOMPARE(Carried(*other), before);
        QVERIFY(m_prompts.Texts().last().endsWith("нет настроек базы."));

        // A write that fails names the file.
        FileLayer::FailAt(2);
        files.Files = {Path("from-dialog.ini")};
        form.findChild<QPushButton*>("SaveAllButton")->click();
        FileLayer::FailAt(0);
        QVERIFY(m_prompts.Texts().last().startsWith("Не удалось записать файл " +
                                                    Path("from-dialog.ini") + ": "));
        form.SetBase(nullptr);
    }

    // A mask list that now selects another expression filters again.
    void loadFiltersWhenTheSelectedMaskChanged() {
        auto base = NewBase();
        // Item 1 is selected before the load.
        base->ViewState.FilterIndex = 1;
        auto other = NewBase();
        // The saved file differs from the base's defaults only in the expression of mask 1, the
        // selected one.
        other->SearchMasks.Exprs[1] = "НОВЫЙ=[новый]";
        SaveAllSettings(Path("a.ini"), *other);
        TFilePrompts files;
        TSetupForm form;
        form.FilePrompts = &files;
        form.SetBase(base.get());
        files.Files = {Path("a.ini")};
        // Calls the click handler directly rather than clicking the button, with no FormActivate
        // before it.
        form.LoadAllButtonClick();
        // The changed selected expression made the host refilter, and the base now returns the new
        // expression.
        QVERIFY(m_host.Log.contains("filter"));
        QCOMPARE(base->FilterExpression(1), QStringLiteral("НОВЫЙ=[новый]"));
        form.SetBase(nullptr);
    }
};

// QTEST_MAIN creates the application object and runs the slots. The moc include supplies the
// Q_OBJECT code for a class defined in this .cpp file.
QTEST_MAIN(TestSettingsIni)
#include "tst_settingsini.moc"
