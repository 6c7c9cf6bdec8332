/*
 * Filters films with a mask: a calculator expression whose operands are clauses of the form
 * KEYWORD, a run of "<", "=" and ">", then "[value]". MatchText gets the parsed mask from
 * QueryFor, which reuses the cached TQuery or calls ParseQuery. ParseQuery has m_calculator parse
 * the text, turns each operand into a TClause with MakeClause, converts its value once in
 * PrepareStandard and picks a fast evaluator in ChooseDirect. The calculator's Run then asks for
 * each operand by index, and the clause answers -1 or 0. While a pass is open (m_passDepth above
 * zero), duplicate-title clauses read per-pass title indexes, which AddToPass extends and EndPass
 * clears.
 */
#include "base/Finder.h"

#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/MyUtils.h"
#include "base/Win1251.h"

#include <QHash>
#include <QSet>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <unordered_set>

namespace {

// Entry i is the keyword of slot i. FinderKeyword and FinderKeywordSlot index this table directly,
// so its order must follow the fs slot constants that the switches below use.
const char* const KeywordTexts[FinderKeywordCount] = {
    "ДАТА_СОЗДАНИЯ",
    "ВРЕМЯ_ФИЛЬМА",
    "ЖАНР",
    "ТЕКСТ_С_РЕГИСТРОМ",
    "ТЕКСТ_БЕЗ_РЕГИСТРА",
    "НОВЫЙ",
    "НОМЕР_ДИСКА",
    "ОТМЕТКА",
    "ПРОСМОТРЕННЫЙ",
    "РАЗМЕР_ФАЙЛА",
    "РАЗРЕШЕНИЕ",
    "ДУБЛИРОВАНИЕ_НАЗВАНИЯ",
    "КОЛИЧЕСТВО_ДИСКОВ",
    "ТОЧНОЕ_ИМЯ_ФАЙЛА",
    "ID_АУДИО_КОДЕКА",
    "КОЛИЧЕСТВО_АУДИО_ПОТОКОВ",
    "КОЛИЧЕСТВО_АУДИО_КАНАЛОВ",
    "ID_ВИДЕО_КОДЕКА",
    "КОЛИЧЕСТВО_ВИДЕО_ПОТОКОВ",
    "ГОД_ВЫПУСКА",
    "РЕЙТИНГ_ФИЛЬМА",
    "КАЧЕСТВО_ФИЛЬМА",
    "ПЕРЕВОД",
    "СУБТИТРЫ",
    "УДАЛЕННЫЕ",
    "ОТДАНО",
    "ДАТА_ОТДАННЫХ",
    "ЗАКАЗАНО",
    "ДАТА_ЗАКАЗАННЫХ",
    "ЗАПИСАТЬ",
    "ДАТА_ЗАПИСЫВАЕМЫХ",
    "ТИП_НОСИТЕЛЯ",
};

const std::array<QString, FinderKeywordCount>& Keywords() {
    // Converted from UTF-8 once, on first use. MakeClause upper-cases the mask's keyword before
    // the lookup, so these texts must stay upper-case to be found.
    static const std::array<QString, FinderKeywordCount> keywords = [] {
        std::array<QString, FinderKeywordCount> k;
        for (int i = 0; i < FinderKeywordCount; ++i)
            k[size_t(i)] = QString::fromUtf8(KeywordTexts[i]);
        return k;
    }();
    return keywords;
}

// The upper-casing table of the core, as an array for the inner loops.
struct TUpTable {
    // Map[b] is the upper-case Windows-1251 byte for b, so the inner loops upper-case with one
    // array lookup per byte.
    unsigned char Map[256];
    TUpTable() {
        for (int i = 0; i < 256; ++i)
            Map[i] = Win1251::UpCaseByte(static_cast<unsigned char>(i));
    }
};
const TUpTable& Up() {
    static const TUpTable table;
    return table;
}

inline bool IsCompareChar(QChar ch) {
    return ch == QLatin1Char('<') || ch == QLatin1Char('=') || ch == QLatin1Char('>');
}

// "$" + text read as hexadecimal as far as it goes (nothing valid reads as
// 0), written as 8 upper-case digits: '1f' becomes '0000001F'. A number
// beyond 32 bits is no codec id and does not convert.
std::optional<QString> NormaliseHex(const QString& text) {
    // Kept in 64 bits so the check after each digit catches a value past 32 bits before it could
    // wrap. For example, nine digits "100000000" returns nullopt.
    uint64_t value = 0;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        uint32_t digit;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            break;
        value = value * 16 + digit;
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    // Field width 8 in base 16, padded with '0' and then upper-cased, so '1f' gives '0000001F'.
    // This is the same form CompareHex8 writes.
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

inline bool ContainsBytes(QByteArrayView haystack, QByteArrayView needle) {
    // An empty needle matches nothing here, so an empty value never hits.
    return !needle.isEmpty() && haystack.contains(needle);
}

// Whether the upper-cased haystack contains upNeedle (already upper-cased).
bool ContainsNoCase(QByteArrayView haystack, QByteArrayView upNeedle) {
    // The needle is compared as given; only the haystack bytes go through the table, so callers
    // must upper-case the needle first.
    const qsizetype n = upNeedle.size();
    const qsizetype h = haystack.size();
    if (n == 0 || n > h)
        return false;
    const unsigned char* map = Up().Map;
    const auto* hay = reinterpret_cast<const unsigned char*>(haystack.constData());
    const auto* needle = reinterpret_cast<const unsigned char*>(upNeedle.constData());
    // Tries every start position from 0 to h - n. Checking the first byte alone rejects most
    // starts before the inner loop runs.
    for (qsizetype i = 0; i + n <= h; ++i) {
        if (map[hay[i]] != needle[0])
            continue;
        qsizetype j = 1;
        while (j < n && map[hay[i + j]] == needle[j])
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

bool SameUpper(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    const unsigned char* map = Up().Map;
    // Both sides are mapped, so two titles differing only in letter case compare equal.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (map[static_cast<unsigned char>(a[i])] != map[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

inline bool CompareDecimal(TCompareOp op, int64_t number, const QByteArray& value) {
    // 24 bytes hold any int64 in decimal (at most 20 characters with the sign), so to_chars cannot
    // run out of room.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    // The number is compared as text with CompareStr, byte for byte against the value the mask
    // gave.
    return CompareStr(op, buffer, end - buffer, value.constData(), value.size());
}

inline bool CompareHex8(TCompareOp op, uint32_t number, const QByteArray& value) {
    static const char digits[] = "0123456789ABCDEF";
    char buffer[8];
    // Fills the buffer from its last digit backwards, always 8 digits. For example, 0x55 becomes
    // "00000055", which lines up with a value normalised by NormaliseHex.
    for (int i = 7; i >= 0; --i, number >>= 4)
        buffer[i] = digits[number & 15];
    return CompareStr(op, buffer, 8, value.constData(), value.size());
}

inline bool CompareText(TCompareOp op, const QByteArray& a, const QByteArray& b) {
    return CompareStr(op, a.constData(), a.size(), b.constData(), b.size());
}

} // namespace

// One clause of a mask, parsed and with its value converted once.
struct TFinder::TClause {
    // Holds is an unknown keyword or a slot with no handler, and is true for every film. Standard
    // is prepared once here. Custom calls the user's handler with the raw text for each film.
    enum Kind : uint8_t { Holds, Standard, Custom };
    Kind kind = Holds;
    int Slot = -1; // keyword slot; for a standard handler the slot it serves
    QString OpText;
    QString Value;
    TCompareOp Op = TCompareOp::None;
    const TFinderBase* Base = nullptr;
    // A value that did not convert raises where the keyword reads it.
    std::exception_ptr ConvertError;
    // Converted value for dates, durations and resolution.
    double Number = 0;
    // Converted value for disk number, disk count and file size.
    int64_t Integer = 0;
    QByteArray Bytes;     // the value in Windows-1251 (upper-cased where case does not count)
    bool IfSet = false;   // flag keywords: the result for a set flag
    bool IfClear = false; // and for a clear one
    bool FixedId = false; // ОТДАНО with "в коллекции"
    int Title = 0; // ДУБЛИРОВАНИЕ_НАЗВАНИЯ: 1 original, 2 translated, 0 none
    // The clause on a film, called straight from the filter pass; null where
    // it needs the finder (a handler of its own, the pass's title index).
    bool (*Direct)(const TClause&, const TFilmType&) = nullptr;

    // Readers call this just before they use Number or Integer. A bad value therefore raises only
    // when a film actually needs it: a film with no disks never raises for НОМЕР_ДИСКА.
    void RaiseConvertError() const {
        if (ConvertError)
            std::rethrow_exception(ConvertError);
    }
};

// The upper-cased first titles of a base's films, counted, for one pass.
struct TFinder::TTitleIndex {
    // Together with Title, this is the key a pass looks an index up by.
    const TFinderBase* Base = nullptr;
    int Title = 0;
    // Maps an upper-cased first title to the number of films carrying it.
    QHash<QByteArray, int> Counts;
    // Films already counted, so that adding the same film twice does not count it twice.
    QSet<const TFilmType*> Members;

    void Add(const TFilmType& film);
};

// Clauses[i] belongs to Program.Operands[i], so the operand index that Run hands out selects its
// clause.
struct TFinder::TQuery {
    QString Text;
    TCalcProgram Program;
    std::vector<TClause> Clauses;
};

namespace {

// A flag keyword compares a fixed word (set) or the empty text (clear).
void PrepareFlag(TFinder::TClause& clause, const char* word) {
    // Both outcomes are worked out once per mask, so evaluating the clause on a film just picks
    // IfSet or IfClear.
    const QByteArray set = Win1251::Encode(QString::fromUtf8(word));
    clause.IfSet = CompareText(clause.Op, set, clause.Bytes);
    clause.IfClear = CompareText(clause.Op, QByteArray(), clause.Bytes);
}

template <class Read> void ConvertValue(TFinder::TClause& clause, Read&& convert) {
    // Only EConvertError is stored, to be raised later through RaiseConvertError; any other
    // exception leaves the parse.
    try {
        convert();
    } catch (const EConvertError&) {
        clause.ConvertError = std::current_exception();
    }
}

// Converts the value of a clause for the standard handler of slot.
void PrepareStandard(TFinder::TClause& c, int slot, const TFinderBase* base) {
    c.Slot = slot;
    c.Base = base;
    // The operator text becomes a TCompareOp here, once for the whole mask.
    c.Op = CompareOpFromText(c.OpText);
    switch (slot) {
    case fsCreationDate:
    case fsLentDate:
    case fsRequestedDate:
    case fsToRecordDate:
        ConvertValue(c, [&] { c.Number = StrToDate(c.Value); });
        break;
    case fsDuration:
        ConvertValue(c, [&] { c.Number = double(TimeStrToSeconds(c.Value)); });
        break;
    case fsDiskNumber:
    case fsDiskCount:
        ConvertValue(c, [&] { c.Integer = StrToInt(c.Value); });
        break;
    case fsFileSize:
        ConvertValue(c, [&] { c.Integer = StrToInt64(c.Value); });
        break;
    case fsResolution:
        ConvertValue(c, [&] { c.Number = StrToResolution(c.Value); });
        break;
    case fsGenre:
    case fsTextNoCase:
        // Upper-cased because these clauses search with ContainsNoCase, which maps only the
        // haystack.
        c.Bytes = Win1251::UpCase(Win1251::Encode(c.Value));
        break;
    case fsNew:
        c.Bytes = Win1251::Encode(c.Value);
        PrepareFlag(c, "новый");
        break;
    case fsMarked:
        c.Bytes = Win1251::Encode(c.Value);
        PrepareFlag(c, "отмечен");
        break;
    case fsViewed:
        c.Bytes = Win1251::Encode(c.Value);
        PrepareFlag(c, "просмотрен");
        break;
    case fsSubtitles:
        c.Bytes = Win1251::Encode(c.Value);
        PrepareFlag(c, "присутствуют");
        break;
    case fsDeleted:
        c.Bytes = Win1251::Encode(c.Value);
        PrepareFlag(c, "удален");
        break;
    case fsDuplicateTitle: {
        const QString title = Win1251::UpCase(c.Value);
        // Any other text leaves Title at 0, and DuplicateCandidates then makes the clause false
        // for every film.
        if (title == QString::fromUtf8("АНГЛИЙСКОЕ НАЗВАНИЕ"))
            c.Title = 1;
        else if (title == QString::fromUtf8("РУССКОЕ НАЗВАНИЕ"))
            c.Title = 2;
        break;
    }
    case fsLent:
        // An exact, case-sensitive match; FriendIdOf then yields 0 instead of looking the text up.
        c.FixedId = c.Value == QString::fromUtf8("в коллекции");
        break;
    default:
        // Kept as written, so the comparisons of the remaining keywords count case.
        c.Bytes = Win1251::Encode(c.Value);
        break;
    }
}

template <class Visit> bool AnyFile(const TFilmType& film, Visit&& visit) {
    // Stops at the first file that satisfies visit. A film with no disks or no files gives false.
    for (const auto& disk : film.Disks)
        for (const auto& file : disk->Files)
            if (visit(*file))
                return true;
    return false;
}

template <class Visit> bool AnyVideoStream(const TFilmType& film, Visit&& visit) {
    return AnyFile(film, [&](const TVideoFile& file) {
        // The video streams of a file form a list linked through Next, starting at FirstVideo.
        for (const TVideoStream* s = file.FirstVideo.get(); s; s = s->Next.get())
            if (visit(*s))
                return true;
        return false;
    });
}

template <class Stream> int64_t ChainLength(const Stream* first) {
    int64_t count = 0;
    // A null first stream counts 0.
    for (; first; first = first->Next.get())
        ++count;
    return count;
}

int32_t FriendIdOf(const TFinder::TClause& c) {
    // Gives 0 when the clause is fixed to "в коллекции", has no base, or the base has no FriendId
    // lookup.
    if (c.FixedId || !c.Base || !c.Base->FriendId)
        return 0;
    return c.Base->FriendId(c.Value);
}

bool CompareListName(const TFinder::TClause& c, const std::function<QStringList()>& names,
                     int index) {
    // An empty names function or an index past the end of the list does not match. The names are
    // fetched again on every call.
    if (!names)
        return false;
    const QStringList list = names();
    if (index >= list.size())
        return false;
    return CompareText(c.Op, Win1251::Encode(list[index]), c.Bytes);
}

// A film date compares by its day, as its date text read back gives it; a
// stored date that is no day (NaN, infinite, outside the years 1 to 9999)
// has no text and satisfies no comparison.
bool CompareFilmDate(const TFinder::TClause& c, TDateTime date, bool valueFirst) {
    c.RaiseConvertError();
    double day;
    if (!DayOf(date, day))
        return false;
    // valueFirst swaps the operands: creation date compares day op value, while the friend dates
    // compare value op day.
    return valueFirst ? CompareFloat(c.Op, c.Number, day) : CompareFloat(c.Op, day, c.Number);
}

bool CompareFriendDate(const TFinder::TClause& c, int32_t friendId, TDateTime date) {
    // A film with no friend id (0) fails whatever the date.
    return friendId != 0 && CompareFilmDate(c, date, true);
}

// The first line of the titles a duplicate-title clause looks at.
QByteArrayView FirstTitle(int title, const TFilmType& film) {
    // Title 1 reads the original titles; any other value reads the translated ones.
    return (title == 1 ? film.OriginalTitles : film.TranslatedTitles).View(0);
}

const TFilmList* DuplicateCandidates(const TFinder::TClause& c) {
    // Null ends the clause as false: no title line was chosen, or the base cannot list films.
    if (c.Title == 0 || !c.Base || !c.Base->Films)
        return nullptr;
    return c.Base->Films();
}

bool FindDuplicateTitle(const TFinder::TClause& c, const TFilmType& film) {
    const TFilmList* films = DuplicateCandidates(c);
    if (!films)
        return false;
    const QByteArrayView mine = FirstTitle(c.Title, film);
    // Scans the whole list for each film, so a pass over n films costs n squared. That is why a
    // pass uses IsDuplicateInPass instead.
    for (const auto& other : *films)
        if (other.get() != &film && SameUpper(FirstTitle(c.Title, *other), mine))
            return true;
    return false;
}

bool FindText(const TFinder::TClause& c, const TFilmType& film, bool noCase) {
    auto hit = [&](QByteArrayView line) {
        return noCase ? ContainsNoCase(line, c.Bytes) : ContainsBytes(line, c.Bytes);
    };
    // Every line of both title lists is searched, then the detail lines from dlGenre through
    // dlDirector inclusive.
    for (const TStrList* list : {&film.OriginalTitles, &film.TranslatedTitles})
        for (int i = 0; i < list->Count(); ++i)
            if (hit(list->View(i)))
                return true;
    for (int line = dlGenre; line <= dlDirector; ++line)
        if (hit(film.Details.View(line)))
            return true;
    return false;
}

// The standard handler of each keyword on one film.
bool EvaluateStandard(const TFinder::TClause& c, const TFilmType& f) {
    const TCompareOp op = c.Op;
    switch (c.Slot) {
    case fsCreationDate:
        return CompareFilmDate(c, f.Modified, false);
    case fsDuration:
        c.RaiseConvertError();
        return AnyVideoStream(
            f, [&](const TVideoStream& s) { return CompareFloat(op, s.Duration, c.Number); });
    case fsGenre: {
        const bool contains = ContainsNoCase(f.Details.View(dlGenre), c.Bytes);
        // Only "=" means "genre contains the value"; every other operator means it does not.
        return op == TCompareOp::Equal ? contains : !contains;
    }
    case fsTextCase:
        return FindText(c, f, false);
    case fsTextNoCase:
        return FindText(c, f, true);
    case fsNew:
        return f.IsNew != 0 ? c.IfSet : c.IfClear;
    case fsDiskNumber:
        for (const auto& disk : f.Disks) {
            // Raised inside the loop, so a film with no disks returns false without raising.
            c.RaiseConvertError();
            if (CompareCardinal(op, uint32_t(disk->Number), uint32_t(c.Integer)))
                return true;
        }
        return false;
    case fsMarked:
        return f.Marked != 0 ? c.IfSet : c.IfClear;
    case fsViewed:
        return f.Viewed != 0 ? c.IfSet : c.IfClear;
    case fsFileSize:
        c.RaiseConvertError();
        return AnyFile(f, [&](const TVideoFile& file) {
            return CompareFloat(op, double(file.Size), double(c.Integer));
        });
    case fsResolution:
        c.RaiseConvertError();
        return AnyVideoStream(f, [&](const TVideoStream& s) {
            // Width and height are 16-bit each: the stored word is unsigned.
            return CompareFloat(op, uint32_t(s.Resolution), c.Number);
        });
    case fsDuplicateTitle:
        return FindDuplicateTitle(c, f);
    case fsDiskCount:
        c.RaiseConvertError();
        // The count is LastDiskIndex() + 1.
        return CompareCardinal(op, uint32_t(f.LastDiskIndex() + 1), uint32_t(c.Integer));
    case fsFileName:
        return AnyFile(f, [&](const TVideoFile& file) {
            return CompareText(op, Win1251::Encode(file.Name), c.Bytes);
        });
    case fsAudioCodec:
        // A codec value that was not hex was already given a ConvertError in MakeClause, and it is
        // raised here.
        c.RaiseConvertError();
        return AnyFile(f, [&](const TVideoFile& file) {
            // Only the file's first audio stream is read, and a file with no audio stream does not
            // match.
            return file.FirstAudio &&
                   CompareHex8(op, uint32_t(file.FirstAudio->FormatTag), c.Bytes);
        });
    case fsAudioStreamCount:
        return AnyFile(f, [&](const TVideoFile& file) {
            return file.FirstAudio &&
                   CompareDecimal(op, ChainLength(file.FirstAudio.get()), c.Bytes);
        });
    case fsAudioChannels:
        return AnyFile(f, [&](const TVideoFile& file) {
            return file.FirstAudio && CompareDecimal(op, file.FirstAudio->Channels, c.Bytes);
        });
    case fsVideoCodec:
        c.RaiseConvertError();
        return AnyFile(f, [&](const TVideoFile& file) {
            return file.FirstVideo &&
                   CompareHex8(op, uint32_t(StrToFourCC(file.FirstVideo->Codec)), c.Bytes);
        });
    case fsVideoStreamCount:
        return AnyFile(f, [&](const TVideoFile& file) {
            return file.FirstVideo &&
                   CompareDecimal(op, ChainLength(file.FirstVideo.get()), c.Bytes);
        });
    case fsYear:
        return CompareDecimal(op, f.Year, c.Bytes);
    case fsRating:
        return CompareDecimal(op, f.Rating, c.Bytes);
    case fsQuality:
        return c.Base && CompareListName(c, c.Base->QualityNames, f.Quality);
    case fsTranslation:
        return c.Base && CompareListName(c, c.Base->TranslationNames, f.Translation);
    case fsSubtitles:
        return f.Subtitles != 0 ? c.IfSet : c.IfClear;
    case fsDeleted:
        return f.Status == FilmStatusRecycled ? c.IfSet : c.IfClear;
    case fsLent:
        // The friend id looked up from the value text is compared with the film's LentTo. With "в
        // коллекции" the compared id is 0.
        return CompareCardinal(op, uint32_t(FriendIdOf(c)), uint32_t(f.LentTo));
    case fsLentDate:
        return CompareFriendDate(c, f.LentTo, f.LentDate);
    case fsRequested:
        return CompareCardinal(op, uint32_t(FriendIdOf(c)), uint32_t(f.RequestedBy));
    case fsRequestedDate:
        return CompareFriendDate(c, f.RequestedBy, f.RequestDate);
    case fsToRecord:
        return CompareCardinal(op, uint32_t(FriendIdOf(c)), uint32_t(f.RecordFor));
    case fsToRecordDate:
        return CompareFriendDate(c, f.RecordFor, f.RecordDate);
    case fsMediaType: {
        // The value must match a name exactly; its position in MediaTypeNames is what gets
        // compared with the film's MediaType, and an unknown name matches nothing.
        const qsizetype position = c.Base ? c.Base->MediaTypeNames.indexOf(c.Value) : -1;
        return position >= 0 && CompareCardinal(op, uint32_t(position), uint32_t(f.MediaType));
    }
    }
    return false;
}

// The handler StandardFindHandlers installs; the finder recognises it and
// converts the clause's value once per mask instead of once per film.
struct TStandardHandler {
    int Slot;
    std::shared_ptr<const TFinderBase> Base;
    bool operator()(const QString& op, const QString& value, const TFilmType& film) const {
        TFinder::TClause clause;
        clause.OpText = op;
        clause.Value = value;
        PrepareStandard(clause, Slot, Base.get());
        return EvaluateStandard(clause, film);
    }
};

bool Evaluate(const TFinder::TClause& c, const TFilmType& film, const TFindHandlers& handlers) {
    switch (c.kind) {
    case TFinder::TClause::Holds:
        return true;
    case TFinder::TClause::Standard:
        return EvaluateStandard(c, film);
    case TFinder::TClause::Custom:
        // Custom handlers get the operator and value text unconverted, once per film.
        return handlers[size_t(c.Slot)](c.OpText, c.Value, film);
    }
    return true;
}

bool HoldsAlways(const TFinder::TClause&, const TFilmType&) {
    return true;
}

// One instance per flag member, so a pass reads the flag with no switch on the slot.
template <uint8_t TFilmType::*Flag> bool FlagSet(const TFinder::TClause& c, const TFilmType& f) {
    return f.*Flag != 0 ? c.IfSet : c.IfClear;
}

// The flag a flag keyword reads, null for the other keywords.
uint8_t TFilmType::*FlagOf(int slot) {
    switch (slot) {
    case fsNew:
        return &TFilmType::IsNew;
    case fsMarked:
        return &TFilmType::Marked;
    case fsViewed:
        return &TFilmType::Viewed;
    case fsSubtitles:
        return &TFilmType::Subtitles;
    default:
        return nullptr;
    }
}

// Does the same as CompareFilmDate with valueFirst false, minus the error check. For that reason
// ChooseDirect uses it only when the clause holds no ConvertError.
bool CreationDate(const TFinder::TClause& c, const TFilmType& f) {
    double day;
    return DayOf(f.Modified, day) && CompareFloat(c.Op, day, c.Number);
}

// What a pass calls for a clause: the commonest keywords without the
// dispatch of EvaluateStandard, each answering as it does.
void ChooseDirect(TFinder::TClause& c) {
    if (c.kind == TFinder::TClause::Holds) {
        c.Direct = HoldsAlways;
        return;
    }
    // Custom and duplicate-title clauses keep Direct null and go through EvaluateHere, which
    // reaches the handlers and the pass's title indexes.
    if (c.kind != TFinder::TClause::Standard || c.Slot == fsDuplicateTitle)
        return;
    switch (c.Slot) {
    case fsCreationDate:
        c.Direct = c.ConvertError ? EvaluateStandard : CreationDate;
        return;
    case fsNew:
        c.Direct = FlagSet<&TFilmType::IsNew>;
        return;
    case fsMarked:
        c.Direct = FlagSet<&TFilmType::Marked>;
        return;
    case fsViewed:
        c.Direct = FlagSet<&TFilmType::Viewed>;
        return;
    case fsSubtitles:
        c.Direct = FlagSet<&TFilmType::Subtitles>;
        return;
    default:
        c.Direct = EvaluateStandard;
        return;
    }
}

} // namespace

QString FinderKeyword(int slot) {
    // A slot outside the table gives an empty string.
    return slot >= 0 && slot < FinderKeywordCount ? Keywords()[size_t(slot)] : QString();
}

int FinderKeywordSlot(const QString& keyword) {
    const auto& keywords = Keywords();
    // An exact, case-sensitive comparison, so the caller upper-cases first; -1 means an unknown
    // keyword.
    for (int i = 0; i < FinderKeywordCount; ++i)
        if (keywords[size_t(i)] == keyword)
            return i;
    return -1;
}

QStringList FinderBuilderKeywords() {
    // These five come first in the builder's order, and the slots from fsNew upward follow in
    // table order.
    static const int firstSlots[] = {fsTextCase, fsTextNoCase, fsCreationDate, fsDuration, fsGenre};
    QStringList list;
    for (int slot : firstSlots)
        list << FinderKeyword(slot);
    for (int slot = fsNew; slot < FinderKeywordCount; ++slot)
        list << FinderKeyword(slot);
    return list;
}

QStringList DefaultMediaTypeNames() {
    // The position of a name here is the MediaType number that a ТИП_НОСИТЕЛЯ clause compares
    // with.
    return {QStringLiteral("DVD"),   QStringLiteral("CD900"), QStringLiteral("CD800"),
            QStringLiteral("CD700"), QStringLiteral("CD650"), QStringLiteral("VCD")};
}

TFindHandlers StandardFindHandlers(std::shared_ptr<const TFinderBase> Base) {
    TFindHandlers handlers;
    // Every slot gets a standard handler, and all of them share the one Base.
    for (int i = 0; i < FinderKeywordCount; ++i)
        handlers[size_t(i)] = TStandardHandler{i, Base};
    return handlers;
}

// With no handlers, every clause is Holds and every mask matches.
TFinder::TFinder() : TFinder(TFindHandlers{}) {}

TFinder::TFinder(TFindHandlers Handlers) : m_handlers(std::move(Handlers)) {
    // Names the calculator cannot resolve itself come back to ResolveTerm. The lambda captures
    // this.
    m_calculator.OnGetValue = [this](TCalculator& sender, const QString& name, bool& ok,
                                     int32_t& value) { ResolveTerm(sender, name, ok, value); };
}

TFinder::~TFinder() = default;

void TFinder::SetHandler(int Slot, TFindHandler Handler) {
    // A slot out of range is ignored.
    if (Slot < 0 || Slot >= FinderKeywordCount)
        return;
    m_handlers[size_t(Slot)] = std::move(Handler);
    // Each parsed clause fixed its kind and conversion from the old handler, and m_quick points
    // into that query, so both must go.
    m_query.reset(); // parsed clauses refer to the handlers
    m_quick = {};
}

TFinder::TClause TFinder::MakeClause(const QString& name) const {
    TClause clause;
    // KEYWORD, a run of "<", "=" and ">", then "[" value "]".
    qsizetype i = 0;
    while (i < name.size() && !IsCompareChar(name[i]))
        ++i;
    // Upper-cased so that a keyword typed in any letter case finds its slot.
    const QString keyword = Win1251::UpCase(name.left(i));
    const qsizetype opStart = i;
    while (i < name.size() && IsCompareChar(name[i]))
        ++i;
    clause.OpText = name.mid(opStart, i - opStart);
    QString rest = name.mid(i + 1); // the "[" of a well-formed clause is dropped
    const qsizetype close = rest.indexOf(QLatin1Char(']'));
    if (close >= 0)
        rest.truncate(close);
    clause.Value = rest;

    const int slot = FinderKeywordSlot(keyword);
    // The codec value is normalised before the handler is checked, so custom codec handlers also
    // get the 8-digit form.
    if (slot == fsAudioCodec || slot == fsVideoCodec) {
        if (const auto hex = NormaliseHex(clause.Value))
            clause.Value = *hex;
        else
            clause.ConvertError = std::make_exception_ptr(EConvertError(
                QStringLiteral("'%1' is not a valid integer value").arg(clause.Value)));
    }
    if (slot < 0 || !m_handlers[size_t(slot)])
        return clause; // unknown: holds for every film
    clause.Slot = slot;
    // Non-null only when the slot's std::function holds exactly a TStandardHandler.
    if (const auto* standard = m_handlers[size_t(slot)].target<TStandardHandler>()) {
        clause.kind = TClause::Standard;
        // Slot and Base come from the handler, which can serve a slot other than the one the
        // keyword names.
        PrepareStandard(clause, standard->Slot, standard->Base.get());
    } else {
        clause.kind = TClause::Custom;
    }
    return clause;
}

inline const TFinder::TQuery& TFinder::QueryFor(const QString& text) {
    // A filter pass hands the same text for every film: most calls are
    // answered by seeing that the text shares the parsed one's buffer.
    if (m_query) {
        const QString& parsed = m_query->Text;
        // The buffer check makes the repeated call cheap; when the check fails, a content
        // comparison still avoids reparsing an equal text.
        const bool sameBuffer = parsed.data_ptr().isSharedWith(text.data_ptr()) &&
                                parsed.constData() == text.constData() &&
                                parsed.size() == text.size();
        if (sameBuffer || parsed == text) [[likely]]
            return *m_query;
    }
    // Reparsing replaces m_query, so any reference to the previous query is no longer valid
    // afterwards.
    return ParseQuery(text);
}

[[gnu::noinline]] const TFinder::TQuery& TFinder::ParseQuery(const QString& text) {
    auto query = std::make_unique<TQuery>();
    query->Text = text;
    // The calculator parses whatever is in its Text, so it must be set before Parse.
    m_calculator.Text = text;
    query->Program = m_calculator.Parse();
    query->Clauses.reserve(size_t(query->Program.Operands.size()));
    for (const QString& operand : query->Program.Operands) {
        query->Clauses.push_back(MakeClause(operand));
        ChooseDirect(query->Clauses.back());
    }
    m_query = std::move(query);
    // m_quick is cleared before it is refilled: it points into the query just replaced.
    m_quick = {};
    const TQuery& parsed = *m_query;
    // The quick fields are filled only for a single-step program without errors whose clause has a
    // Direct evaluator.
    if (parsed.Program.Steps.size() == 1 && parsed.Program.ErrorCode == CalcErrNone &&
        parsed.Clauses[0].Direct) {
        const TClause& clause = parsed.Clauses[0];
        m_quick.Text = parsed.Text;
        m_quick.Clause = &clause;
        m_quick.Direct = clause.Direct;
        if (clause.kind == TClause::Standard && FlagOf(clause.Slot)) {
            m_quick.Flag = FlagOf(clause.Slot);
            // IfFlag is indexed by whether the flag is set: [0] for a clear flag, [1] for a set
            // one.
            m_quick.IfFlag[0] = clause.IfClear;
            m_quick.IfFlag[1] = clause.IfSet;
        }
    }
    return parsed;
}

bool TFinder::MatchText(const TFilmType& Film, const QString& Text) {
    // An empty mask matches every film.
    if (Text.isEmpty())
        return true;
    const TQuery& query = QueryFor(Text);
    // Kept for ResolveTerm, which needs the film when the calculator asks for a name.
    m_film = &Film;
    m_calculatorPending = false; // the run sets all of it
    return m_calculator.Run(query.Program, [&](int32_t index, int32_t& value) {
        const TClause& clause = query.Clauses[size_t(index)];
        const bool hit = clause.Direct ? clause.Direct(clause, Film) : EvaluateHere(clause, Film);
        // A hit becomes -1 (all bits set) and a miss 0, so the program's result is nonzero exactly
        // when the film matches.
        value = hit ? -1 : 0;
        return true;
    }) != 0;
}

bool TFinder::EvaluateHere(const TClause& clause, const TFilmType& film) {
    // Inside a pass, duplicate titles use the shared index instead of rescanning the list for each
    // film.
    if (m_passDepth > 0 && clause.kind == TClause::Standard && clause.Slot == fsDuplicateTitle)
        return IsDuplicateInPass(clause, film);
    return Evaluate(clause, film, m_handlers);
}

void TFinder::EndPass() {
    // Passes nest: indexes and added films are cleared only when the outermost pass ends, and a
    // call with no open pass does nothing.
    if (m_passDepth > 0 && --m_passDepth == 0) {
        m_titleIndexes.clear();
        m_passAdded.clear();
    }
}

void TFinder::TTitleIndex::Add(const TFilmType& film) {
    if (Members.contains(&film))
        return;
    // Titles are counted upper-cased, so "Alpha" and "ALPHA" both raise Counts["ALPHA"] to 2.
    ++Counts[Win1251::UpCase(FirstTitle(Title, film).toByteArray())];
    Members.insert(&film);
}

void TFinder::AddToPass(const TFilmType& Film) {
    // Outside a pass the film is not recorded.
    if (m_passDepth == 0)
        return;
    // Recorded so that an index built later in the same pass also counts the film (see
    // IsDuplicateInPass).
    m_passAdded.push_back(&Film);
    for (const auto& index : m_titleIndexes)
        index->Add(Film);
}

// Returns films in the base list but not in Films whose first title, in a line the mask compares,
// matches one of the given films' titles without regard to case. If several duplicate-title
// clauses qualify, the base of the last one is used.
std::vector<TFilmType*> TFinder::FilmsSharingComparedTitles(const QString& Text,
                                                            const std::vector<TFilmType*>& Films) {
    // The title lines the mask compares, with the base whose list it reads.
    const TFinderBase* base = nullptr;
    // Indexed by Title, 1 or 2; entry 0 stays unused.
    bool lines[3] = {false, false, false};
    for (const TClause& clause : QueryFor(Text).Clauses)
        if (clause.kind == TClause::Standard && clause.Slot == fsDuplicateTitle &&
            DuplicateCandidates(clause)) {
            base = clause.Base;
            lines[clause.Title] = true;
        }
    std::vector<TFilmType*> peers;
    // No duplicate-title clause that can list films, or no given films: no peers.
    if (!base || Films.empty())
        return peers;
    QSet<QByteArray> titles[3];
    for (int title : {1, 2})
        if (lines[title])
            for (const TFilmType* film : Films)
                titles[title].insert(Win1251::UpCase(FirstTitle(title, *film).toByteArray()));
    const std::unordered_set<const TFilmType*> given(Films.begin(), Films.end());
    for (const auto& other : *base->Films()) {
        if (given.count(other.get()))
            continue;
        for (int title : {1, 2})
            if (lines[title] &&
                titles[title].contains(Win1251::UpCase(FirstTitle(title, *other).toByteArray()))) {
                peers.push_back(other.get());
                // The break lists a film once even when both of its lines match.
                break;
            }
    }
    return peers;
}

bool TFinder::IsDuplicateInPass(const TClause& clause, const TFilmType& film) {
    const TFilmList* films = DuplicateCandidates(clause);
    if (!films)
        return false;
    TTitleIndex* index = nullptr;
    // There is one index per pair of base and title line, built on first use within the pass.
    for (const auto& existing : m_titleIndexes)
        if (existing->Base == clause.Base && existing->Title == clause.Title)
            index = existing.get();
    if (!index) {
        auto made = std::make_unique<TTitleIndex>();
        made->Base = clause.Base;
        made->Title = clause.Title;
        made->Counts.reserve(qsizetype(films->size()));
        made->Members.reserve(qsizetype(films->size()));
        // Add skips films already counted, so a film both in the list and added during the pass
        // counts once.
        for (const auto& other : *films)
            made->Add(*other);
        // Films added during the pass count once, whether or not the list
        // holds them yet.
        for (const TFilmType* added : m_passAdded)
            made->Add(*added);
        index = made.get();
        m_titleIndexes.push_back(std::move(made));
    }
    // Another record with that title: the film itself does not count.
    int count = index->Counts.value(Win1251::UpCase(FirstTitle(clause.Title, film).toByteArray()));
    // The film's own entry is taken off. A listed film alone with its title gets 0 and is no
    // duplicate; two listed films with the same title each see 1. A film not in the index needs
    // only one other film with its title.
    if (index->Members.contains(&film))
        --count;
    return count > 0;
}

void TFinder::ResolveTerm(TCalculator&, const QString& Name, bool& Ok, int32_t& Value) {
    // Any name the calculator asks about resolves. An unknown keyword, or a slot with no handler,
    // reads as true (-1).
    Ok = true;
    Value = -1;
    // The name is parsed again on every call, with nothing cached.
    const TClause clause = MakeClause(Name);
    if (clause.kind == TClause::Holds)
        return;
    // Uses Evaluate and not EvaluateHere, so a duplicate-title term here scans the whole list even
    // during a pass. Conversion errors raised by the clause propagate from this call.
    if (!m_film || !Evaluate(clause, *m_film, m_handlers))
        Value = 0;
}
