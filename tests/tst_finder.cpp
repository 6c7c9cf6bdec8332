/*
 * Tests the finder, which matches films against mask texts made of keyword clauses such as
 * ЖАНР=[Драма], joined by and, or, not, their symbols and parentheses. TFixture builds four films
 * and a TFinderBase whose callbacks hand out the film list, the quality and translation names and
 * friend ids, and MatchAll turns a mask into one character per film. Each table row is checked
 * through Match, through a second Match that reuses the parsed form, through the calculator's own
 * pass and under a TFinderPass. Further tests cover stored values at the edges of their fields,
 * state left over from a failed mask, masks edited in place, base lists read on every call,
 * replaced handlers, and the day a film date stands for.
 */
#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/Finder.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// A TDateTime counts days, so the hours become a fraction of a day: At(2004, 2, 10, 18) is the day
// of 10.02.2004 plus 0.75.
TDateTime At(int year, int month, int day, double hours = 0) {
    return EncodeDate(year, month, day) + hours / 24.0;
}

// Each file is held through a unique_ptr, so the returned reference stays valid when later
// push_backs reallocate the vector.
TVideoFile& AddFile(TDiskInfo& disk, const QString& name, int64_t size) {
    disk.Files.push_back(std::make_unique<TVideoFile>());
    TVideoFile& file = *disk.Files.back();
    file.Name = name;
    file.Size = size;
    return file;
}

// The stream is put at the head of the list, so the stream added last is the file's first. The
// resolution packs the width into the high 16 bits: 640x480 gives 640*65536+480 = 41943520. The
// multiplication is done unsigned, so a width of 40000 (2621440300 in all) lands in the int32_t as
// a negative word rather than overflowing a signed int.
void AddVideo(TVideoFile& file, int width, int height, int32_t seconds, const QString& codec) {
    auto stream = std::make_unique<TVideoStream>();
    stream->Resolution = int32_t(uint32_t(width) * 65536u + uint32_t(height));
    stream->Duration = seconds;
    stream->Codec = codec;
    stream->Next = std::move(file.FirstVideo);
    file.FirstVideo = std::move(stream);
}

// Prepends like AddVideo, which is why the fixture adds the second audio stream before the first.
void AddAudio(TVideoFile& file, int32_t tag, uint8_t channels) {
    auto stream = std::make_unique<TAudioStream>();
    stream->FormatTag = tag;
    stream->Channels = channels;
    stream->Next = std::move(file.FirstAudio);
    file.FirstAudio = std::move(stream);
}

// Clearing first leaves exactly the given lines, whatever the new film's list already held.
void SetLines(TStrList& list, std::initializer_list<const char*> lines) {
    list.Clear();
    for (const char* line : lines)
        list.Add(QString::fromUtf8(line));
}

// One character per film, as the tables state it: '1' matches, '0' does
// not, '!' raises the conversion error.
QString MatchAll(TFinder& finder, const TFilmList& films, const QString& mask) {
    // Only EConvertError is caught, so one film's conversion error becomes '!' and the loop goes
    // on to the next film; any other exception ends the test.
    QString out;
    for (const auto& film : films) {
        try {
            out += finder.Match(*film, mask) ? QLatin1Char('1') : QLatin1Char('0');
        } catch (const EConvertError&) {
            out += QLatin1Char('!');
        }
    }
    return out;
}

// One row of a table of masks and their results.
void MaskRow(const char* name, const char* mask, const char* expected) {
    // Masks carry Cyrillic keywords and so are decoded as UTF-8; the expected strings hold only
    // '0', '1' and '!'.
    QTest::newRow(name) << QString::fromUtf8(mask) << QString::fromLatin1(expected);
}

// Four films of one base, each with different flags, lists, disks, files and
// friends; a mask's expected result is one character per film: '1' matches,
// '0' does not, '!' raises the conversion error.
struct TFixture {
    // Each film's FilmId equals its index in this list.
    TFilmList films;
    // Two friends share the name Петя; FriendId returns the first match, so "Петя" resolves to id
    // 1, and id 3 is never reached by name.
    std::vector<TOneFriend> friends;
    // Index 0 is Плохое and index 1 is Хорошее; film 0's Quality of 1 reads as Хорошее.
    QStringList qualities{QString::fromUtf8("Плохое"), QString::fromUtf8("Хорошее")};
    QStringList translations{QString::fromUtf8("Дублированный"), QString::fromUtf8("Одноголосый")};
    // The base's callbacks capture this, so the finder sees later edits to qualities and friends,
    // which baseListsAreReadOnEveryCall relies on. The fixture must therefore stay in place while
    // any finder uses it.
    std::shared_ptr<TFinderBase> base = std::make_shared<TFinderBase>();

