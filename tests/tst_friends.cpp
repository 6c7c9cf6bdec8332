// Friends without windows: new ids, deleting a friend, the manager's pages,
// lending and taking back, the incremental search, the lent-films counts,
// dates, and the friends INI file's export and import.
#include "settings_kit.h"

#include "base/CFGWorks.h"
#include "base/FriendsWork.h"
#include "base/Win1251.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a friend card with a fixed birthday of 17 May 1980, so the export can be checked for
// "Birth0=17.05.1980" and the import for the same date.
TOneFriend Friend(int32_t id, const char* name, uint8_t sex = 0) {
    TOneFriend f;
    f.Id = id;
    f.Name = QString::fromUtf8(name);
    f.Sex = sex;
    f.Birthday = EncodeDate(1980, 5, 17);
    return f;
}

// Appends a film with one translated title, an original title only when one is given, and at least
// `disks` disk records. It returns a reference to the object owned by the vector's unique_ptr, so
// references a test keeps stay valid when later films are pushed.
TFilmType& AddTitled(TFilmClass& base, const char* second, const char* original = "",
                     int disks = 1) {
    auto film = NewFilm();
    film->TranslatedTitles.Add(QString::fromUtf8(second));
    if (*original)
        film->OriginalTitles.Add(QString::fromUtf8(original));
    while (int(film->Disks.size()) < disks)
        film->Disks.push_back(std::make_unique<TDiskInfo>());
    // Ids come from the base's own counter, so each added film gets the next number and a repeated
    // title still makes a distinct film.
    film->FilmId = ++base.LastFilmId;
    // Stored and clean, as a base read from its file has them.
    film->RecordOffset = 100;
    film->RecordEnd = 200;
    film->RecordDirty = 0;
    base.Films.push_back(std::move(film));
    return *base.Films.back();
}

} // namespace

