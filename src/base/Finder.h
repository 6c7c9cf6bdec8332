#pragma once
// The film query engine: whether a film matches a filter mask such as
// "ЖАНР=[Боевик] and ОТМЕТКА=[отмечен]". The mask is an expression of
// TCalculator whose operands are clauses KEYWORD, operator, "[" value "]";
// each keyword has a handler that looks at the film and at its base.
//
// A clause that holds has the value -1 and one that fails 0. An unknown
// keyword (or one without a handler) holds for every film; a mask that does
// not parse matches no film; a value a keyword must convert and cannot (a
// date, an integer, a resolution) raises EConvertError out of Match.
//
// Match parses a mask once and keeps the parsed form while the same mask is
// asked for, so a filter pass over a large base costs one evaluation of the
// parsed form per film; the results, exceptions included, are those of
// evaluating the text afresh for every film.
#include "base/Calc.h"
#include "base/FilmTypes.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// The keywords by handler slot; the mask builder offers them in its own order.
enum TFinderSlot : int {
    fsCreationDate,     // ДАТА_СОЗДАНИЯ: compares Modified, not Created
    fsDuration,         // ВРЕМЯ_ФИЛЬМА
    fsGenre,            // ЖАНР
    fsTextCase,         // ТЕКСТ_С_РЕГИСТРОМ
    fsTextNoCase,       // ТЕКСТ_БЕЗ_РЕГИСТРА
    fsNew,              // НОВЫЙ
    fsDiskNumber,       // НОМЕР_ДИСКА
    fsMarked,           // ОТМЕТКА
    fsViewed,           // ПРОСМОТРЕННЫЙ
    fsFileSize,         // РАЗМЕР_ФАЙЛА
    fsResolution,       // РАЗРЕШЕНИЕ
    fsDuplicateTitle,   // ДУБЛИРОВАНИЕ_НАЗВАНИЯ
    fsDiskCount,        // КОЛИЧЕСТВО_ДИСКОВ
    fsFileName,         // ТОЧНОЕ_ИМЯ_ФАЙЛА
    fsAudioCodec,       // ID_АУДИО_КОДЕКА
    fsAudioStreamCount, // КОЛИЧЕСТВО_АУДИО_ПОТОКОВ
    fsAudioChannels,    // КОЛИЧЕСТВО_АУДИО_КАНАЛОВ
    fsVideoCodec,       // ID_ВИДЕО_КОДЕКА
    fsVideoStreamCount, // КОЛИЧЕСТВО_ВИДЕО_ПОТОКОВ
    fsYear,             // ГОД_ВЫПУСКА
    fsRating,           // РЕЙТИНГ_ФИЛЬМА
    fsQuality,          // КАЧЕСТВО_ФИЛЬМА
    fsTranslation,      // ПЕРЕВОД
    fsSubtitles,        // СУБТИТРЫ
    fsDeleted,          // УДАЛЕННЫЕ
    fsLent,             // ОТДАНО
    fsLentDate,         // ДАТА_ОТДАННЫХ: the value is the left operand
    fsRequested,        // ЗАКАЗАНО
    fsRequestedDate,    // ДАТА_ЗАКАЗАННЫХ: the value is the left operand
    fsToRecord,         // ЗАПИСАТЬ
    fsToRecordDate,     // ДАТА_ЗАПИСЫВАЕМЫХ: the value is the left operand
    fsMediaType,        // ТИП_НОСИТЕЛЯ: the value is the left operand
};
inline constexpr int FinderKeywordCount = 32;

// The keyword of a slot, and the slot of an upper-case keyword (-1: unknown).
QString FinderKeyword(int slot);
int FinderKeywordSlot(const QString& keyword);
// The keywords in the order the mask builder lists them: the two text
// searches first, then the creation date, the duration and the genre, then
// the others in slot order.
QStringList FinderBuilderKeywords();

// The media-type names of the film edit dialog; a name's position is the
// media type number.
QStringList DefaultMediaTypeNames();

// One keyword handler: whether Film satisfies the clause with the operator
// text Op and the value text Value (without its brackets).
using TFindHandler =
    std::function<bool(const QString& Op, const QString& Value, const TFilmType& Film)>;
using TFindHandlers = std::array<TFindHandler, FinderKeywordCount>;

// What the standard handlers read from the film's base besides the film.
// The base owns it and keeps it current; the handlers read it on every call.
// An unset function reads as an empty list.
struct TFinderBase {
    // The base's whole film list, recycled films and superseded versions
    // included (ДУБЛИРОВАНИЕ_НАЗВАНИЯ).
    std::function<const TFilmList*()> Films;
    std::function<QStringList()> QualityNames;
    std::function<QStringList()> TranslationNames;
    // The id of the first friend with exactly this name, 0 when none.
    std::function<int32_t(const QString& Name)> FriendId;
    QStringList MediaTypeNames = DefaultMediaTypeNames();
};

// The handlers of the 32 keywords, in slot order, over the lists of Base.
TFindHandlers StandardFindHandlers(std::shared_ptr<const TFinderBase> Base);