    // Pins Clock's current time so every run sees the same now; the destructor releases it.
    TFixture() {
        Clock::SetFixedNow(QDateTime(QDate(2020, 6, 1), QTime(12, 0)));
        // A film from NewFilm already has a first disk, which the fixture fills through Disks[0];
        // film 3 clears it.
        for (int i = 0; i < 4; ++i) {
            films.push_back(NewFilm());
            films.back()->FilmId = i;
        }
        const auto friendOf = [](const char* name, int32_t id) {
            TOneFriend f;
            f.Name = QString::fromUtf8(name);
            f.Id = id;
            return f;
        };
        // Film 0 has LentTo 1 (Петя) and RecordFor 2 (Вася); film 1 has RequestedBy 1 (Петя).
        friends = {friendOf("Петя", 1), friendOf("Вася", 2), friendOf("Петя", 3)};

        // 0: new and marked, two disks (one without number), lent to Петя.
        TFilmType& f0 = *films[0];
        SetLines(f0.OriginalTitles, {"The Matrix"});
        SetLines(f0.TranslatedTitles, {"Матрица"});
        f0.Details.Put(dlGenre, QString::fromUtf8("Боевик, Фантастика"));
        f0.Details.Put(dlActors, QString::fromUtf8("Киану Ривз"));
        f0.Details.Put(dlDirector, QString::fromUtf8("Вачовски"));
        // 255 marks a set flag and 0 a clear one; the comma operator chains the assignments into
        // one statement.
        f0.IsNew = 255, f0.Marked = 255, f0.Viewed = 0, f0.Subtitles = 255;
        f0.Year = 1999, f0.Rating = 85, f0.Quality = 1, f0.Translation = 0;
        // ДАТА_СОЗДАНИЯ compares Modified and only its day counts, so "ДАТА_СОЗДАНИЯ=[15.03.2004]"
        // matches this film despite the 14:30.
        f0.Modified = At(2004, 3, 15, 14.5), f0.Created = At(2000, 1, 1);
        // Lent at 18:00 on 10.02.2004; the time is dropped, so "ДАТА_ОТДАННЫХ=[10.02.2004]"
        // matches.
        f0.LentTo = 1, f0.LentDate = At(2004, 2, 10, 18);
        f0.RecordFor = 2, f0.RecordDate = At(2004, 5, 5, 9);
        f0.MediaType = 0;
        // Only the first disk gets a number; the second keeps none and counts as the largest for
        // НОМЕР_ДИСКА>[100].
        f0.Disks[0]->Number = 5;
        TVideoFile& avi = AddFile(*f0.Disks[0], QStringLiteral("matrix.avi"), 700000000);
        AddVideo(avi, 720, 576, 8160, QStringLiteral("DIVX"));
        AddAudio(avi, 0x11, 1); // the second stream
        AddAudio(avi, 0x55, 2); // the first stream
        f0.Disks.push_back(std::make_unique<TDiskInfo>());
        // 3000000000 bytes exceeds 2^31, so "РАЗМЕР_ФАЙЛА>[2147483648]" needs 64-bit sizes; it is
        // also why the literal is long long.
        TVideoFile& big = AddFile(*f0.Disks[1], QStringLiteral("matrix2.avi"), 3000000000LL);
        AddVideo(big, 640, 480, 600, QStringLiteral("XVID"));

        // 1: in the recycle bin, viewed, ordered by Петя.
        TFilmType& f1 = *films[1];
        SetLines(f1.OriginalTitles, {"Drama Film"});
        SetLines(f1.TranslatedTitles, {"Вне жанра", "Второе"});
        f1.Details.Put(dlGenre, QString::fromUtf8("Драма"));
        f1.Details.Put(dlComment, QString::fromUtf8("секрет"));
        // Only the recycled status counts as deleted; film 2's superseded status does not.
        f1.Status = FilmStatusRecycled;
        f1.IsNew = 0, f1.Marked = 0, f1.Viewed = 255, f1.Subtitles = 0;
        f1.Year = 2004, f1.Rating = 9, f1.Quality = 0, f1.Translation = 1;
        // Created is later than Modified; the date keyword reads Modified, so
        // "ДАТА_СОЗДАНИЯ>[01.01.2004]" does not match this film, since its day is equal, not
        // greater.
        f1.Modified = At(2004, 1, 1), f1.Created = At(2010, 1, 1);
        f1.RequestedBy = 1, f1.RequestDate = At(2004, 1, 20, 23);
        f1.MediaType = 3;
        f1.Disks[0]->Number = 12;
        TVideoFile& mkv = AddFile(*f1.Disks[0], QStringLiteral("drama.mkv"), 100);
        // Same width as 640x480 with a greater height, so the packed value is greater. 5400 s is
        // 1:30:00, below 1:30:01.
        AddVideo(mkv, 640, 500, 5400, QStringLiteral("H264"));
        AddAudio(mkv, 0x2000, 6);

        // 2: a superseded version whose titles repeat film 0's in other case.
        TFilmType& f2 = *films[2];
        SetLines(f2.OriginalTitles, {"the matrix"});
        SetLines(f2.TranslatedTitles, {"МАТРИЦА"});
        f2.Status = FilmStatusSuperseded;
        f2.IsNew = 0, f2.Marked = 255, f2.Viewed = 255;
        // Out-of-range indexes make both = and <> fail for this film's quality and translation.
        // Its first disk keeps no number, so НОМЕР_ДИСКА>[100] matches it too.
        f2.Rating = 100, f2.Quality = 7, f2.Translation = 9; // beyond the lists
        // 23.9 hours is 23:54 on 31.12.2003, a day before 01.01.2004, so that row's greater-than
        // does not match.
        f2.Modified = At(2003, 12, 31, 23.9);

        // 3: no disks at all, no original title.
        TFilmType& f3 = *films[3];
        SetLines(f3.TranslatedTitles, {"Ёлки"});
        f3.Details.Put(dlGenre, QString::fromUtf8("ёлка драма"));
        f3.IsNew = 255, f3.Marked = 0, f3.Viewed = 255;
        // Compared as texts, "10" sorts before "9", which the row "10 is less than 9" relies on.
        f3.Year = 10;
        // Without disks no disk value is converted for this film, so НОМЕР_ДИСКА=[x] gives '0'
        // here and '!' for the other three.
        f3.Disks.clear();

        base->Films = [this] { return &films; };
        base->QualityNames = [this] { return qualities; };
        base->TranslationNames = [this] { return translations; };
        // An unknown name yields id 0, the id of an unlent film, so ОТДАНО=[Никто] matches the
        // same films as ОТДАНО=[в коллекции].
        base->FriendId = [this](const QString& name) {
            for (const TOneFriend& f : friends)
                if (f.Name == name)
                    return f.Id;
            return 0;
        };
    }
    ~TFixture() { Clock::SetFixedNow(std::nullopt); }

    QString Results(TFinder& finder, const QString& mask) { return MatchAll(finder, films, mask); }

    // The same through the calculator's one pass over the text, resolving
    // every clause afresh.
    QString OnePassResults(TFinder& finder, const QString& mask) {
        // Match with the placeholder mask "x" only makes the film current. The calculator then
        // evaluates the real mask text directly, so the answer comes from its pass and not from
        // Match's parsed form. An empty mask counts as a hit, as Match treats it.
        QString out;
        for (const auto& film : films) {
            finder.Match(*film, QStringLiteral("x")); // makes the film current
            finder.Calculator().Text = mask;
            try {
                const bool hit = mask.isEmpty() || finder.Calculator().Calculate() != 0;
                out += hit ? QLatin1Char('1') : QLatin1Char('0');
            } catch (const EConvertError&) {
                out += QLatin1Char('!');
            }
        }
        return out;
    }
};

} // namespace