// Tests the friend functions on bases built in memory, with no window. Each test makes its own
// base and files in the temporary directory.
class TestFriends : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Passed by pointer to every base NewBase makes; the fixture outlives those bases, which are
    // locals of each test.
    TSettingsHost m_host;
    TSettingsPrompts m_prompts;

    // Clears the modified flag after the default settings are applied, so GetModified reports only
    // what the test's own calls changed.
    std::unique_ptr<TFilmClass> NewBase() {
        auto base = std::make_unique<TFilmClass>(QString(), false, QString(), &m_host, &m_prompts);
        SetDefaultSettings(*base);
        base->SetModified(false);
        return base;
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // A fixed clock makes every Now() in a test return the same moment, so dates set by sending or
    // importing can be compared with Now(). cleanup goes back to the real clock.
    void init() { Clock::SetFixedNow(QDateTime(QDate(2026, 12, 14), QTime(15, 30, 5))); }
    void cleanup() { Clock::SetFixedNow(std::nullopt); }

    // The smallest id no friend has and no film holds.
    void newFriendId() {
        auto base = NewBase();
        // With no friends and no films, the first id is 1.
        QCOMPARE(NewFriendID(base->Friends, base->Films), 1);
        base->Friends = {Friend(1, "А"), Friend(2, "Б"), Friend(4, "Г")};
        // Ids 1, 2 and 4 are taken, so the first gap, 3, is returned.
        QCOMPARE(NewFriendID(base->Friends, base->Films), 3);
        // A film still lent to id 3 of a deleted friend keeps it taken.
        AddTitled(*base, "Фильм").RequestedBy = 3;
        // The film requested by id 3 takes that id too. With 1 to 4 all held, the answer is 5.
        QCOMPARE(NewFriendID(base->Friends, base->Films), 5);
        // Negative and zero ids hold nothing, so 1 is still free.
        base->Friends = {Friend(-4, "А"), Friend(0, "Б")};
        QCOMPARE(NewFriendID(base->Friends, base->Films), 1);
    }

    // Deleting asks, and its films return to the collection with their
    // dates; a new friend then takes id 1 again without inheriting them.
    void deleteFriend() {
        auto base = NewBase();
        base->Friends = {Friend(1, "Петя"), Friend(2, "Маша")};
        TFilmType& lent = AddTitled(*base, "Сталкер");
        lent.LentTo = 1;
        lent.LentDate = 100.5;
        TFilmType& ordered = AddTitled(*base, "Солярис");
        ordered.RequestedBy = 1;
        ordered.RecordFor = 1;
        TFilmType& other = AddTitled(*base, "Зеркало");
        other.LentTo = 2;
        // The ordered film is linked twice, by request and by recording, yet counts once: one lent
        // film plus one ordered film gives 2.
        QCOMPARE(CountFriendLinks(base->Films, 1), 2);
        QCOMPARE(DeleteFriendQuestion("Петя", 2),
                 QStringLiteral("Удалить «Петя»? Отданные, заказанные и записываемые для него "
                                "фильмы (2) вернутся в коллекцию."));
        QCOMPARE(DeleteFriendQuestion("Маша", 0), QStringLiteral("Удалить «Маша»?"));
        // Deletes by position in Friends, here Петя with id 1.
        DeleteFriend(*base, 0);
        QCOMPARE(int(base->Friends.size()), 1);
        QCOMPARE(base->Friends[0].Name, QStringLiteral("Маша"));
        QCOMPARE(lent.LentTo, 0);
        // The lending is undone but its date is kept.
        QCOMPARE(lent.LentDate, 100.5);
        QCOMPARE(ordered.RequestedBy, 0);
        QCOMPARE(ordered.RecordFor, 0);
        QCOMPARE(other.LentTo, 2);
        QCOMPARE(lent.FixedDirty, uint8_t(1));
        // Only films whose link changed are marked; the film lent to Маша is untouched.
        QCOMPARE(other.FixedDirty, uint8_t(0));
        QVERIFY(base->GetModified());
        QCOMPARE(NewFriendID(base->Friends, base->Films), 1);
    }

    // Pages list films of the collection only; a film lent to another friend
    // is on neither list of that page, but free on the other pages.
    void pages() {
        auto base = NewBase();
        base->Friends = {Friend(1, "A"), Friend(2, "B")};
        TFilmType& toA = AddTitled(*base, "к A");
        toA.LentTo = 1;
        TFilmType& free = AddTitled(*base, "свободный");
        TFilmType& recycled = AddTitled(*base, "в корзине");
        recycled.Status = FilmStatusRecycled;
        TFilmType& superseded = AddTitled(*base, "старый");
        superseded.Status = FilmStatusSuperseded;
        TFilmType& recordForB = AddTitled(*base, "записать B");
        recordForB.RecordFor = 2;

        // Recycled and superseded films are on neither list. A film marked for recording by
        // another friend is still free to lend.
        TFriendPage a = FillFriendPage(base->Films, TFriendLink::Lent, 1);
        QCOMPARE(a.Friend, std::vector<TFilmType*>{&toA});
        QCOMPARE(a.Collection, (std::vector<TFilmType*>{&free, &recordForB}));
        // For friend 2, the film lent to friend 1 is on neither the friend's list nor the
        // collection list.
        TFriendPage b = FillFriendPage(base->Films, TFriendLink::Lent, 2);
        QVERIFY(b.Friend.empty());
        QCOMPARE(b.Collection, (std::vector<TFilmType*>{&free, &recordForB}));
        // On the request page, a film lent elsewhere is free to be requested, so it appears in the
        // collection.
        b = FillFriendPage(base->Films, TFriendLink::Requested, 2);
        QCOMPARE(b.Collection, (std::vector<TFilmType*>{&toA, &free, &recordForB}));
        b = FillFriendPage(base->Films, TFriendLink::Record, 2);
        QCOMPARE(b.Friend, std::vector<TFilmType*>{&recordForB});

        // Send sets the date to now, take back keeps it, a new date is the
        // page's own.
        SendFilm(*base, free, TFriendLink::Lent, 2);
        QCOMPARE(free.LentTo, 2);
        QCOMPARE(free.LentDate, Now());
        QVERIFY(base->GetModified());
        QCOMPARE(free.FixedDirty, uint8_t(1));
        TakeBackFilm(*base, free, TFriendLink::Lent);
        QCOMPARE(free.LentTo, 0);
        QCOMPARE(free.LentDate, Now());
        SetLinkDate(*base, free, TFriendLink::Requested, 42.0);
        QCOMPARE(free.RequestDate, 42.0);
        QCOMPARE(free.LentDate, Now());
    }

    // start is the line the search begins after, with -1 meaning from the first line. Matching
    // ignores case and treats ё and е as the same letter. The search stops at the first line that
    // sorts past the text. For example, "Лет" skips "Лёд" and finds "Лето" at 6.
    void findPrefix_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");
        QTest::newRow("first") << -1 << "а" << 0;
        QTest::newRow("case") << -1 << "БЕ" << 2;
        QTest::newRow("ё sorts with е") << -1 << "ЁЛ" << 4;
        QTest::newRow("from the start") << 2 << "бе" << 3;
        QTest::newRow("next line sorts after: from the first") << 3 << "ал" << 1;
        QTest::newRow("none, stops early") << -1 << "бв" << -1;
        QTest::newRow("past the end") << -1 << "я" << -1;
        QTest::newRow("empty") << 1 << "" << 2;
        QTest::newRow("е finds ё") << -1 << "Ле" << 5;
        QTest::newRow("past the ё line") << -1 << "Лет" << 6;
        QTest::newRow("ё finds ё") << -1 << "лёд" << 5;
        QTest::newRow("ё finds е") << -1 << "лёт" << 6;
    }
    void findPrefix() {
        QFETCH(int, start);
        QFETCH(QString, text);
        QFETCH(int, found);
        const QStringList lines{"Абрикос", "Алые паруса", "Белое солнце", "белый Бим",
                                "Ёлки",    "Лёд",         "Лето"};
        QCOMPARE(FindPrefix(lines, start, text), found);
    }

    // The search field: a character that continues a title is taken, one
    // that does not is dropped; Backspace steps back; Ctrl+Enter finds the
    // next title.
    void searchField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("key"); // one character, "\b" Backspace, "\n" Ctrl+Enter
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("resultCursor");
        QTest::addColumn<int>("mark");
        QTest::newRow("continues") << "Бе" << 2 << -1 << 0 << "л"
                                   << "Бел" << 3 << 2;
        QTest::newRow("continues nothing") << "Бе" << 2 << -1 << 0 << "ж"
                                           << "Бе" << 2 << -1;
        QTest::newRow("replaces the selection") << "Бел" << 3 << 0 << 3 << "а"
                                                << "а" << 1 << 0;
        QTest::newRow("backspace finds") << "Бел" << 3 << -1 << 0 << "\b"
                                         << "Бе" << 2 << 2;
        // With a selection, Backspace removes the selected "x" and also the character before it,
        // leaving "Бе".
        QTest::newRow("backspace with selection") << "Белx" << 4 << 3 << 1 << "\b"
                                                  << "Бе" << 2 << 2;
        QTest::newRow("backspace to a title") << "Бж" << 2 << -1 << 0 << "\b"
                                              << "Б" << 1 << 2;
        // The shortened text is kept even when no title starts with it.
        QTest::newRow("backspace, nothing found") << "Бжз" << 3 << -1 << 0 << "\b"
                                                  << "Бж" << 2 << -1;
        // An empty text marks the current line, position 2.
        QTest::newRow("backspace to empty") << "ж" << 1 << -1 << 0 << "\b"
                                            << "" << 0 << 2;
        QTest::newRow("next") << "Бел" << 3 << -1 << 0 << "\n"
                              << "Бел" << 3 << 3;
    }
    void searchField() {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, key);
        QFETCH(QString, result);
        QFETCH(int, resultCursor);
        QFETCH(int, mark);
        const QStringList lines{"Абрикос", "Алые паруса", "Белое солнце", "белый Бим", "Ёлки"};
        const TSearchField field{text, cursor, selStart, selLength};
        // The current line is "Белое солнце". Ctrl+Enter searches after it and finds "белый Бим"
        // at 3.
        const int position = 2;
        TSearchResult r;
        if (key == "\b")
            r = SearchKeyControl(lines, field, position, true);
        else if (key == "\n")
            r = SearchNext(lines, field, position);
        else
            r = SearchKeyChar(lines, field, position, key.front());
        QCOMPARE(r.Field.Text, result);
        QCOMPARE(r.Field.Cursor, resultCursor);
        QCOMPARE(r.Mark, mark);
    }

    // Tab A: two films, one on three disks; tab B: none; one more film lent
    // to an id no friend has counts in the window caption; the recycle bin
    // counts nowhere.
    void lentCounts() {
        auto base = NewBase();
        base->Friends = {Friend(1, "A"), Friend(2, "B")};
        AddTitled(*base, "один").LentTo = 1;
        AddTitled(*base, "три диска", "", 3).LentTo = 1;
        // The film lent to id 9, which no friend has, is counted only in the window caption.
        AddTitled(*base, "ничей").LentTo = 9;
        TFilmType& recycled = AddTitled(*base, "в корзине");
        recycled.LentTo = 1;
        recycled.Status = FilmStatusRecycled;
        AddTitled(*base, "дома");
        TLentCounts a = CountLentFilms(base->Films, 1);
        QCOMPARE(int(a.List.size()), 2);
        // Friend 1 has two films on 1 + 3 = 4 disks. The recycled film is left out.
        QCOMPARE(LentGroupCaption(a), QStringLiteral("Отдано фильмов - 2 (дисков - 4)"));
        // The window counts every lent film in the collection: the three not in the bin, on 1 + 3
        // + 1 = 5 disks.
        QCOMPARE(LentWindowCaption(a),
                 QStringLiteral("Отданные фильмы [фильмов - 3 / дисков - 5]"));
        TLentCounts b = CountLentFilms(base->Films, 2);
        QVERIFY(b.List.empty());
        // A friend with nothing lent gets an empty group caption.
        QCOMPARE(LentGroupCaption(b), QString());
        for (auto& film : base->Films)
            film->LentTo = 0;
        // With nothing lent at all, the caption carries no counts.
        QCOMPARE(LentWindowCaption(CountLentFilms(base->Films, 1)),
                 QStringLiteral("Отданные фильмы"));
    }

    // Dates are day.month.year with an optional h:mm or h:mm:ss. One-digit day, month and hour are
    // accepted. Impossible dates or times, and other layouts, are refused.
    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDateTime>("value");
        QTest::newRow("date and time")
            << "14.12.2026 15:30:05" << true << QDateTime(QDate(2026, 12, 14), QTime(15, 30, 5));
        QTest::newRow("short forms")
            << "1.2.2003 9:05" << true << QDateTime(QDate(2003, 2, 1), QTime(9, 5));
        QTest::newRow("midnight") << "01.02.2003" << true
                                  << QDateTime(QDate(2003, 2, 1), QTime(0, 0));
        QTest::newRow("other format") << "2003-02-01" << false << QDateTime();
        QTest::newRow("no date") << "31.02.2003" << false << QDateTime();
        QTest::newRow("bad time") << "01.02.2003 25:00" << false << QDateTime();
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDateTime, value);
        TDateTime parsed = 0;
        QCOMPARE(ParseFriendDate(text, parsed), ok);
        if (!ok)
            return;
        QCOMPARE(DateTimeToQDateTime(parsed), value);
        const QString written = FriendDateText(parsed);
        TDateTime back = 0;
        QVERIFY(ParseFriendDate(written, back));
        QCOMPARE(DateTimeToQDateTime(back), value);
        // Written text carries a time only when it is not midnight, and it parses back to the same
        // moment.
        QCOMPARE(written.contains(':'), value.time() != QTime(0, 0));
    }

    // Export three friends, two with films; import into a copy without
    // friends: cards, ids and lending come back.
    void exportImport() {
        auto base = NewBase();
        base->Friends = {Friend(3, "Петя"), Friend(5, "Маша", 1), Friend(7, "Коля")};
        base->Friends[1].EMail = "masha@example.org";
        TFilmType& one = AddTitled(*base, "Сталкер", "Stalker");
        one.LentTo = 3;
        one.LentDate = QDateTimeToDateTime(QDateTime(QDate(2020, 1, 2), QTime(10, 11, 12)));
        TFilmType& two = AddTitled(*base, "Солярис", "Solaris");
        two.LentTo = 5;
        two.LentDate = EncodeDate(2021, 3, 4);
        TFilmType& twin = AddTitled(*base, "Солярис", "Solaris");
        twin.LentTo = 5;
        twin.LentDate = EncodeDate(2021, 3, 4);
        TFilmType& binned = AddTitled(*base, "Зеркало");
        binned.LentTo = 7;
        binned.Status = FilmStatusRecycled;
        {
            TCFGWork work(Path("friends.ini"), *base);
            work.SaveUsers();
            work.UpdateFile();
        }
        const QByteArray bytes = ReadAll(Path("friends.ini"));
        // Users keys are numbered by position in Friends, not by id: Петя with id 3 is ID0.
        QVERIFY(bytes.startsWith("[Users]\r\nCount=3\r\nID0=3\r\nBirth0=17.05.1980\r\nSex0=0\r\n"
                                 "Name0="));
        // Films sections follow the same positions. Titles are stored as Win1251 bytes, and a date
        // with a time keeps its seconds.
        QVERIFY(bytes.contains(
            "[Films0]\r\nOriginal_0_0=Stalker\r\nSecond_0_0=" + Win1251::Encode("Сталкер") +
            "\r\nDate_0=02.01.2020 10:11:12\r\nCount=1\r\n[Films1]\r\n"));
        // Маша's two same-titled films make Count=2, and their midnight date is written without a
        // time. Коля's only film is in the bin, so Films2 is empty.
        QVERIFY(bytes.contains("Date_1=04.03.2021\r\nCount=2\r\n[Films2]\r\nCount=0\r\n"));

        // Links and friends are wiped and the flag cleared, so everything checked next must come
        // from the file.
        for (auto& film : base->Films)
            film->LentTo = 0;
        base->Friends.clear();
        base->SetModified(false);
        {
            TCFGWork work(Path("friends.ini"), *base);
            work.LoadUsers();
        }
        QCOMPARE(int(base->Friends.size()), 3);
        QCOMPARE(base->Friends[1].Id, 5);
        QCOMPARE(base->Friends[1].Sex, uint8_t(1));
        QCOMPARE(base->Friends[1].EMail, QStringLiteral("masha@example.org"));
        QCOMPARE(base->Friends[0].Birthday, EncodeDate(1980, 5, 17));
        QCOMPARE(one.LentTo, 3);
        QCOMPARE(DateTimeToQDateTime(one.LentDate),
                 QDateTime(QDate(2020, 1, 2), QTime(10, 11, 12)));
        QCOMPARE(two.LentTo, 5);
        // Both films titled "Солярис" are lent again. The binned film stays free because it was
        // never written.
        QCOMPARE(twin.LentTo, 5);
        QCOMPARE(binned.LentTo, 0);
        QVERIFY(base->GetModified());
    }

    // What the file brings that must not be taken as it stands.
    void importRepairs() {
        auto base = NewBase();
        TFilmType& film = AddTitled(*base, "Сталкер");
        // The film lent to missing id 1 keeps 1 taken. Card 1 holds 2, so the invalid id 0 becomes
        // 3 and the repeated 2 becomes 4.
        AddTitled(*base, "Чужой").LentTo = 1; // a dangling id stays taken
        WriteAll(Path("bad.ini"), "[Users]\r\nCount=9\r\nID0=0\r\nName0=a\r\nSex0=7\r\n"
                                  "ID1=2\r\nName1=b\r\nID2=2\r\nName2=c\r\n"
                                  "[Films2]\r\nCount=5\r\nSecond_0_0=" +
                                      Win1251::Encode("Сталкер") + "\r\n");
        TCFGWork work(Path("bad.ini"), *base);
        work.LoadUsers();
        // Count=9 is cut to the three cards that have keys. Sex 7 is read as 0.
        QCOMPARE(int(base->Friends.size()), 3); // the count cut at the last friend
        QCOMPARE(base->Friends[0].Id, 3);
        QCOMPARE(base->Friends[0].Sex, uint8_t(0));
        QCOMPARE(base->Friends[1].Id, 2);
        QCOMPARE(base->Friends[2].Id, 4);
        // The repeated id's films follow the friend to its new id.
        QCOMPARE(film.LentTo, 4);
        QCOMPARE(film.LentDate, Now());
    }

    // Counts far past the keys (one key with a huge index) read the friends
    // and films that are there, no more.
    void importHugeCounts() {
        auto base = NewBase();
        WriteAll(Path("huge.ini"), "[Users]\r\nCount=200000000\r\nID199999999=1\r\n"
                                   "[Films0]\r\nCount=200000000\r\nDate_199999999=1.1.2001\r\n");
        TCFGWork work(Path("huge.ini"), *base);
        work.LoadUsers();
        // The single ID key makes one friend. The films section holds a date but no title, so no
        // film is lent.
        QCOMPARE(int(base->Friends.size()), 1);
        QCOMPARE(base->Friends[0].Id, 1);
    }

    // A value that is no date, or a file without "Users", changes nothing.
    void importRefusals() {
        auto base = NewBase();
        base->Friends = {Friend(1, "Петя")};
        TFilmType& film = AddTitled(*base, "Сталкер");
        WriteAll(Path("date.ini"), "[Users]\r\nCount=1\r\nID0=1\r\nName0=x\r\n"
                                   "[Films0]\r\nCount=2\r\nSecond_0_0=" +
                                       Win1251::Encode("Сталкер") +
                                       "\r\nDate_0=1.1.2001\r\nDate_1=2001-01-01\r\n");
        // A bad date rejects the whole file: the name "x" and the valid first date are not applied
        // either, and the modified flag stays clear.
        try {
            TCFGWork work(Path("date.ini"), *base);
            work.LoadUsers();
            QFAIL("a wrong date was taken");
        } catch (const EConvertError& e) {
            // The message names the section, the key and the value that failed.
            QCOMPARE(e.Message(), QStringLiteral("Раздел \"Films0\", ключ \"Date_1\": "
                                                 "\"2001-01-01\" не является датой."));
        }
        QCOMPARE(base->Friends[0].Name, QStringLiteral("Петя"));
        QCOMPARE(film.LentTo, 0);
        QVERIFY(!base->GetModified());

        WriteAll(Path("none.ini"), "[Boxes]\r\nCount=0\r\n");
        TCFGWork work(Path("none.ini"), *base);
        // A file with no Users section is refused with ENoBaseSettings and leaves the friends as
        // they were.
        QVERIFY_THROWS_EXCEPTION(ENoBaseSettings, work.LoadUsers());
        QCOMPARE(int(base->Friends.size()), 1);
    }
};

QTEST_MAIN(TestFriends)
#include "tst_friends.moc"
