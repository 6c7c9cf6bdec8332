// The settings block of a base: every key written and read back through the
// base file, the windows placed through the host, the checks on what a block
// may hold, and damaged blocks that fall back to the defaults.
#include "settings_kit.h"

#include "base/CodecInfo.h"
#include "base/DateTime.h"
#include "base/GenresWork.h"
#include "base/MasksType.h"
#include "base/Shortcuts.h"
#include "base/ViewModesCfg.h"
#include "base/Win1251.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QtTest>
#include <functional>

namespace {
using TMutation = std::function<void(TFilmClass&)>;

// One row of the data-driven key test: Name becomes the QTest row tag, and Change applies a single
// departure from the defaults to a base before it is saved.
struct TKeyCase {
    const char* Name;
    TMutation Change;
};

TOneFriend SampleFriend(int n) {
    TOneFriend f;
    f.Name = QStringLiteral("Друг %1").arg(n);
    f.Birthday = 30000.25 + n;
    f.Sex = uint8_t(n);
    f.HomeAddress = QStringLiteral("ул. Ленина, %1").arg(n);
    f.HomePhone = QStringLiteral("111-%1").arg(n);
    f.WorkPhone = QStringLiteral("222-%1").arg(n);
    f.MobilePhone = QStringLiteral("333-%1").arg(n);
    f.Fax = QStringLiteral("444-%1").arg(n);
    f.EMail = QStringLiteral("f%1@example.org").arg(n);
    f.WebAddress = QStringLiteral("http://example.org/%1").arg(n);
    f.ICQ = QString::number(123456 + n);
    f.Id = 10 + n;
    return f;
}

// A name of a stored store: its length byte and its bytes.
QByteArray ReadName(TStream& s) {
    // A single length byte caps a stored name at 255 bytes. The array is zero-filled before the
    // bytes are read into it.
    uint8_t length = 0;
    s.ReadByte(length);
    QByteArray name(length, '\0');
    s.ReadBuffer(name.data(), length);
    return name;
}

// Passes over one stored value, whatever its type.
void SkipValue(TStream& s) {
    uint8_t kind = 0;
    s.ReadByte(kind);
    // Each entry is the byte size for a kind. Entries of -1 mean a 32-bit length follows the kind
    // byte. For example, kind 5 skips 8 bytes, while kind 0 first reads an int32 and then skips
    // that many bytes.
    static const int fixed[] = {-1, 1, 2, 4, 1, 8, -1};
    // A kind of 7 or more records a test failure and returns from this helper before the table is
    // indexed out of range.
    QVERIFY(kind < 7);
    int32_t size = fixed[kind];
    if (size < 0)
        s.ReadInt32(size);
    // Seeking relative to the current position leaves the stream at the length byte of the next
    // key's name, which the caller's loop reads next.
    s.Seek(size, TSeekOrigin::Current);
}

// One change away from the defaults for every key of the block.
const std::vector<TKeyCase>& KeyCases() {
    // Built once as a static. everyKeyReadsBack_data stores only indices into this vector and the
    // test looks the case up again, so the order must be the same on both calls. Each entry alone
    // must change the stored form, and everySectionAtOnce applies all of them in this order.
    static const std::vector<TKeyCase> cases = {
        {"Friend",
         [](TFilmClass& b) {
             // Two friends, so both the Count key and the suffixes 0 and 1 are written and read.
             b.Friends = {SampleFriend(1), SampleFriend(2)};
         }},
        {"OWNER", [](TFilmClass& b) { b.Owner = SampleFriend(7); }},
        {"Remark/R0..R6", [](TFilmClass& b) { b.RemarkOrder = {6, 5, 4, 3, 2, 1, 0}; }},
        {"Films/View", [](TFilmClass& b) { b.View = 0; }},
        {"Films/New", [](TFilmClass& b) { b.New = 0; }},
        {"Films/Sended", [](TFilmClass& b) { b.Sended = 1; }},
        {"Films/ReqFilms", [](TFilmClass& b) { b.ReqFilms = 1; }},
        {"Films/FromFilms", [](TFilmClass& b) { b.FromFilms = 1; }},
        {"Films/ShowDVD", [](TFilmClass& b) { b.ShowDVD = 1; }},
        {"Films/ShowSubtitles", [](TFilmClass& b) { b.ShowSubtitles = 1; }},
        {"Films/FindFlag+FindStr",
         [](TFilmClass& b) {
             // A filter item that carries a TSearchSave. storedKeysAndTypes shows it as the
             // FindFlag and FindStr keys, and everySectionAtOnce expects it back as the last
             // filter item.
             b.ViewState.FilterItems.push_back(
                 {QStringLiteral("Поиск"), 0, TSearchSave{QStringLiteral("ГОД=[1999]")}});
         }},
        {"Films/ComboBox", [](TFilmClass& b) { b.ViewState.FilterIndex = 3; }},
        {"Films/TopNode", [](TFilmClass& b) { b.ViewState.TopNode = 2; }},
        {"Films/FocusNode", [](TFilmClass& b) { b.ViewState.FocusNode = 1; }},
        {"Films/FocusColumn", [](TFilmClass& b) { b.ViewState.FocusColumn = 12; }},
        {"Films/AutoNum", [](TFilmClass& b) { b.AutoNum = 255; }},
        {"Films/Selected",
         [](TFilmClass& b) {
             // The ids are deliberately not sorted, so reading back must keep their order.
             // selectedJoinsIds shows them stored as the text "3,17,5".
             b.ViewState.Selected = {3, 17, 5};
         }},
        {"Films/NewDays", [](TFilmClass& b) { b.NewDays = 30; }},
        {"Films/CommentHeight", [](TFilmClass& b) { b.CommentHeight = 300; }},
        {"Films/ScanExt", [](TFilmClass& b) { b.ScanExt = QStringLiteral("*.mkv"); }},
        {"Films/SubExt", [](TFilmClass& b) { b.SubExt = QStringLiteral("*.ass"); }},
        {"Films/UseScanExt", [](TFilmClass& b) { b.UseScanExt = 0; }},
        {"Films/UseSubExt", [](TFilmClass& b) { b.UseSubExt = 0; }},
        {"Films/Fragment", [](TFilmClass& b) { b.Fragment = 60; }},
        {"Films/UseBackup", [](TFilmClass& b) { b.UseBackup = 0; }},
        {"Films/FElemCount", [](TFilmClass& b) { b.FElemCount = 5; }},
        {"Films/VertLines", [](TFilmClass& b) { b.VertLines = 1; }},
        {"Films/HorzLines", [](TFilmClass& b) { b.HorzLines = 1; }},
        {"Films/LineStyle", [](TFilmClass& b) { b.LineStyle = 4; }},
        {"Films/LineColor", [](TFilmClass& b) { b.LineColor = 0x123456; }},
        {"Films/UseGradient", [](TFilmClass& b) { b.UseGradient = 0; }},
        {"Films/SortCol", [](TFilmClass& b) { b.ViewState.SortCol = 7; }},
        {"Films/SortDirection", [](TFilmClass& b) { b.ViewState.SortDirection = 1; }},
        {"Films/CodecFileName",
         [](TFilmClass& b) { b.CodecFileName = b.BaseDir + QStringLiteral("other.lmp"); }},
        {"Shortcuts",
         [](TFilmClass& b) {
             // Two shortcut slots get values of their own, so the Shortcuts section differs from
             // the defaults.
             b.HotKeys[hkMenuCalc] = 0x2041;
             b.HotKeys[hkFilmSendCopy] = 0xE05A;
         }},
        {"Masks",
         [](TFilmClass& b) {
             // One extra named mask appended to the defaults.
             AddMask(b.SearchMasks, QStringLiteral("Мои"), QStringLiteral("ГОД>[2000]"));
         }},
        {"ViewModes/bckg", [](TFilmClass& b) { b.BackColor = 0x8000000F; }},
        {"ViewModes",
         [](TFilmClass& b) {
             // The changes are spread over several columns and several fields, so both the column
             // index and the field name have to survive the round trip.
             b.ViewModes[5].PixelLen = 17;
             b.ViewModes[5].Visible = 1;
             b.ViewModes[0].BefText = QStringLiteral("[");
             b.ViewModes[11].NoSelFStyle = 3;
         }},
        {"Genres", [](TFilmClass& b) { AddGenre(b.Genres, QStringLiteral("Аниме")); }},
        {"Boxes", [](TFilmClass& b) { b.Boxes.move(0, 14); }},
        {"Texture",
         [](TFilmClass& b) {
             // A texture that holds pixel bytes, where the defaults have none
             // (absentKeysTakeTheirDefaults expects no texture).
             b.Texture = TTexture{2, 2, 24, QByteArray(16, '\x7f')};
         }},
        {"CommView",
         [](TFilmClass& b) {
             // Each changed entry touches a different field, so every field kind of the CommView
             // section is exercised.
             b.CommColors[2].F_Name = QStringLiteral("Verdana");
             b.CommColors[4].F_Style = 2;
             b.CommColors[6].F_Height = 40;
             b.CommColors[0].B_Color = 0x00FF00;
         }},
        {"PQ",
         [](TFilmClass& b) {
             // Replacing one list and emptying the other changes both parts of the PQ section.
             b.Translations = QStringList{QStringLiteral("Авторский")};
             b.Qualities.clear();
         }},
    };
    // The same static vector is returned on every call, so indices taken in the data function stay
    // valid.
    return cases;
}

// Settings a block carries that differ from the defaults.
void OwnSettings(TFilmClass& b) {
    // Three values that differ from the defaults (NewDays 7 and DefaultGenres() are expected on
    // fallback). A test can therefore tell a block that was read (99, "Своё", one friend) from one
    // that was dropped.
    b.Friends = {SampleFriend(1)};
    b.NewDays = 99;
    b.Genres = QStringList{QStringLiteral("Своё")};
}

} // namespace