// Each test builds its own finder from StandardFindHandlers over a fixture or over films of its
// own.
class TestFinder : public QObject {
    Q_OBJECT
private slots:
    // Keyword lookup goes both ways between slots and upper-case names. The builder's list keeps
    // every slot but orders the first five differently.
    void keywords() {
        QCOMPARE(FinderKeyword(fsCreationDate), QString::fromUtf8("ДАТА_СОЗДАНИЯ"));
        QCOMPARE(FinderKeyword(fsMediaType), QString::fromUtf8("ТИП_НОСИТЕЛЯ"));
        QCOMPARE(FinderKeywordSlot(QString::fromUtf8("ДУБЛИРОВАНИЕ_НАЗВАНИЯ")),
                 int(fsDuplicateTitle));
        QCOMPARE(FinderKeywordSlot(QString::fromUtf8("жанр")), -1); // callers upper-case first
        // Every slot's name maps back to that slot.
        for (int slot = 0; slot < FinderKeywordCount; ++slot)
            QCOMPARE(FinderKeywordSlot(FinderKeyword(slot)), slot);
        // The builder's list: positions 0..4 differ from the slots.
        const QStringList builder = FinderBuilderKeywords();
        QCOMPARE(builder.size(), FinderKeywordCount);
        QCOMPARE(builder[0], QString::fromUtf8("ТЕКСТ_С_РЕГИСТРОМ"));
        QCOMPARE(builder[2], QString::fromUtf8("ДАТА_СОЗДАНИЯ"));
        QCOMPARE(builder[4], QString::fromUtf8("ЖАНР"));
        QCOMPARE(builder[5], QString::fromUtf8("НОВЫЙ"));
        QCOMPARE(builder[31], QString::fromUtf8("ТИП_НОСИТЕЛЯ"));
    }