class TFinder {
public:
    // An empty handler leaves its keyword unknown: its clauses hold.
    // (Two constructors, not a defaulted argument: clang leaves the handlers'
    // constructor out of units that use such a default.)
    TFinder();
    explicit TFinder(TFindHandlers Handlers);
    ~TFinder();
    TFinder(const TFinder&) = delete;
    TFinder& operator=(const TFinder&) = delete;

    void SetHandler(int Slot, TFindHandler Handler);
    const TFindHandler& Handler(int Slot) const { return m_handlers[size_t(Slot)]; }

    // True when Film matches Text; an empty text matches every film.
    bool Match(const TFilmType& Film, const QString& Text) {
        // A filter pass asks the mask parsed last for every film: a mask of
        // one clause that needs nothing of the finder is answered here, a
        // flag without a call.
        if (m_quick.Direct && m_quick.Text.data_ptr().isSharedWith(Text.data_ptr()) &&
            m_quick.Text.data_ptr().data() == Text.data_ptr().data() &&
            m_quick.Text.size() == Text.size()) {
            m_film = &Film;
            // The calculator is left as a run leaves it when it is next
            // looked at, not on every film.
            bool hit;
            if (m_quick.Flag) {
                // A table, not a branch: whether the flag is set is as good as random.
                hit = m_quick.IfFlag[Film.*m_quick.Flag != 0];
            } else {
                // A value that does not convert raises here; the run had
                // begun, and kept its last value.
                if (!m_calculatorPending)
                    m_pendingValue = m_calculator.Value();
                m_calculatorPending = true;
                hit = m_quick.Direct(*m_quick.Clause, Film);
            }
            m_pendingValue = -int32_t(hit); // a clause that holds is -1
            m_calculatorPending = true;
            return hit;
        }
        return MatchText(Film, Text);
    }

    // The calculator's operand callback: resolves one clause for Film().
    // Ok stays true; an unknown keyword gives -1.
    void ResolveTerm(TCalculator& Sender, const QString& Name, bool& Ok, int32_t& Value);

    // A filter pass over the whole base lies between BeginPass and EndPass
    // (TFinderPass does both). While it lasts, the base's films and their
    // titles must not change; the duplicate-title keyword then indexes the
    // titles once per pass instead of comparing each film with every other.
    // Passes nest.
    void BeginPass() { ++m_passDepth; }
    void EndPass();
    // A film that joins the base's films while a pass lasts (or is checked
    // before it joins them): the duplicate-title keyword counts its title from
    // now on, as a new pass would. Outside a pass it does nothing.
    void AddToPass(const TFilmType& Film);
    // The films of the base's list, Films left out, whose verdict under Text
    // may change when Films join the list or change their titles: those
    // sharing a first title line that a duplicate-title clause of Text
    // compares. None for a mask without such a clause.
    std::vector<TFilmType*> FilmsSharingComparedTitles(const QString& Text,
                                                       const std::vector<TFilmType*>& Films);

    TCalculator& Calculator() {
        if (m_calculatorPending) {
            m_calculatorPending = false;
            m_calculator.BeginOperand();
            m_calculator.EndOperand(m_pendingValue);
        }
        return m_calculator;
    }
    const TFilmType* Film() const { return m_film; }

    struct TClause;
    struct TQuery;
    struct TTitleIndex;

private:
    bool MatchText(const TFilmType& Film, const QString& Text);
    TClause MakeClause(const QString& name) const;
    const TQuery& QueryFor(const QString& text);
    const TQuery& ParseQuery(const QString& text);
    // A clause that needs the finder: a handler of its own or the pass's
    // title index.
    bool EvaluateHere(const TClause& clause, const TFilmType& film);
    bool IsDuplicateInPass(const TClause& clause, const TFilmType& film);

    TFindHandlers m_handlers;
    TCalculator m_calculator;
    // A one-clause answer not yet written into the calculator: its value.
    bool m_calculatorPending = false;
    int32_t m_pendingValue = 0;
    const TFilmType* m_film = nullptr;
    std::unique_ptr<TQuery> m_query; // the parsed form of the last mask
    // That mask when it is one clause that needs nothing of the finder: the
    // clause, how it evaluates, and for a flag keyword the flag and the
    // clause's value for a clear and a set flag.
    struct TQuick {
        QString Text;
        const TClause* Clause = nullptr;
        bool (*Direct)(const TClause&, const TFilmType&) = nullptr;
        uint8_t TFilmType::*Flag = nullptr;
        bool IfFlag[2] = {false, false};
    } m_quick;
    int m_passDepth = 0;
    std::vector<std::unique_ptr<TTitleIndex>> m_titleIndexes; // of the current pass
    std::vector<const TFilmType*> m_passAdded;                // AddToPass of the current pass
};

class TFinderPass {
public:
    explicit TFinderPass(TFinder& finder) : m_finder(finder) { m_finder.BeginPass(); }
    ~TFinderPass() { m_finder.EndPass(); }
    TFinderPass(const TFinderPass&) = delete;
    TFinderPass& operator=(const TFinderPass&) = delete;

private:
    TFinder& m_finder;
};
