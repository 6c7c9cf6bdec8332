// The filter of a base over 100,000 films: TFinder.Match for a few typical
// masks, in a filter pass as the base runs it, each measured beside a hand-written predicate that
// makes the same comparisons on the same films in the same run. The "ratio" counter is the engine's
// time over the predicate's; the goal is 3 or less.
#include "base/DateTime.h"
#include "base/Finder.h"
#include "base/Win1251.h"
#include "common/FilmGenerator.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

namespace {

constexpr int FilmCount = 100000;

const TFilmList& Films() {
    static const TFilmList films = GenerateFilms(FilmCount, 2004);
    return films;
}

// What a developer would write for one case-insensitive search: a table of
// the core's upper-casing and std::search.
bool ContainsUpper(const QByteArray& line, const QByteArray& upperNeedle) {
    static const std::array<unsigned char, 256> up = [] {
        std::array<unsigned char, 256> table{};
        for (int i = 0; i < 256; ++i)
            table[size_t(i)] = Win1251::UpCaseByte(static_cast<unsigned char>(i));
        return table;
    }();
    return std::search(line.begin(), line.end(), upperNeedle.begin(), upperNeedle.end(),
                       [](char a, char b) {
                           return up[static_cast<unsigned char>(a)] ==
                                  static_cast<unsigned char>(b);
                       }) != line.end();
}

const QByteArray& Upper(const char* utf8) {
    thread_local QByteArray bytes;
    bytes = Win1251::UpCase(Win1251::Encode(QString::fromUtf8(utf8)));
    return bytes;
}

// Prepare runs before every pass of the predicate, inside its time.
template <class Prepare, class Predicate>
void RunCase(benchmark::State& state, const char* maskUtf8, Prepare&& prepare,
             Predicate&& predicate) {
    const TFilmList& films = Films();
    auto base = std::make_shared<TFinderBase>();
    base->Films = [&films] { return &films; };
    TFinder finder(StandardFindHandlers(base));
    const QString mask = QString::fromUtf8(maskUtf8);

    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0;
    double handSeconds = 0;
    int64_t matches = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        int64_t engine = 0;
        {
            TFinderPass pass(finder);
            for (const auto& film : films)
                engine += finder.Match(*film, mask) ? 1 : 0;
        }
        const auto t1 = Clock::now();
        prepare();
        int64_t hand = 0;
        for (const auto& film : films)
            hand += predicate(*film) ? 1 : 0;
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(engine);
        benchmark::DoNotOptimize(hand);
        if (engine != hand) {
            state.SkipWithError("the engine and the predicate disagree");
            return;
        }
        matches = engine;
        const double e = std::chrono::duration<double>(t1 - t0).count();
        engineSeconds += e;
        handSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(e);
    }
    const double iterations = double(state.iterations());
    state.counters["matches"] = double(matches);
    state.counters["hand_ms"] = handSeconds / iterations * 1000.0;
    state.counters["ratio"] = engineSeconds / handSeconds;
}

template <class Predicate>
void RunCase(benchmark::State& state, const char* maskUtf8, Predicate&& predicate) {
    RunCase(
        state, maskUtf8, [] {}, std::forward<Predicate>(predicate));
}

void BM_FinderOneClause(benchmark::State& state) {
    RunCase(state, "ОТМЕТКА=[отмечен]", [](const TFilmType& f) { return f.Marked != 0; });
}

void BM_FinderFourClauses(benchmark::State& state) {
    // "and" and "or" group from left to right.
    const QByteArray drama = Upper("драма");
    RunCase(state,
            "ЖАНР=[драма] and not ПРОСМОТРЕННЫЙ=[просмотрен] or ОТМЕТКА=[отмечен] and "
            "ГОД_ВЫПУСКА=>[1990]",
            [&](const TFilmType& f) {
                return ((ContainsUpper(f.Details.GetBytes(dlGenre), drama) && f.Viewed == 0) ||
                        f.Marked != 0) &&
                       f.Year >= 1990; // every generated year has four digits
            });
}

void BM_FinderText(benchmark::State& state) {
    const QByteArray love = Upper("любовь");
    RunCase(state, "ТЕКСТ_БЕЗ_РЕГИСТРА=[любовь]", [&](const TFilmType& f) {
        for (const TStrList* list : {&f.OriginalTitles, &f.TranslatedTitles})
            for (int i = 0; i < list->Count(); ++i)
                if (ContainsUpper(list->GetBytes(i), love))
                    return true;
        for (int line = dlGenre; line <= dlDirector; ++line)
            if (ContainsUpper(f.Details.GetBytes(line), love))
                return true;
        return false;
    });
}

void BM_FinderDate(benchmark::State& state) {
    const TDateTime day = EncodeDate(2005, 1, 1);
    RunCase(state, "ДАТА_СОЗДАНИЯ>[01.01.2005]",
            [&](const TFilmType& f) { return std::trunc(f.Modified) > day; });
}

void BM_FinderDuplicateTitles(benchmark::State& state) {
    // One count of the upper-cased titles per pass; a film is a duplicate
    // when its title is there more than once.
    QHash<QByteArray, int> counts;
    const auto title = [](const TFilmType& f) {
        return Win1251::UpCase(f.TranslatedTitles.GetBytes(0));
    };
    RunCase(
        state, "ДУБЛИРОВАНИЕ_НАЗВАНИЯ=[русское название]",
        [&] {
            counts.clear();
            for (const auto& film : Films())
                ++counts[title(*film)];
        },
        [&](const TFilmType& f) { return counts.value(title(f)) > 1; });
}

} // namespace

BENCHMARK(BM_FinderOneClause)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderFourClauses)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderText)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderDate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderDuplicateTitles)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