    void match_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        const auto row = MaskRow;
        // The language.
        row("empty mask matches all", "", "1111");
        row("genre contains", "ЖАНР=[Драма]", "0101");
        row("genre any case", "ЖАНР=[дРАМа]", "0101");
        row("genre does not contain", "ЖАНР<>[драма]", "1010");
        row("genre other operator: does not contain", "ЖАНР==[драма]", "1010");
        row("genre empty value found nowhere", "ЖАНР=[]", "0000");
        row("keyword in lower case", "жанр=[драма]", "0101");
        // The blank ends the operand before the operator: a syntax error.
        row("blank before operator", "ЖАНР =[Боевик]", "0000");
        // A clause whose keyword names no slot holds for every film.
        row("misspelt keyword holds", "ЖАНРЫ=[Боевик]", "1111");
        row("unknown keyword holds", "НЕИЗВЕСТНО=[x]", "1111");
        row("unknown and known", "НЕИЗВЕСТНО=[x] and ОТМЕТКА=[отмечен]", "1010");
        // A syntax error yields no match for any film instead of an exception.
        row("unclosed bracket matches none", "ЖАНР=[Драма", "0000");
        // Operators are lower-case words or symbols, so a capital AND is a syntax error.
        row("capital AND matches none", "ЖАНР=[Драма] AND ОТМЕТКА=[отмечен]", "0000");
        // There is no precedence: (marked or new) and viewed = (1010 | 1001) & 0111 = 0011.
        row("and/or left to right",
            "ОТМЕТКА=[отмечен] or НОВЫЙ=[новый] and ПРОСМОТРЕННЫЙ=[просмотрен]", "0011");
        // Here the group goes first: 1010 | (1001 & 0111) = 1010 | 0001 = 1011.
        row("parentheses", "ОТМЕТКА=[отмечен] or (НОВЫЙ=[новый] and ПРОСМОТРЕННЫЙ=[просмотрен])",
            "1011");
        // not (1010 | 1001) = not 1011 = 0100.
        row("not of a group", "not (ОТМЕТКА=[отмечен] or НОВЫЙ=[новый])", "0100");
        row("not of one clause", "!ПРОСМОТРЕННЫЙ=[просмотрен]", "1000");
        // Left to right: (0101 & not 0100) | 1000 = 0001 | 1000 = 1001.
        row("symbols", "ЖАНР=[драма]&!УДАЛЕННЫЕ=[удален]|СУБТИТРЫ=[присутствуют]", "1001");
        row("combined", "(ЖАНР=[драма] or ОТМЕТКА=[отмечен]) and not УДАЛЕННЫЕ=[удален]", "1011");
        // Flags.
        row("marked", "ОТМЕТКА=[отмечен]", "1010");
        row("not marked", "ОТМЕТКА<>[отмечен]", "0101");
        row("marked against empty", "ОТМЕТКА>[]", "1010");
        row("new", "НОВЫЙ=[новый]", "1001");
        row("viewed differs", "ПРОСМОТРЕННЫЙ<>[просмотрен]", "1000");
        row("subtitles", "СУБТИТРЫ=[присутствуют]", "1000");
        row("deleted: superseded is not", "УДАЛЕННЫЕ=[удален]", "0100");
        // A flag has no order, so >= never matches.
        row("flag with >=: no relation", "ОТМЕТКА>=[отмечен]", "0000");
        // Numbers compared as texts.
        row("year", "ГОД_ВЫПУСКА=[1999]", "1000");
        row("year greater as text", "ГОД_ВЫПУСКА>[2000]", "0100");
        row("10 is less than 9", "ГОД_ВЫПУСКА<[9]", "1111");
        // => is greater-or-equal. As texts, "85" and "9" are not below "85", while "100" is.
        row("rating as text", "РЕЙТИНГ_ФИЛЬМА=>[85]", "1100");
        // Names of the base's lists.
        row("quality", "КАЧЕСТВО_ФИЛЬМА=[Хорошее]", "1000");
        // Film 2's quality lies beyond the list and matches neither = nor <>.
        row("quality beyond the list fails", "КАЧЕСТВО_ФИЛЬМА<>[Хорошее]", "0101");
        row("translation", "ПЕРЕВОД=[Одноголосый]", "0100");
        row("translation beyond the list fails", "ПЕРЕВОД<>[x]", "1101");
        // Disks and files.
        row("disk number", "НОМЕР_ДИСКА=[5]", "1000");
        // Films 0 and 2 each have a disk without a number, which compares above any number.
        row("disk without number is largest", "НОМЕР_ДИСКА>[100]", "1010");
        // The value is converted only for a film with a disk to compare against, so film 3 gives
        // '0'.
        row("disk number not an integer", "НОМЕР_ДИСКА=[x]", "!!!0");
        row("disk count", "КОЛИЧЕСТВО_ДИСКОВ=[2]", "1000");
        row("no disks", "КОЛИЧЕСТВО_ДИСКОВ=[0]", "0001");
        // The disk count converts its value for every film, disks or none, so the empty value
        // fails everywhere.
        row("disk count empty value", "КОЛИЧЕСТВО_ДИСКОВ=[]", "!!!!");
        row("file size", "РАЗМЕР_ФАЙЛА=[100]", "0100");
        row("file size beyond 2 GiB", "РАЗМЕР_ФАЙЛА>[2147483648]", "1000");
        row("file size not an integer", "РАЗМЕР_ФАЙЛА=[1k]", "!!!!");
        row("exact file name", "ТОЧНОЕ_ИМЯ_ФАЙЛА=[drama.mkv]", "0100");
        row("file name is case-sensitive", "ТОЧНОЕ_ИМЯ_ФАЙЛА=[DRAMA.MKV]", "0000");
        // Streams.
        row("resolution greater", "РАЗРЕШЕНИЕ>[640x480]", "1100");
        row("resolution equal", "РАЗРЕШЕНИЕ=[640x480]", "1000");
        row("resolution not a resolution", "РАЗРЕШЕНИЕ=[big]", "!!!!");
        // 8160 s is 2:16:00. In the next row "10:00" reads as minutes and seconds, 600 s, the
        // length of the stream on film 0's second disk.
        row("duration greater", "ВРЕМЯ_ФИЛЬМА>[2:00:00]", "1000");
        row("duration of any stream", "ВРЕМЯ_ФИЛЬМА=[10:00]", "1000");
        row("duration less", "ВРЕМЯ_ФИЛЬМА<[1:30:01]", "1100");
        row("duration not a time", "ВРЕМЯ_ФИЛЬМА=[x:y]", "!!!!");
        // Values are hex. Only a file's first audio stream is compared: 0x55 matches, while the
        // second stream's 0x11 does not.
        row("audio codec of the first stream", "ID_АУДИО_КОДЕКА=[55]", "1000");
        row("audio codec not of the second", "ID_АУДИО_КОДЕКА=[11]", "0000");
        row("audio codec lower case", "id_аудио_кодека=[2000]", "0100");
        // Films 2 and 3 have no audio stream and do not match, even with <>.
        row("audio codec differs: files with audio only", "ID_АУДИО_КОДЕКА<>[55]", "0100");
        // Reading stops at the first character that is not hex, so "55zz" reads as 0x55.
        row("audio codec read as far as hex", "ID_АУДИО_КОДЕКА=[55zz]", "1000");
        row("audio codec of nine digits that fits", "ID_АУДИО_КОДЕКА=[000000055]", "1000");
        // Nine significant hex digits exceed 32 bits; the error comes for every film, with audio
        // or without. Leading zeros, as in the row before, do not count.
        row("audio codec beyond 32 bits does not convert", "ID_АУДИО_КОДЕКА=[100000055]", "!!!!");
        row("audio codec beyond 32 bits, then no hex", "ID_АУДИО_КОДЕКА=[100000055zz]", "!!!!");
        // FFFFFFFF converts, and both audio tags are below it.
        row("largest audio codec", "ID_АУДИО_КОДЕКА<[FFFFFFFF]", "1100");
        // Video codec values are 32-bit hex numbers too, with the same limit on digits.
        row("video codec beyond 32 bits does not convert", "ID_ВИДЕО_КОДЕКА=[158564944]", "!!!!");
        row("video codec", "ID_ВИДЕО_КОДЕКА=[58564944]", "1000");
        row("video codec lower-case digits", "ID_ВИДЕО_КОДЕКА=[3436324a]", "0000");
        row("video codec H264", "ID_ВИДЕО_КОДЕКА=[34363248]", "0100");
        row("audio stream count", "КОЛИЧЕСТВО_АУДИО_ПОТОКОВ=[2]", "1000");
        row("audio channels of the first stream", "КОЛИЧЕСТВО_АУДИО_КАНАЛОВ=[6]", "0100");
        row("video stream count", "КОЛИЧЕСТВО_ВИДЕО_ПОТОКОВ=[1]", "1100");
        // Texts.
        row("text with case", "ТЕКСТ_С_РЕГИСТРОМ=[Матрица]", "1000");
        // Without case, film 2's "МАТРИЦА" matches as well; with case only film 0 does.
        row("text without case", "ТЕКСТ_БЕЗ_РЕГИСТРА=[матрица]", "1010");
        row("text in director", "ТЕКСТ_БЕЗ_РЕГИСТРА=[вачовски]", "1000");
        row("text in a second title", "ТЕКСТ_БЕЗ_РЕГИСТРА=[второе]", "0100");
        row("text yo upper-cased", "ТЕКСТ_БЕЗ_РЕГИСТРА=[ЁЛК]", "0001");
        // The text search reads titles and details such as the director, but not the comment.
        row("text not in comments", "ТЕКСТ_БЕЗ_РЕГИСТРА=[секрет]", "0000");
        row("empty text found nowhere", "ТЕКСТ_С_РЕГИСТРОМ=[]", "0000");
        // Films 0 and 2 share an original title once case is ignored; the value names which titles
        // are compared, in any case, and an unknown name matches none.
        row("duplicate original titles", "ДУБЛИРОВАНИЕ_НАЗВАНИЯ=[английское название]", "1010");
        row("duplicate russian titles", "ДУБЛИРОВАНИЕ_НАЗВАНИЯ=[РУССКОЕ НАЗВАНИЕ]", "1010");
        row("duplicate of another title", "ДУБЛИРОВАНИЕ_НАЗВАНИЯ=[другое]", "0000");
        // Friends.
        row("lent to", "ОТДАНО=[Петя]", "1000");
        // "в коллекции" matches every film that is not lent.
        row("in the collection", "ОТДАНО=[в коллекции]", "0111");
        row("unknown friend is none", "ОТДАНО=[Никто]", "0111");
        // "петя" finds no friend, gives id 0 and so acts like "в коллекции".
        row("friend names are case-sensitive", "ОТДАНО=[петя]", "0111");
        row("requested by", "ЗАКАЗАНО=[Петя]", "0100");
        row("to record for", "ЗАПИСАТЬ=[Вася]", "1000");
        // Dates: the day only; friend dates take the value as the left operand.
        row("lent before that day", "ДАТА_ОТДАННЫХ>[01.03.2004]", "1000");
        row("lent on that day", "ДАТА_ОТДАННЫХ=[10.02.2004]", "1000");
        row("lent after that day", "ДАТА_ОТДАННЫХ<[01.03.2004]", "0000");
        // The date is converted only for a lent film, so only film 0 raises the error.
        row("lent date bad only where lent", "ДАТА_ОТДАННЫХ=[32.01.2004]", "!000");
        row("requested on", "ДАТА_ЗАКАЗАННЫХ=[20.01.2004]", "0100");
        row("record planned before", "ДАТА_ЗАПИСЫВАЕМЫХ>[06.05.2004]", "1000");
        row("changed after: compares Modified", "ДАТА_СОЗДАНИЯ>[01.01.2004]", "1001");
        row("changed on", "ДАТА_СОЗДАНИЯ=[15.03.2004]", "1000");
        // Day and month may have one digit.
        row("short date", "ДАТА_СОЗДАНИЯ=[1.1.2004]", "0100");
        row("changed: not a date", "ДАТА_СОЗДАНИЯ=[2004-03-15]", "!!!!");
        // Media types: the value is the left operand.
        row("media type", "ТИП_НОСИТЕЛЯ=[DVD]", "1000");
        row("media type value on the left", "ТИП_НОСИТЕЛЯ>[CD900]", "1000");
        row("media type names exact", "ТИП_НОСИТЕЛЯ=[dvd]", "0000");
        // A name missing from the media type list matches no film, even with <>.
        row("media type unknown name", "ТИП_НОСИТЕЛЯ<>[BluRay]", "0000");
        // Every clause is evaluated, in order, as the text is read.
        row("conversion error after a false clause", "УДАЛЕННЫЕ=[удален] and ДАТА_СОЗДАНИЯ=[bad]",
            "!!!!");
        // The stray parenthesis is found before any clause is evaluated, so the bad date is never
        // converted.
        row("syntax error before any clause", "ДАТА_СОЗДАНИЯ=[bad] )", "0000");
        // Here the first clause is evaluated before the parser reaches the error, so the
        // conversion error wins.
        row("syntax error after a clause", "ДАТА_СОЗДАНИЯ=[bad] and )", "!!!!");
    }

    void match() {
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        TFixture fx;
        TFinder finder(StandardFindHandlers(fx.base));
        QCOMPARE(fx.Results(finder, mask), expected);
        // Asked again: the parsed form is reused and answers the same.
        QCOMPARE(fx.Results(finder, mask), expected);
        // And it is what the one pass over the text gives.
        QCOMPARE(fx.OnePassResults(finder, mask), expected);
        // A filter pass over the base answers the same.
        TFinderPass pass(finder);
        QCOMPARE(fx.Results(finder, mask), expected);
    }

    // Stored values at the edges of their fields and typed values beyond
    // what their keyword reads; four films:
    // a: changed at NaN, lent until +inf, year -1, a 0x0 stream of 100 s;
    // b: changed 31.12.9999 at noon, lent in the year 0, a 640x480 and a
    //    40000x300 stream;
    // c: changed 0.09 ms before 15.03.2004 (shown as that day), lent
    //    10.02.2004, no streams;
    // d: changed beyond the year 9999, lent 01.01.0001, a 1x0 stream of 0 s.
    void valueEdges_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        const auto row = MaskRow;
        // A film date that is no day matches no comparison.
        row("changed differs", "ДАТА_СОЗДАНИЯ<>[01.01.2004]", "0110");
        row("changed after", "ДАТА_СОЗДАНИЯ>[01.01.2004]", "0110");
        // a is NaN, b is 9999, c counts as 15.03.2004 and d lies beyond 9999, so none is before
        // 2004.
        row("changed before", "ДАТА_СОЗДАНИЯ<[01.01.2004]", "0000");
        row("last day", "ДАТА_СОЗДАНИЯ=[31.12.9999]", "0100");
        // a's +inf and b's date in the year 0 are no days; only c and d take part.
        row("lent differs", "ДАТА_ОТДАННЫХ<>[01.01.2005]", "0011");
        row("first day", "ДАТА_ОТДАННЫХ=[01.01.0001]", "0001");
        // With the value on the left, a film would need a lent day before 01.01.0001; b's is no
        // day.
        row("nothing lent before the first day", "ДАТА_ОТДАННЫХ>[01.01.0001]", "0000");
        // The two-digit year 04 reads as 2004; a three-digit year is an error.
        row("two-digit year", "ДАТА_СОЗДАНИЯ=[15.3.04]", "0010");
        row("three-digit year", "ДАТА_СОЗДАНИЯ=[15.03.204]", "!!!!");
        row("three-digit year of a friend date", "ДАТА_ОТДАННЫХ=[1.1.204]", "!!!!");
        // Typed resolutions in 64 bits.
        row("65536x0 is no 0x0", "РАЗРЕШЕНИЕ=[65536x0]", "0000");
        // a's 0 and d's 65536 (1x0) are below 2^32, and so is b's 640x480; c has no streams.
        row("below 65536x0", "РАЗРЕШЕНИЕ<[65536x0]", "1101");
        row("1x0", "РАЗРЕШЕНИЕ=[1x0]", "0001");
        // 0x65536 packs to 65536, which d's 1x0 equals without exceeding; only b's streams are
        // greater.
        row("height beyond 16 bits", "РАЗРЕШЕНИЕ>[0x65536]", "0100");
        // Stored widths from 32768 up: the word is unsigned, as it is shown.
        row("stored width 40000", "РАЗРЕШЕНИЕ=[40000x300]", "0100");
        row("stored width 40000 above 32768x0", "РАЗРЕШЕНИЕ>[32768x0]", "0100");
        // b matches no stream below 640x480, since its 640x480 is equal and its 40000x300 is read
        // as larger.
        row("stored width 40000 not below 640x480", "РАЗРЕШЕНИЕ<[640x480]", "1001");
        // A time 0.09 ms before midnight shows the next day, and is that day.
        row("rounded up to the day shown", "ДАТА_СОЗДАНИЯ=[15.03.2004]", "0010");
        row("not the day before", "ДАТА_СОЗДАНИЯ<[15.03.2004]", "0000");
        row("after the day before", "ДАТА_СОЗДАНИЯ>[14.03.2004]", "0110");
        // Time parts are 32-bit integers.
        row("seconds beyond 32 bits", "ВРЕМЯ_ФИЛЬМА=[4294967396]", "!!!!");
        row("minutes beyond 32 bits", "ВРЕМЯ_ФИЛЬМА>[2147483648:0]", "!!!!");
        // 2147483647 hours is the largest 32-bit value and converts; every film with a stream
        // matches.
        row("largest hours", "ВРЕМЯ_ФИЛЬМА<[2147483647:0:0]", "1101");
        // The year is signed.
        row("year -1", "ГОД_ВЫПУСКА=[-1]", "1000");
        // The stored -1 does not read as 65535.
        row("no year 65535", "ГОД_ВЫПУСКА=[65535]", "0000");
        // Every Cyrillic letter of the code page has its capital.
        row("genre with ґ", "ЖАНР=[ґанок]", "1000");
        row("genre with ї", "ЖАНР=[їЖАК]", "1000");
        row("genre with ђ", "ЖАНР=[ђаво]", "0010");
        // Films without ђ: a's genre, b's "драма" and d's empty genre.
        row("genre without ђ", "ЖАНР<>[ђ]", "1101");
        row("text with ђ", "ТЕКСТ_БЕЗ_РЕГИСТРА=[ЂАВО]", "0010");
        // a's "Ўсё" and d's "ўсё" are equal once case is ignored, so both count as duplicates.
        row("duplicate titles with ў", "ДУБЛИРОВАНИЕ_НАЗВАНИЯ=[русское название]", "1001");
    }
    void valueEdges() {
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        TFilmList films;
        // Every film is lent to friend 1, so ДАТА_ОТДАННЫХ reads each film's LentDate.
        for (int i = 0; i < 4; ++i) {
            films.push_back(NewFilm());
            films.back()->LentTo = 1;
        }
        TFilmType& a = *films[0];
        a.Modified = std::nan("");
        a.LentDate = std::numeric_limits<double>::infinity();
        a.Year = -1;
        a.Details.Put(dlGenre, QString::fromUtf8("Ґанок, Їжак"));
        SetLines(a.TranslatedTitles, {"Ўсё"});
        AddVideo(AddFile(*a.Disks[0], QStringLiteral("a.avi"), 1), 0, 0, 100, {});
        TFilmType& b = *films[1];
        b.Modified = At(9999, 12, 31, 12);
        // One day before 01.01.0001, a date in the year 0.
        b.LentDate = At(1, 1, 1) - 1;
        b.Year = 2004;
        b.Details.Put(dlGenre, QString::fromUtf8("драма"));
        SetLines(b.TranslatedTitles, {"Бэ"});
        AddVideo(AddFile(*b.Disks[0], QStringLiteral("b.avi"), 1), 640, 480, 5400, {});
        // The second stream goes on the same file and, prepended, becomes its first video stream.
        AddVideo(*b.Disks[0]->Files[0], 40000, 300, 5400, {});
        TFilmType& c = *films[2];
        // 86400000 ms make a day, so this is 0.09 ms before midnight.
        c.Modified = At(2004, 3, 15) - 0.09 / 86400000.0;
        // The displayed date rounds up to 15.03.2004, the day the finder must agree with.
        QCOMPARE(DateToStr(c.Modified), QStringLiteral("15.03.2004"));
        c.LentDate = At(2004, 2, 10, 18);
        c.Year = 1999;
        c.Details.Put(dlGenre, QString::fromUtf8("Ђаво"));
        SetLines(c.TranslatedTitles, {"Цэ"});
        TFilmType& d = *films[3];
        // 3000000.5 days after 30.12.1899 is roughly 8200 years later, beyond the year 9999.
        d.Modified = 3000000.5;
        d.LentDate = At(1, 1, 1);
        SetLines(d.TranslatedTitles, {"ўсё"});
        AddVideo(AddFile(*d.Disks[0], QStringLiteral("d.avi"), 1), 1, 0, 0, {});

        // Only the film list is given; no quality, translation or friend callbacks are set.
        auto base = std::make_shared<TFinderBase>();
        base->Films = [&films] { return &films; };
        TFinder finder(StandardFindHandlers(base));
        QCOMPARE(MatchAll(finder, films, mask), expected);
        TFinderPass pass(finder);
        QCOMPARE(MatchAll(finder, films, mask), expected);
    }

    void duplicateTitles() {
        TFixture fx;
        TFinder finder(StandardFindHandlers(fx.base));
        const QString russian = QString::fromUtf8("ДУБЛИРОВАНИЕ_НАЗВАНИЯ=[русское название]");
        const QString english = QString::fromUtf8("ДУБЛИРОВАНИЕ_НАЗВАНИЯ=[английское название]");
        // A film not in the base's list (about to be added) is compared with all.
        auto outsider = NewFilm();
        outsider->TranslatedTitles.Add(QString::fromUtf8("ёлки"));
        // Each round runs first without and then under a TFinderPass; the optional ends the pass
        // at the end of the round.
        for (int pass = 0; pass < 2; ++pass) {
            std::optional<TFinderPass> guard;
            if (pass == 1)
                guard.emplace(finder);
            // "ёлки" equals film 3's "Ёлки" once case is ignored.
            QVERIFY(finder.Match(*outsider, russian));
            // Films without an original title share the empty one.
            QCOMPARE(fx.Results(finder, english), QString("1010"));
            QVERIFY(finder.Match(*outsider, english));
        }
        // Each pass indexes the titles anew.
        fx.films[2]->TranslatedTitles.Put(0, QStringLiteral("Other"));
        TFinderPass pass(finder);
        QCOMPARE(fx.Results(finder, russian), QString("0000"));
        // With no film list there is nothing to compare, and every film fails the duplicate
        // clause.
        fx.base->Films = [] { return nullptr; }; // a base without films
        TFinder other(StandardFindHandlers(fx.base));
        QCOMPARE(fx.Results(other, english), QString("0000"));
    }

    void failedMaskDoesNotAffectTheNext() {
        TFixture fx;
        TFinder finder(StandardFindHandlers(fx.base));
        // The unclosed group is a syntax error and matches no film, and the calculator keeps its
        // error code.
        QCOMPARE(fx.Results(finder, QString::fromUtf8("ОТМЕТКА=[отмечен] and (")), QString("0000"));
        QVERIFY(finder.Calculator().ErrorCode() != 0);
        // The next mask starts from a cleared error code and answers normally.
        QCOMPARE(fx.Results(finder, QString::fromUtf8("ОТМЕТКА=[отмечен]")), QString("1010"));
        QCOMPARE(int(finder.Calculator().ErrorCode()), 0);
    }

    void maskEditedInPlaceIsParsedAgain() {
        TFixture fx;
        TFinder finder(StandardFindHandlers(fx.base));
        QString mask = QString::fromUtf8("НОВЫЙ=[новый]");
        QCOMPARE(fx.Results(finder, mask), QString("1001"));
        // Index 5 is the = after the five letters of НОВЫЙ; with < in its place the mask becomes
        // the negation, so any cached parse must notice the change in content.
        mask[5] = QLatin1Char('<'); // same buffer and length, another operator
        QCOMPARE(fx.Results(finder, mask), QString("0110"));
    }

    void baseListsAreReadOnEveryCall() {
        TFixture fx;
        TFinder finder(StandardFindHandlers(fx.base));
        const QString quality = QString::fromUtf8("КАЧЕСТВО_ФИЛЬМА=[Хорошее]");
        const QString lent = QString::fromUtf8("ОТДАНО=[Коля]");
        QCOMPARE(fx.Results(finder, quality), QString("1000"));
        QCOMPARE(fx.Results(finder, lent), QString("0111"));
        // Renaming quality 0 lets films 1 and 3, whose quality index is 0, match Хорошее; renaming
        // the first friend gives Коля id 1, the friend film 0 is lent to.
        fx.qualities[0] = QString::fromUtf8("Хорошее");
        fx.friends[0].Name = QString::fromUtf8("Коля");
        QCOMPARE(fx.Results(finder, quality), QString("1101"));
        QCOMPARE(fx.Results(finder, lent), QString("1000"));
        // Film 1's MediaType 3 now names CD700.
        fx.base->MediaTypeNames = QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                              QStringLiteral("C"), QStringLiteral("CD700")};
        QCOMPARE(fx.Results(finder, QString::fromUtf8("ТИП_НОСИТЕЛЯ=[CD700]")), QString("0100"));
    }

    void handlersGetTheClause() {
        TFixture fx;
        TFinder finder(StandardFindHandlers(fx.base));
        QStringList calls;
        // The handler gets the operator, the value and the film. Its return value is the clause's
        // result: true only for FilmId 2.
        finder.SetHandler(fsAudioCodec,
                          [&](const QString& op, const QString& value, const TFilmType& film) {
                              calls << QStringLiteral("%1 %2 %3").arg(op, value).arg(film.FilmId);
                              return film.FilmId == 2;
                          });
        QCOMPARE(fx.Results(finder, QString::fromUtf8("ID_АУДИО_КОДЕКА=>[1f]")), QString("0010"));
        // The handler is called once per film, in order, and gets the value as eight upper-case
        // hex digits: "1f" arrives as 0000001F.
        QCOMPARE(calls,
                 QStringList({"=> 0000001F 0", "=> 0000001F 1", "=> 0000001F 2", "=> 0000001F 3"}));
        // A slot without a handler makes its keyword unknown.
        finder.SetHandler(fsAudioCodec, nullptr);
        QCOMPARE(fx.Results(finder, QString::fromUtf8("ID_АУДИО_КОДЕКА=[1f]")), QString("1111"));
        // The standard handlers answer when called directly, as the base does.
        const TFindHandlers handlers = StandardFindHandlers(fx.base);
        // Handlers are indexed by slot and answer without parsing a mask.
        QVERIFY(handlers[fsYear](QStringLiteral("="), QStringLiteral("1999"), *fx.films[0]));
        QVERIFY(!handlers[fsYear](QStringLiteral("<>"), QStringLiteral("1999"), *fx.films[0]));
        QVERIFY_THROWS_EXCEPTION(
            EConvertError,
            handlers[fsCreationDate](QStringLiteral("="), QStringLiteral("x"), *fx.films[0]));
    }

    // A mask of one clause is answered without the calculator's pass: as the
    // clause resolved afresh for every film, a conversion error included,
    // and the calculator is left as a run of the mask leaves it.
    void oneClauseMasks_data() {
        QTest::addColumn<QString>("mask");
        for (const char* mask : {"ОТМЕТКА=[отмечен]",
                                 "ОТМЕТКА<>[отмечен]",
                                 "ОТМЕТКА=[]",
                                 "ОТМЕТКА>[]",
                                 "НОВЫЙ=[новый]",
                                 "ПРОСМОТРЕННЫЙ=>[просмотрен]",
                                 "СУБТИТРЫ<[присутствуют]",
                                 "УДАЛЕННЫЕ=[удален]",
                                 "ДАТА_СОЗДАНИЯ>[01.01.2005]",
                                 "ДАТА_СОЗДАНИЯ<[01.01.2005]",
                                 "ДАТА_СОЗДАНИЯ<>[01.01.2005]",
                                 "ДАТА_СОЗДАНИЯ=[31.12.9999]",
                                 "ДАТА_СОЗДАНИЯ<=[01.01.0001]",
                                 "ДАТА_СОЗДАНИЯ=>[15.03.2004]",
                                 "ДАТА_СОЗДАНИЯ=[15.03.2004]",
                                 "ДАТА_СОЗДАНИЯ=<[15.03.2004]",
                                 "ДАТА_СОЗДАНИЯ=[32.01.2005]",
                                 "НОМЕР_ДИСКА=[x]",
                                 "ЖАНР=[драма]",
                                 "НЕТ_ТАКОГО=[x]"})
            QTest::newRow(mask) << QString::fromUtf8(mask);
    }
    void oneClauseMasks() {
        QFETCH(QString, mask);
        // Modified values sit around rounding to the displayed day, around the first and last day,
        // and at NaN and the infinities.
        const double modified[] = {
            At(2004, 3, 15) - 0.09 / 86400000.0, // shows 15.03.2004
            At(2004, 3, 15) - 0.6 / 86400000.0,  // shows 14.03.2004
            At(2005, 1, 1, 12),
            At(2005, 1, 2),
            std::nan(""),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            At(1, 1, 1),
            At(1, 1, 1) - 1.5,
            At(9999, 12, 31, 23.9),
            At(9999, 12, 31) + 1 - 0.1 / 86400000.0, // rounds to the year 10000
            -0.5,
        };
        TFilmList films;
        for (size_t i = 0; i < std::size(modified); ++i) {
            films.push_back(NewFilm());
            TFilmType& f = *films.back();
            f.Modified = modified[i];
            // The bits of the index vary the flags, so each flag takes both states across the
            // films; IsNew and Subtitles use 1 for set, not 255.
            f.Marked = (i & 1) ? 255 : 0;
            f.IsNew = (i & 2) ? 1 : 0;
            f.Viewed = (i & 4) ? 255 : 0;
            f.Subtitles = (i % 3) ? 1 : 0;
            // Films whose index is divisible by 5 (0, 5 and 10) are recycled.
            f.Status = (i % 5) ? FilmStatusNormal : FilmStatusRecycled;
            f.Details.Put(dlGenre, QString::fromUtf8(i % 2 ? "Драма" : "Боевик"));
        }
        auto base = std::make_shared<TFinderBase>();
        base->Films = [&films] { return &films; };
        TFinder finder(StandardFindHandlers(base));
        TFinder reference(StandardFindHandlers(base));
        // The reference finder always runs through the calculator, while the tested finder takes
        // its quick path, first plainly and then under a pass.
        for (int pass = 0; pass < 2; ++pass) {
            std::optional<TFinderPass> guard;
            if (pass == 1)
                guard.emplace(finder);
            QString quick, afresh;
            for (const auto& film : films) {
                // A calculation that failed halfway before each film.
                finder.Calculator().Text = QStringLiteral("x and (");
                QCOMPARE(finder.Calculator().Calculate(), 0);
                QVERIFY(finder.Calculator().Stack().Count() > 0);
                try {
                    const bool hit = finder.Match(*film, mask);
                    quick += hit ? QLatin1Char('1') : QLatin1Char('0');
                    // The calculator's value is what a run of the mask gives: -1 for a hit, 0
                    // otherwise.
                    QCOMPARE(finder.Calculator().Value(), hit ? -1 : 0);
                } catch (const EConvertError&) {
                    quick += QLatin1Char('!');
                }
                // After Match the calculator is reset: no error, no error position, an empty stack
                // and this film current.
                QCOMPARE(int(finder.Calculator().ErrorCode()), 0);
                QCOMPARE(finder.Calculator().ErrorPos(), 0);
                QCOMPARE(finder.Calculator().Stack().Count(), 0);
                QCOMPARE(finder.Film(), film.get());

                // The placeholder mask only makes the film current for the reference run.
                reference.Match(*film, QStringLiteral("x")); // makes the film current
                reference.Calculator().Text = mask;
                try {
                    afresh += reference.Calculator().Calculate() != 0 ? QLatin1Char('1')
                                                                      : QLatin1Char('0');
                } catch (const EConvertError&) {
                    afresh += QLatin1Char('!');
                }
            }
            QCOMPARE(quick, afresh);
        }
    }

    // The day a film date shows, as its text reads.
    void filmDays_data() {
        QTest::addColumn<double>("value");
        const double ms = 1 / 86400000.0;
        // The values sit around the half millisecond that decides rounding, around 01.01.0001 and
        // 31.12.9999, and among negative days.
        const double values[] = {0,
                                 -0.5,
                                 -1 - 0.6 * ms,
                                 -2 + 0.4 * ms,
                                 -2 + 0.5 * ms,
                                 1 - 0.5 * ms,
                                 1 - 0.49 * ms,
                                 At(2004, 3, 15) - 0.09 * ms,
                                 At(1, 1, 1),
                                 At(1, 1, 1) - 0.5,
                                 At(1, 1, 1) - 1,
                                 At(1, 1, 1) - 1 - ms,
                                 At(1, 1, 1) - 2,
                                 At(9999, 12, 31, 23.99),
                                 At(9999, 12, 31) + 1 - 0.4 * ms,
                                 At(9999, 12, 31) + 1,
                                 At(9999, 12, 31) + 2};
        for (double value : values)
            QTest::newRow(qPrintable(QString::number(value, 'g', 17))) << value;
    }
    void filmDays() {
        QFETCH(double, value);
        // DayOf must agree with the date Qt shows for the same value, and a date is a day only
        // within the years 1 to 9999.
        const QDate shown = DateTimeToQDateTime(value).date();
        const bool isDay = shown.year() >= 1 && shown.year() <= 9999;
        double day = -1;
        QCOMPARE(DayOf(value, day), isDay);
        if (isDay)
            QCOMPARE(day, double(QDate(1899, 12, 30).daysTo(shown)));
        // Non-finite and huge values are never days.
        for (double none : {std::nan(""), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e300, -1e300})
            QVERIFY(!DayOf(none, day));
    }

    void finderWithoutHandlers() {
        TFixture fx;
        // A finder without handlers knows no keyword, so every clause holds and its negation never
        // does.
        TFinder finder;
        QCOMPARE(fx.Results(finder, QString::fromUtf8("ЖАНР=[нет такого]")), QString("1111"));
        QCOMPARE(fx.Results(finder, QString::fromUtf8("!ЖАНР=[нет такого]")), QString("0000"));
    }
};

// The finder needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFinder)
#include "tst_finder.moc"