// Every test builds bases through the helpers below, inside one temporary folder that lasts for
// the whole run. Each test uses a fresh TSettingsHost and TSettingsPrompts for reading, so nothing
// recorded while writing mixes into what the test checks.
class TestSettingsBlock : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the files handed out, so each base in the shared folder gets its own name.
    int m_files = 0;

    // The count is incremented first, so the first file is base1.mvk, then base2.mvk, and so on.
    QString NextFile() { return m_dir.filePath(QStringLiteral("base%1.mvk").arg(++m_files)); }

    // A new base with the defaults and three films, saved to a file.
    std::unique_ptr<TFilmClass> NewSavedBase(TSettingsHost& host, TSettingsPrompts& prompts,
                                             const TMutation& change = {}) {
        // Take a new file name before building the base. FileName and the later SaveBase must both
        // use this same path.
        const QString file = NextFile();
        auto base = std::make_unique<TFilmClass>(QString(), false, QStringLiteral("Новая"), &host,
                                                 &prompts);
        // The defaults are set before the folder, the codec name and the films, so the lines below
        // override the default codec name.
        SetDefaultSettings(*base);
        base->FileName = file;
        // BaseDir ends in a slash, so a file name can be appended to it directly, as the
        // CodecFileName key case does.
        base->BaseDir = m_dir.path() + QLatin1Char('/');
        base->CodecFileName = m_dir.filePath(QStringLiteral("codec.lmp"));
        // The three films let each test check that the films survive, whatever happens to the
        // settings.
        for (int i = 0; i < 3; ++i)
            AddFilm(*base, MakeFilm(QStringLiteral("Фильм %1").arg(i)));
        // An empty std::function means no change. The change runs after the films are added, so a
        // mutation may touch b.Films, as newMarkLapsesAndIsStored does.
        if (change)
            change(*base);
        // FullRewrite is set before SaveBase, so the whole file is written, settings block
        // included.
        base->FullRewrite = 1;
        base->SaveBase(file);
        return base;
    }

    std::unique_ptr<TFilmClass> Open(const QString& file, TSettingsHost& host,
                                     TSettingsPrompts& prompts) {
        // The path is passed as both file and name, and the flag is true, so the constructor loads
        // the file through the given host and prompts.
        return std::make_unique<TFilmClass>(file, true, file, &host, &prompts);
    }

    // Replaces the settings block of a saved base file by Bytes.
    void PutBlock(const QString& file, const std::function<void(TStream&, qint64)>& write) {
        // The int32 at byte 4 of the file is the offset where the settings block starts.
        TMemoryStream stream(ReadAll(file));
        const qint64 offset = IntAt(stream.Data(), 4);
        // Truncating at that offset drops the old block and everything after it, including the
        // dock layout that dockLayoutFollowsTheStore finds there. The writer then appends at the
        // same offset, and the file is rewritten whole.
        stream.SetSize(offset);
        stream.SetPosition(offset);
        write(stream, offset);
        WriteAll(file, stream.Data());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // A fixed clock makes Now() return the same value while a base is built and while it is
        // reopened, so the film ages in newMarkLapsesAndIsStored compare exactly.
        Clock::SetFixedNow(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
    }
    // The fixed time is cleared so it does not outlive this test class.
    void cleanupTestCase() { Clock::SetFixedNow(std::nullopt); }

    void everyKeyReadsBack_data() {
        QTest::addColumn<int>("index");
        // The case name becomes the row tag. Only the index travels in the row.
        for (size_t i = 0; i < KeyCases().size(); ++i)
            QTest::newRow(KeyCases()[i].Name) << int(i);
    }
    void everyKeyReadsBack() {
        QFETCH(int, index);
        TSettingsHost host;
        TSettingsPrompts prompts;
        // The plain base has the same defaults and films as the changed one, so the only
        // difference between their stored forms is the single key change.
        auto plain = NewSavedBase(host, prompts);
        auto changed = NewSavedBase(host, prompts, KeyCases()[index].Change);
        // The change reaches the block...
        QVERIFY(StoredForm(*changed) != StoredForm(*plain));

        // A fresh host and prompts record only what opening the file did. An empty Texts() list
        // means no message was shown.
        TSettingsHost host2;
        TSettingsPrompts prompts2;
        auto reopened = Open(changed->FileName, host2, prompts2);
        QCOMPARE(prompts2.Texts(), QStringList());
        // ...and comes back as it was written.
        QCOMPARE(StoredForm(*reopened), StoredForm(*changed));
        // The films after the block are still read, so the block length was consumed correctly.
        QCOMPARE(reopened->Films.size(), size_t(3));
    }

    void everySectionAtOnce() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts, [](TFilmClass& b) {
            // All changes are applied in KeyCases order. No later case overwrites an earlier one's
            // field, so every section differs at once.
            for (const TKeyCase& c : KeyCases())
                c.Change(b);
        });
        TSettingsHost host2;
        TSettingsPrompts prompts2;
        auto back = Open(base->FileName, host2, prompts2);
        QCOMPARE(StoredForm(*back), StoredForm(*base));
        // The Friend case stores two friends. The checks below pick values that SampleFriend(1),
        // SampleFriend(2) and SampleFriend(7) made.
        QCOMPARE(back->Friends.size(), size_t(2));
        QCOMPARE(back->Friends[1].EMail, QStringLiteral("f2@example.org"));
        // SampleFriend(1) gives 30000.25 + 1.
        QCOMPARE(back->Friends[0].Birthday, 30001.25);
        QCOMPARE(back->Owner.Name, QStringLiteral("Друг 7"));
        QCOMPARE(back->RemarkOrder, (TRemarkOrder{6, 5, 4, 3, 2, 1, 0}));
        QCOMPARE(back->ViewState.Selected, (std::vector<int32_t>{3, 17, 5}));
        QCOMPARE(back->AutoNum, uint8_t(255));
        QCOMPARE(back->Texture, base->Texture);
        QCOMPARE(back->HotKeys, base->HotKeys);
        QCOMPARE(back->SearchMasks, base->SearchMasks);
        // The search entry comes back as the last item of the filter box.
        const TFilterItem& last = back->ViewState.FilterItems.back();
        QCOMPARE(last.Text, QStringLiteral("Поиск"));
        QVERIFY(last.Search);
        QCOMPARE(last.Search->Text, QStringLiteral("ГОД=[1999]"));
        // One filter item per mask name plus the search entry.
        QCOMPARE(back->ViewState.FilterItems.size(), size_t(back->SearchMasks.Names.size() + 1));
        // Opening hands the stored hot keys to the host, and the box list to its picker. Both are
        // recorded on host2.
        QCOMPARE(host2.Applied, base->HotKeys);
        QCOMPARE(host2.BoxPicker, base->Boxes);
    }

    // A base with a genre list imported from a large INI file: its block is
    // written in about the time of a plain pass over its keys, and every
    // section's keys come out in the collation's order, as a block must hold
    // them.
    void largeBlockWrittenQuickly() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts);
        base->Genres.clear();
        // 300000 genres, each named with six zero-padded digits. The last one is therefore "Жанр
        // 299999", stored under G299999.
        constexpr int Genres = 300000;
        for (int i = 0; i < Genres; ++i)
            base->Genres.append(QStringLiteral("Жанр %1").arg(i, 6, 10, QLatin1Char('0')));
        // The masks are reset to their initial set before 10000 more are added. The last one
        // added, "Маска 9999", is expected under MaskName10000.
        InitMasks(base->SearchMasks);
        for (int i = 0; i < 10000; ++i)
            AddMask(base->SearchMasks, QStringLiteral("Маска %1").arg(i),
                    QStringLiteral("ЖАНР=[Жанр %1]").arg(i));
        TMemoryStream stream;
        QElapsedTimer clock;
        clock.start();
        // Only the settings writer is timed. The stream is not a saved base file, so it is read
        // back from offset 0.
        WriteBaseSettings(*base, stream);
        // About a second, several under the sanitizers; minutes when every
        // key was inserted into the middle of a sorted list.
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        TConfig back;
        back.LoadFromStream(stream, 0);
        // One Count key plus one key per genre.
        QCOMPARE(back.FindSection("Genres")->Keys.size(), size_t(1 + Genres));
        QCOMPARE(back.ReadString("Genres", "G299999", {}), QStringLiteral("Жанр 299999"));
        QCOMPARE(back.ReadString("Masks", "MaskName10000", {}), QStringLiteral("Маска 9999"));
        // Keys are compared with a case-insensitive en_US collator. Ties under the collator fall
        // back to the raw bytes, so two keys that differ only in letter case still have a strict
        // order.
        QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const auto inOrder = [&](const QByteArray& a, const QByteArray& b) {
            // Stored names are Windows-1251 bytes, so they are decoded before collating.
            const int c = collator.compare(Win1251::Decode(a), Win1251::Decode(b));
            return c < 0 || (c == 0 && a < b);
        };
        // The stored order, read straight from the bytes.
        stream.SetPosition(0);
        // The layout read here: an int32 section count, then for each section its name and the
        // int32 position of its key list. That list is an int32 key count followed by each name
        // and value.
        int32_t sections = 0;
        stream.ReadInt32(sections);
        for (int32_t s = 0; s < sections; ++s) {
            QByteArray section = ReadName(stream);
            int32_t at = 0;
            stream.ReadInt32(at);
            // Remember where the next table entry begins, because reading the keys moves the
            // stream to the key list.
            const qint64 table = stream.Position();
            stream.SetPosition(at);
            int32_t keys = 0;
            stream.ReadInt32(keys);
            QByteArray previous;
            for (int32_t k = 0; k < keys; ++k) {
                const QByteArray key = ReadName(stream);
                // The first key has no predecessor. Each later key must sort strictly after the
                // one before it.
                if (k > 0 && !inOrder(previous, key))
                    QFAIL(qPrintable(section + "/" + previous + " before " + key));
                // Skip the value so the stream stands at the next key's name.
                SkipValue(stream);
                previous = key;
            }
            // Return to the section table for the next section.
            stream.SetPosition(table);
        }
    }

    void storedKeysAndTypes() {
        TSettingsHost host;
        // The host's keyboard layout is expected under Films/Lang, as checked at the end of this
        // test.
        host.Layout = QStringLiteral("00000409");
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts, [](TFilmClass& b) {
            b.Friends = {SampleFriend(1), SampleFriend(2)};
            b.Texture = TTexture{1, 1, 24, QByteArray(4, 'p')};
            b.ViewState.FilterItems.push_back(
                {QStringLiteral("Поиск"), 0, TSearchSave{QStringLiteral("x")}});
        });
        const QByteArray bytes = ReadAll(base->FileName);
        TMemoryStream stream(bytes);
        TConfig stored;
        // The store is read from the block offset taken from byte 4 of the file.
        stored.LoadFromStream(stream, IntAt(bytes, 4));

        // section -> key -> type code, as the block must hold them.
        QMap<QString, QMap<QString, int>> expected;
        // Nine string keys for each friend, plus sx and id. Friend entries also carry br; the
        // OWNER section gets no br key and an empty index suffix.
        auto friendKeys = [&](const QString& section, const QString& index, bool birthday) {
            for (const char* k : {"nm", "hm", "hp", "wp", "sp", "fp", "em", "wb", "ic"})
                expected[section][QString::fromLatin1(k) + index] = vkString;
            if (birthday)
                expected[section]["br" + index] = vkFloat;
            expected[section]["sx" + index] = vkByte;
            expected[section]["id" + index] = vkInteger;
        };
        // Friends are numbered from 0 under Count.
        expected["Friend"]["Count"] = vkInteger;
        friendKeys("Friend", "0", true);
        friendKeys("Friend", "1", true);
        friendKeys("OWNER", "", false);
        // One binary key per window, W1 to W7.
        for (int i = 1; i <= 7; ++i)
            expected["Windows"]["W" + QString::number(i)] = vkBinary;
        for (int i = 0; i <= 6; ++i)
            expected["Remark"]["R" + QString::number(i)] = vkByte;
        for (const char* k : {"View", "New", "Sended", "ReqFilms", "FromFilms", "ShowDVD",
                              "ShowSubtitles", "FindFlag", "AutoNum", "UseScanExt", "UseSubExt",
                              "UseBackup", "VertLines", "HorzLines", "UseGradient"})
            expected["Films"][k] = vkBool;
        for (const char* k :
             {"ComboBox", "TopNode", "FocusNode", "FocusColumn", "NewDays", "CommentHeight",
              "FElemCount", "LineStyle", "LineColor", "SortCol", "SortDirection"})
            expected["Films"][k] = vkInteger;
        for (const char* k : {"Lang", "FindStr", "Selected", "ScanExt", "SubExt", "CodecFileName"})
            expected["Films"][k] = vkString;
        expected["Films"]["Fragment"] = vkByte;
        expected["Setup"]["Tab"] = vkByte;
        for (const char* k : {"Width", "Height", "Bpp"})
            expected["Texture"][k] = vkInteger;
        expected["Texture"]["Pix"] = vkBinary;
        for (int i = 0; i <= 6; ++i) {
            const QString n = QString::number(i);
            expected["CommView"]["F_Name" + n] = vkString;
            expected["CommView"]["F_Style" + n] = vkByte;
            for (const char* k : {"F_Color", "B_Color", "F_Size", "F_Height"})
                expected["CommView"][QString::fromLatin1(k) + n] = vkInteger;
        }
        expected["Genres"]["Count"] = vkInteger;
        // With the default genre list, keys G0 to G22 are expected.
        for (int i = 0; i < 23; ++i)
            expected["Genres"]["G" + QString::number(i)] = vkString;
        expected["Boxes"]["Count"] = vkInteger;
        for (int i = 0; i < 15; ++i)
            expected["Boxes"]["B" + QString::number(i)] = vkString;

        // Each expected section must hold exactly as many keys as listed, so an extra key fails as
        // surely as a missing one or a wrong type code.
        for (auto s = expected.cbegin(); s != expected.cend(); ++s) {
            const TConfigSection* section = stored.FindSection(s.key());
            QVERIFY2(section, qPrintable(s.key()));
            QCOMPARE(section->Keys.size(), size_t(s.value().size()));
            for (auto k = s.value().cbegin(); k != s.value().cend(); ++k) {
                const TValue* v = stored.FindKey(k.key(), *section);
                QVERIFY2(v, qPrintable(s.key() + "/" + k.key()));
                QCOMPARE(int(v->Kind), k.value());
            }
        }
        // The sections of the other units, and "bckg" beside the columns.
        QCOMPARE(stored.FindSection("ViewModes")->Keys.size(), size_t(13 * 18 + 1));
        QCOMPARE(int(stored.FindKey("bckg", *stored.FindSection("ViewModes"))->Kind),
                 int(vkInteger));
        QCOMPARE(stored.FindSection("Shortcuts")->Keys.size(), size_t(17));
        // One key plus a pair of keys for each of 28 masks.
        QCOMPARE(stored.FindSection("Masks")->Keys.size(), size_t(1 + 2 * 28));
        QCOMPARE(stored.FindSection("PQ")->Keys.size(), size_t(2 + 3 + 3));
        QCOMPARE(stored.ReadString("Films", "Lang", {}), QStringLiteral("00000409"));
        // The default given to ReadBool is true, so false can only come from the stored key.
        QCOMPARE(stored.ReadBool("Films", "AutoNum", true), false);
    }

    void absentKeysTakeTheirDefaults() {
        // No host or prompts are given. Loading runs with only the config.
        TFilmClass base(QString(), false, QString());
        base.Friends = {SampleFriend(1)};
        base.Genres = QStringList{"x"};
        base.Translations = QStringList{"t"};
        base.Texture = TTexture{1, 1, 24, QByteArray(4, 'p')};
        // An empty config has no section, so every key falls back to its default.
        TConfig empty;
        LoadBaseSettings(base, empty);
        // The lists preset above are cleared on load, not kept.
        QVERIFY(base.Friends.empty());
        QCOMPARE(base.Owner.Name, QString());
        QCOMPARE(base.Owner.Id, 0);
        QCOMPARE(base.View, uint8_t(0));
        QCOMPARE(base.New, uint8_t(0));
        QCOMPARE(base.AutoNum, uint8_t(255));
        QCOMPARE(base.NewDays, 0);
        QCOMPARE(base.CommentHeight, 124);
        QCOMPARE(base.ScanExt, QStringLiteral("*.avi, *divx, *.mpeg"));
        QCOMPARE(base.SubExt, QStringLiteral("*.srt, *.sst"));
        QCOMPARE(base.UseScanExt, uint8_t(0));
        QCOMPARE(base.Fragment, uint8_t(25));
        QCOMPARE(base.UseBackup, uint8_t(0));
        QCOMPARE(base.FElemCount, 1000);
        QCOMPARE(base.LineStyle, 1);
        QCOMPARE(base.LineColor, 0);
        QCOMPARE(base.UseGradient, uint8_t(1));
        QCOMPARE(base.CodecFileName, QStringLiteral("codec.lmp"));
        QCOMPARE(base.BackColor, TColorValue(0x8000000F));
        QVERIFY(base.Genres.isEmpty());
        QVERIFY(base.Boxes.isEmpty());
        QVERIFY(!base.Texture);
        // Without "PQ" the lists stay; without "Shortcuts" no hot keys.
        QCOMPARE(base.Translations, QStringList{"t"});
        QCOMPARE(base.HotKeys, THotKeys{});
        // With no ComboBox key the filter index is -1, while the default comment font size still
        // applies.
        QCOMPARE(base.ViewState.FilterIndex, -1);
        QVERIFY(base.ViewState.Selected.empty());
        QCOMPARE(base.CommColors[0].F_Size, 14);
    }

    void remarkOrderMustBeAPermutation_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("read");
        // A true permutation of 0 to 6 is read as stored.
        QTest::newRow("permutation") << QByteArray("\x06\x00\x01\x02\x03\x04\x05", 7)
                                     << QByteArray("\x06\x00\x01\x02\x03\x04\x05", 7);
        // Seven 3s add up to 21, as 0 to 6 do, yet they are not a permutation. The order falls
        // back to 0 to 6.
        QTest::newRow("sum 21, not a permutation") << QByteArray("\x03\x03\x03\x03\x03\x03\x03", 7)
                                                   << QByteArray("\x00\x01\x02\x03\x04\x05\x06", 7);
        // A value of 7 is out of range, so the order falls back to 0 to 6 again.
        QTest::newRow("out of range") << QByteArray("\x00\x01\x02\x03\x04\x05\x07", 7)
                                      << QByteArray("\x00\x01\x02\x03\x04\x05\x06", 7);
    }
    void remarkOrderMustBeAPermutation() {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, read);
        TConfig config;
        for (int i = 0; i < 7; ++i)
            config.WriteByte("Remark", "R" + QString::number(i), uint8_t(stored[i]));
        TFilmClass base(QString(), false, QString());
        LoadBaseSettings(base, config);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(base.RemarkOrder[i], uint8_t(read[i]));
    }

    void ownerBirthdayIsNotStored() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts, [](TFilmClass& b) { b.Owner = SampleFriend(3); });
        TConfig config;
        StoreBaseSettings(*base, config);
        QVERIFY(config.FindSection("OWNER"));
        // The OWNER section is written, but without a br key.
        QVERIFY(!config.FindKey("br", *config.FindSection("OWNER")));
        TFilmClass other(QString(), false, QString(), &host, &prompts);
        // A birthday set before loading survives it, because nothing in the block replaces it.
        other.Owner.Birthday = 12345;
        LoadBaseSettings(other, config);
        QCOMPARE(other.Owner.Birthday, 12345.0);
        // 123456 + 3 for SampleFriend(3), which shows the other owner fields were read.
        QCOMPARE(other.Owner.ICQ, QStringLiteral("123459"));
    }

    void windowsOfTheFirstBase() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        // Each window gets distinct values, so any mix-up shows in the Placed checks.
        host.Places[THost::swMain] = {1, 0, 0, 10, 20, 800, 600};
        host.Places[THost::swBase] = {1, 1, 2, 0, 0, 500, 300};
        host.Places[THost::swComment] = {1, 1, 1, 5, 5, 200, 100};
        host.Places[THost::swTrash] = {0, 0, 0, 1, 2, 3, 4};
        host.Places[THost::swRecycled] = {1, 0, 0, 900, 10, 32, 32};
        host.Places[THost::swSendFilms] = {1, 1, 0, 7, 7, 70, 70};
        host.Layout = QStringLiteral("00000419");
        // The settings page tag is expected to return through SetupPage.
        host.PageTag = 6;
        auto base = NewSavedBase(host, prompts);

        // A host with no Bases, so the opened base is the first one.
        TSettingsHost first;
        TSettingsPrompts prompts2;
        auto opened = Open(base->FileName, first, prompts2);
        // Every one of the seven windows is placed with what the writing host reported.
        for (int w = 0; w < 7; ++w)
            QCOMPARE(first.Placed[w], std::optional<TWindowPlace>(host.Places[w]));
        // Shown before moved; the four panes docked, the badge not.
        const QStringList expected{"begin",     "show 1",   "place 1",    "dock 1",  "show 0",
                                   "show 2",    "show 4",   "show 6",     "place 0", "place 2",
                                   "place 3",   "place 4",  "place 5",    "place 6", "dock 2",
                                   "dock 3",    "dock 5",   "dock 6",     "filter",  "columns",
                                   "shortcuts", "position", "reset dock", "end"};
        // The exact order matters: windows are shown before they are placed, and the filter,
        // columns, shortcuts and position come after docking.
        QCOMPARE(first.Log, expected);
        QCOMPARE(first.MenuChecked[THost::swComment], std::optional<bool>(true));
        QCOMPARE(first.MenuChecked[THost::swTrash], std::optional<bool>(false));
        QCOMPARE(first.MenuChecked[THost::swRecycled], std::optional<bool>(true));
        QCOMPARE(first.MenuChecked[THost::swSendFilms], std::optional<bool>(true));
        // The main window has no menu check, so nothing is set for it.
        QVERIFY(!first.MenuChecked[THost::swMain]);
        QCOMPARE(first.ActivatedLayout, QStringLiteral("00000419"));
        QCOMPARE(first.SetupPage, std::optional<int>(6));
    }

    void windowsOfALaterBase() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        host.Places[THost::swMain] = {1, 0, 0, 10, 20, 800, 600};
        auto base = NewSavedBase(host, prompts);

        TSettingsHost later;
        // A non-empty Bases list makes the opened base a later one.
        later.Bases = {base.get()};
        TSettingsPrompts prompts2;
        auto opened = Open(base->FileName, later, prompts2);
        // Only its own window, placed (all zero) and docked, not shown.
        QCOMPARE(later.Log.mid(0, 4), (QStringList{"begin", "place 1", "dock 1", "filter"}));
        QCOMPARE(later.Placed[THost::swBase], std::optional<TWindowPlace>(TWindowPlace{}));
        QVERIFY(!later.Placed[THost::swMain]);
        QVERIFY(!later.MenuChecked[THost::swComment]);
    }

    void dockingErrorIsReportedAndReadingGoesOn() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts, [](TFilmClass& b) { b.NewDays = 30; });
        TSettingsHost failing;
        // The host throws when docking, to test that the error is caught.
        failing.DockRaises = true;
        TSettingsPrompts prompts2;
        auto opened = Open(base->FileName, failing, prompts2);
        // The docking error goes to SystemMessages, not to the user prompts, which stay empty.
        QCOMPARE(prompts2.SystemMessages,
                 QStringList{QStringLiteral("Сообщите разработчику: Ошибка докинга...")});
        QCOMPARE(prompts2.Texts(), QStringList());
        // Reading goes on after the error: the stored NewDays is applied and the position step
        // still runs.
        QCOMPARE(opened->NewDays, 30);
        QVERIFY(failing.Log.contains(QStringLiteral("position")));
    }

    void dockLayoutFollowsTheStore() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts);
        const QByteArray bytes = ReadAll(base->FileName);
        const int32_t offset = IntAt(bytes, 4);
        TMemoryStream stream(bytes);
        TConfig config;
        config.LoadFromStream(stream, offset);
        // The copy is padded to the same offset, so positions written inside the store match those
        // of the file.
        TMemoryStream again;
        again.SetSize(offset);
        again.SetPosition(offset);
        // Re-saving the loaded store gives the exact length of the store part in the file.
        config.SaveToStream(again, offset);
        // The store, then the layout, and nothing after it.
        QCOMPARE(bytes.mid(offset, again.Size() - offset), again.Data().mid(offset));
        // What follows the store, up to the end of the file, is only the dock layout.
        QCOMPARE(bytes.mid(again.Size()), QByteArray("DOCKLAYOUT"));
    }

    void correctionsOfTheReader_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("read");
        // Header positions become the kinds of the columns there; the default
        // columns hold the kinds 10, 12, 2, 6, 3, 4, 5, 7, 8, 1, 0, 11, 9.
        QTest::newRow("FocusColumn 13") << "FocusColumn" << 13 << 10;
        QTest::newRow("FocusColumn -1") << "FocusColumn" << -1 << 10;
        // Position 12 holds kind 9, and position 3 holds kind 6.
        QTest::newRow("FocusColumn 12") << "FocusColumn" << 12 << 9;
        QTest::newRow("FocusColumn 3") << "FocusColumn" << 3 << 6;
        QTest::newRow("SortCol -1") << "SortCol" << -1 << 10;
        // -1 and 40 both fall back to position 0, which is kind 10. Position 1 gives kind 12.
        QTest::newRow("SortCol 40") << "SortCol" << 40 << 10;
        QTest::newRow("SortCol 1") << "SortCol" << 1 << 12;
        // A sort direction of 2 is read as 0.
        QTest::newRow("SortDirection 2") << "SortDirection" << 2 << 0;
        // 28 is one past the last filter item, as is -3, so both read as 0. Index 27 is kept.
        QTest::newRow("ComboBox 28 of 28") << "ComboBox" << 28 << 0;
        QTest::newRow("ComboBox -3") << "ComboBox" << -3 << 0;
        QTest::newRow("ComboBox 27") << "ComboBox" << 27 << 27;
    }
    void correctionsOfTheReader() {
        QFETCH(QString, key);
        QFETCH(int, stored);
        QFETCH(int, read);
        TSettingsHost host;
        TSettingsPrompts prompts;
        TFilmClass base(QString(), false, QString(), &host, &prompts);
        // The defaults are stored first, so only the one overwritten key differs from a complete
        // default block.
        SetDefaultSettings(base);
        TConfig config;
        StoreBaseSettings(base, config);
        config.WriteInteger("Films", key, stored);
        LoadBaseSettings(base, config);
        const TBaseViewState& v = base.ViewState;
        // Pick the view-state field that belongs to the key under test.
        const int got = key == "FocusColumn"     ? v.FocusColumn
                        : key == "SortCol"       ? v.SortCol
                        : key == "SortDirection" ? v.SortDirection
                                                 : v.FilterIndex;
        QCOMPARE(got, read);
    }

    // The base keeps column kinds; the block holds header positions, also
    // after the columns were reordered.
    void headerPositionsAtTheBoundary() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        TFilmClass base(QString(), false, QString(), &host, &prompts);
        SetDefaultSettings(base);
        // Position 0 now holds kind 3, and position 4 holds kind 10.
        std::swap(base.ViewModes[0], base.ViewModes[4]); // kinds 3 and 10 trade places
        base.ViewState.SortCol = 3;
        base.ViewState.FocusColumn = 12;
        TConfig config;
        StoreBaseSettings(base, config);
        // Kind 3 now sits at position 0, and kind 12 stays at position 1.
        QCOMPARE(config.ReadInteger("Films", "SortCol", -9), 0);
        QCOMPARE(config.ReadInteger("Films", "FocusColumn", -9), 1);
        // A kind no column has, and the first column of a new tree.
        base.ViewState.SortCol = -1;
        base.ViewState.FocusColumn = 40;
        StoreBaseSettings(base, config);
        QCOMPARE(config.ReadInteger("Films", "SortCol", -9), 0);
        QCOMPARE(config.ReadInteger("Films", "FocusColumn", -9), 0);

        // Position 4 now holds kind 10, and position 2 holds kind 2.
        config.WriteInteger("Films", "SortCol", 4);
        config.WriteInteger("Films", "FocusColumn", 2);
        TFilmClass back(QString(), false, QString(), &host, &prompts);
        LoadBaseSettings(back, config);
        QCOMPARE(back.ViewState.SortCol, 10);
        QCOMPARE(back.ViewState.FocusColumn, 2);
    }

    // The windows the program does not have yet, and the page of the
    // settings dialog, keep what the block held; the others are written anew.
    void windowsNotBuiltKeepTheirPlaces() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        // Every window gets distinct places, so kept and rewritten places can be told apart.
        for (int w = 0; w < 7; ++w)
            host.Places[w] = {1, uint8_t(w % 2), w % 3, 10 * w, 20 * w, 100 + w, 200 + w};
        host.PageTag = 7;
        auto base = NewSavedBase(host, prompts);

        TSettingsHost later;
        // The windows from swComment up are marked as not built on the later host.
        for (int w = THost::swComment; w < 7; ++w)
            later.Built[w] = false;
        later.Places[THost::swMain] = {0, 0, 0, 1, 2, 3, 4};
        later.Places[THost::swBase] = {1, 0, 0, 5, 6, 7, 8};
        // The later host reports no page, so the stored page 7 is kept.
        later.PageTag = -1;
        TSettingsPrompts prompts2;
        auto opened = Open(base->FileName, later, prompts2);
        // The base is saved again through the later host, and its block is then reread from the
        // file.
        QVERIFY(opened->SaveBase(opened->FileName));

        const QByteArray bytes = ReadAll(base->FileName);
        TMemoryStream stream(bytes);
        TConfig stored;
        stored.LoadFromStream(stream, IntAt(bytes, 4));
        for (int w = 0; w < 7; ++w) {
            // Built windows take the later host's places. The others keep the first host's places.
            const TWindowPlace expected = w < THost::swComment ? later.Places[w] : host.Places[w];
            QCOMPARE(
                DecodeWindowPlace(stored.ReadBinary("Windows", QStringLiteral("W%1").arg(w + 1))),
                expected);
        }
        QCOMPARE(int(stored.ReadByte("Setup", "Tab", 0)), 7);

        // A new base has read nothing: zeros and page 0.
        TFilmClass fresh(QString(), false, QString(), &later, &prompts2);
        SetDefaultSettings(fresh);
        TMemoryStream out;
        WriteBaseSettings(fresh, out);
        TConfig written;
        written.LoadFromStream(out, 0);
        QCOMPARE(DecodeWindowPlace(written.ReadBinary("Windows", "W4")), TWindowPlace{});
        QCOMPARE(int(written.ReadByte("Setup", "Tab", 9)), 0);
    }

    void commentHeightKeptBelowTheMainWindow_data() {
        QTest::addColumn<int>("mainHeight");
        QTest::addColumn<int>("read");
        // A main window lower than the stored 300 resets the height to the default 124. An equal
        // height, or no main window, keeps 300.
        QTest::newRow("lower main window") << 299 << 124;
        QTest::newRow("same height") << 300 << 300;
        QTest::newRow("no main window") << -1 << 300;
    }
    void commentHeightKeptBelowTheMainWindow() {
        QFETCH(int, mainHeight);
        QFETCH(int, read);
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts, [](TFilmClass& b) { b.CommentHeight = 300; });
        TSettingsHost host2;
        host2.MainHeight = mainHeight;
        TSettingsPrompts prompts2;
        QCOMPARE(Open(base->FileName, host2, prompts2)->CommentHeight, read);
    }

    void newMarkLapsesAndIsStored_data() {
        QTest::addColumn<int>("newDays");
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("lapses");
        // An age of exactly NewDays lapses the mark, while 6.99 days does not. NewDays 0 never
        // lapses, whatever the age.
        QTest::newRow("exactly NewDays back") << 7 << 7.0 << true;
        QTest::newRow("a little younger") << 7 << 6.99 << false;
        QTest::newRow("older") << 7 << 100.0 << true;
        QTest::newRow("NewDays 0") << 0 << 1000.0 << false;
    }
    void newMarkLapsesAndIsStored() {
        QFETCH(int, newDays);
        QFETCH(double, age);
        QFETCH(bool, lapses);
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts, [&](TFilmClass& b) {
            b.NewDays = newDays;
            for (auto& f : b.Films) {
                // Every film is marked new with its age set. Film 2 is then left unmarked, so it
                // must come through untouched.
                f->IsNew = 255;
                f->Modified = Now() - age;
            }
            b.Films[2]->IsNew = 0;
        });
        TSettingsHost host2;
        TSettingsPrompts prompts2;
        auto opened = Open(base->FileName, host2, prompts2);
        // A lapsed mark leaves the base modified, clears IsNew, and sets FixedDirty on that film,
        // while Modified keeps its stored time.
        QCOMPARE(opened->GetModified(), lapses);
        QCOMPARE(opened->Films[0]->IsNew, uint8_t(lapses ? 0 : 255));
        QCOMPARE(opened->Films[0]->FixedDirty, uint8_t(lapses));
        QCOMPARE(opened->Films[2]->IsNew, uint8_t(0));
        QCOMPARE(opened->Films[2]->FixedDirty, uint8_t(0));
        QCOMPARE(opened->Films[0]->Modified, Now() - age);

        // The next save stores the lapsed mark.
        QVERIFY(opened->SaveBase(opened->FileName));
        TSettingsHost host3;
        TSettingsPrompts prompts3;
        auto again = Open(base->FileName, host3, prompts3);
        QCOMPARE(again->Films[1]->IsNew, uint8_t(lapses ? 0 : 255));
    }

    void codecFileNameTakesTheBaseFolder() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(
            host, prompts, [](TFilmClass& b) { b.CodecFileName = QStringLiteral("codec.lmp"); });
        // A codec file beside the base, named without a folder.
        TCodecInfoStruc info;
        info.Name = QStringLiteral("DivX");
        // The codec entry is written beside the base under the bare name, so opening can find it
        // there.
        info.Id = 0x58564944;
        SaveCodecFile(m_dir.filePath("codec.lmp"), {info}, {});

        TSettingsHost host2;
        TSettingsPrompts prompts2;
        auto opened = Open(base->FileName, host2, prompts2);
        // On opening, the base folder is put in front of the bare name.
        QCOMPARE(opened->CodecFileName, m_dir.filePath("codec.lmp"));
        QCOMPARE(opened->CodecInfos.size(), size_t(1));
        QCOMPARE(opened->CodecInfos[0].Name, QStringLiteral("DivX"));

        // Written next with its folder; a name with a folder stays as it is.
        TConfig config;
        StoreBaseSettings(*opened, config);
        QCOMPARE(config.ReadString("Films", "CodecFileName", {}), m_dir.filePath("codec.lmp"));
        // CodecFilePath keeps a name that has a folder, puts the base folder in front of a bare
        // name, and turns an empty name into an empty string.
        QCOMPARE(CodecFilePath("c:\\films\\codec.lmp", "/x/"),
                 QStringLiteral("c:\\films\\codec.lmp"));
        QCOMPARE(CodecFilePath("codec.lmp", "/x/"), QStringLiteral("/x/codec.lmp"));
        QCOMPARE(CodecFilePath("", "/x/"), QString());
    }

    // A stored name written on another system, or naming a folder that is
    // gone, is looked for by its file-name part beside the base; with neither
    // file, status panel 3 says so. The settings writer rewrites the file it
    // found, and still only a codec file.
    void codecFileFromAnotherSystem_data() {
        QTest::addColumn<QString>("stored");
        // An empty value means no file is put beside the base.
        QTest::addColumn<QString>("beside"); // the file put beside the base
        QTest::addColumn<bool>("codec");     // a codec file, else a text
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("status");
        QTest::newRow("drive and backslashes") << "D:\\Films\\a.lmp"
                                               << "a.lmp" << true << 1 << QString();
        QTest::newRow("network share") << "\\\\server\\share\\b.lmp"
                                       << "b.lmp" << true << 1 << QString();
        QTest::newRow("drive without folder") << "C:c.lmp"
                                              << "c.lmp" << true << 1 << QString();
        QTest::newRow("folder that is gone") << "/no/such/folder/d.lmp"
                                             << "d.lmp" << true << 1 << QString();
        QTest::newRow("neither") << "D:\\Films\\e.lmp" << QString() << true << 0
                                 << "Не найден файл описаний кодеков e.lmp";
        // A file that is not a codec file is found but gives no entries, and saving must not write
        // over it.
        QTest::newRow("a text of that name is not written over")
            << "D:\\Films\\f.lmp"
            << "f.lmp" << false << 0 << QString();
    }
    void codecFileFromAnotherSystem() {
        QFETCH(QString, stored);
        QFETCH(QString, beside);
        QFETCH(bool, codec);
        QFETCH(int, entries);
        QFETCH(QString, status);
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts, [&](TFilmClass& b) { b.CodecFileName = stored; });
        const QString file = m_dir.filePath(beside);
        // Text lines that cannot be read as a codec file.
        const QByteArray text("my own notes\r\n");
        TCodecInfoStruc info;
        info.Name = QStringLiteral("DivX");
        if (!beside.isEmpty()) {
            if (codec)
                SaveCodecFile(file, {info}, {});
            else
                WriteAll(file, text);
        }

        TSettingsHost host2;
        // Preset text, so the status must be overwritten: with an empty string when the file is
        // found, or with the not-found text when it is not.
        host2.Panel3 = QStringLiteral("left by another base");
        TSettingsPrompts prompts2;
        auto opened = Open(base->FileName, host2, prompts2);
        QCOMPARE(prompts2.Texts(), QStringList());
        QCOMPARE(opened->CodecInfos.size(), size_t(entries));
        QCOMPARE(host2.Panel3, status);
        // The name keeps its stored form.
        QCOMPARE(opened->CodecFileName, stored.startsWith("C:c") ? m_dir.filePath(stored) : stored);

        // One more entry is added, so a rewritten codec file would hold two.
        opened->CodecInfos.push_back(info);
        QVERIFY(opened->SaveBase(opened->FileName));
        if (beside.isEmpty()) {
            // When no file was found, saving creates none.
            QVERIFY(!QFileInfo::exists(m_dir.filePath("e.lmp")));
            return;
        }
        if (codec) {
            TCodecInfoList infos;
            TCodecPictureList pictures;
            QVERIFY(LoadCodecFile(file, infos, pictures));
            QCOMPARE(infos.size(), size_t(2));
        } else {
            QCOMPARE(ReadAll(file), text);
        }
        // The file is removed so a later row cannot find it.
        QFile::remove(file);
    }

    void damagedCodecFileKeepsTheSettings() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts, [](TFilmClass& b) { b.NewDays = 3; });
        TCodecInfoStruc info;
        info.Name = QStringLiteral("XviD");
        SaveCodecFile(m_dir.filePath("codec.lmp"), {info, info}, {});
        QByteArray codec = ReadAll(m_dir.filePath("codec.lmp"));
        // Three bytes are cut from the end, so reading the codec file fails.
        WriteAll(m_dir.filePath("codec.lmp"), codec.left(codec.size() - 3));

        TSettingsHost host2;
        TSettingsPrompts prompts2;
        auto opened = Open(base->FileName, host2, prompts2);
        QCOMPARE(opened->NewDays, 3);
        // Exactly one message, about the codecs, and the settings read before it remain.
        QCOMPARE(prompts2.Messages.size(), size_t(1));
        QVERIFY(prompts2.Messages[0].Text.contains(QStringLiteral("кодеков")));
        QVERIFY(opened->CodecInfos.empty());
        QFile::remove(m_dir.filePath("codec.lmp"));
    }

    void selectedJoinsIds() {
        QCOMPARE(JoinSelected({3, 17, 5}), QStringLiteral("3,17,5"));
        QCOMPARE(JoinSelected({}), QString());
        QCOMPARE(ParseSelected("3,17,5"), (std::vector<int32_t>{3, 17, 5}));
        QVERIFY(ParseSelected("").empty());
        // A space after a comma, or an empty piece, throws EConvertError.
        QVERIFY_THROWS_EXCEPTION(EConvertError, ParseSelected("3, 5"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, ParseSelected("3,,5"));
    }

    void unusableBlocksOpenWithTheDefaults_data() {
        QTest::addColumn<int>("damage");
        // Each row damages the block in a different way. There is no row 5, and rows 3, 4 and 6
        // change bytes rather than keys.
        QTest::newRow("integer key stored as a string") << 0;
        QTest::newRow("Selected piece not a number") << 1;
        QTest::newRow("column kind stored as an integer") << 2;
        QTest::newRow("block cut short") << 3;
        QTest::newRow("garbage instead of a store") << 4;
        QTest::newRow("3.05d block without its reader") << 6;
    }
    void unusableBlocksOpenWithTheDefaults() {
        QFETCH(int, damage);
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts, OwnSettings);
        const QString file = base->FileName;
        TConfig config;
        StoreBaseSettings(*base, config);
        switch (damage) {
        case 0:
            // A string where an integer is read.
            config.WriteString("Films", "NewDays", "99");
            break;
        case 1:
            // One piece of Selected is not a number.
            config.WriteString("Films", "Selected", "1,x");
            break;
        case 2:
            // An integer is stored where a column kind is read.
            config.WriteInteger("ViewModes", "ID4", 3);
            break;
        default:
            break;
        }
        PutBlock(file, [&](TStream& s, qint64 at) {
            if (damage == 4) {
                // Raw bytes that are not a store, written in place of the block.
                s.WriteBytes(QByteArray("\x05\x00\x00\x00\xff garbage", 14));
                return;
            }
            config.SaveToStream(s, at);
            // The block is cut to half its length.
            if (damage == 3)
                s.SetSize(at + (s.Size() - at) / 2);
        });
        if (damage == 6) {
            QByteArray bytes = ReadAll(file);
            // The block is marked for the other reader while no reader is set.
            PutIntAt(bytes, 8, 0x305D);
            WriteAll(file, bytes);
        }

        TSettingsHost host2;
        TSettingsPrompts prompts2;
        auto opened = Open(file, host2, prompts2);
        // One WrongSettingsText message, and nothing else.
        QCOMPARE(prompts2.Texts(), QStringList{WrongSettingsText});
        // The films are all there, the settings are the defaults.
        QCOMPARE(opened->Films.size(), size_t(3));
        // NewDays 7 and the default genres, not the 99 and "Своё" from OwnSettings, show the whole
        // block was dropped.
        QCOMPARE(opened->NewDays, 7);
        QCOMPARE(opened->Genres, DefaultGenres());
        QCOMPARE(opened->ViewModes[2].PixelLen, 456);
    }

    // A saved filter item whose value does not convert costs no setting: its
    // message, and the base keeps the rest of its block.
    void savedFilterThatDoesNotConvertKeepsTheSettings() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts, OwnSettings);
        TSettingsHost host2;
        // The host throws while applying the saved filter.
        host2.FilterRaises = true;
        TSettingsPrompts prompts2;
        auto opened = Open(base->FileName, host2, prompts2);
        // The filter's message is shown, yet the rest of OwnSettings is applied.
        QCOMPARE(prompts2.Texts(), QStringList{QStringLiteral("'x' is not a valid date")});
        QCOMPARE(opened->NewDays, 99);
        QCOMPARE(opened->Genres, QStringList{QStringLiteral("Своё")});
        QCOMPARE(opened->Friends.size(), size_t(1));
    }

    void settings305dGoToTheirReader() {
        TSettingsHost host;
        TSettingsPrompts prompts;
        auto base = NewSavedBase(host, prompts);
        QByteArray bytes = ReadAll(base->FileName);
        const int32_t offset = IntAt(bytes, 4);
        // The block is marked so that it goes to the other reader.
        PutIntAt(bytes, 8, 0x305D);
        WriteAll(base->FileName, bytes);
        qint64 seenAt = -1;
        // The installed reader records where the stream stood and sets a value that can be checked
        // after opening.
        SetSettings305dReader([&](TStream& s, TFilmClass& b) {
            seenAt = s.Position();
            b.NewDays = 55;
        });
        TSettingsHost host2;
        TSettingsPrompts prompts2;
        auto opened = Open(base->FileName, host2, prompts2);
        // The reader is removed right after opening, so the other tests read blocks normally.
        SetSettings305dReader({});
        // The reader receives the stream at the block offset.
        QCOMPARE(seenAt, qint64(offset));
        QCOMPARE(opened->NewDays, 55);
        // With that reader, the host logs only begin and end: no windows are placed.
        QCOMPARE(host2.Log, (QStringList{"begin", "end"}));
    }
};

// Runs every private slot of TestSettingsBlock, with the data rows from each _data function.
QTEST_MAIN(TestSettingsBlock)
#include "tst_settingsblock.moc"
