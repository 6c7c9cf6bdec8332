// The film list of a base window over 100,000 films: the filter pass of the
// base (ApplyFilter, the program's own filter command) for two masks against
// hand-written code that picks the same films, and sorting the list by a text and by a date column
// against std::sort of the column's texts, precomputed, with a plain comparison.
#include "base/Config.h"
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmTexts.h"
#include "base/Win1251.h"
#include "common/BaseGenerator.h"
#include "common/Paired.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int FilmCount = 100000;

// A base as its window shows it after opening: default settings, every film
// in the list.
TFilmClass& Base() {
    static const std::unique_ptr<TFilmClass> base = [] {
        auto b = GeneratedBaseObject(FilmCount);
        b->ApplyFilter(QString());
        return b;
    }();
    return *base;
}

// Case-insensitive search as one would write it by hand: the core's
// upper-casing table and std::search over the stored bytes.
bool ContainsUpper(const QByteArray& text, const QByteArray& upperNeedle) {
    static const std::array<unsigned char, 256> up = [] {
        std::array<unsigned char, 256> table{};
        for (int i = 0; i < 256; ++i)
            table[size_t(i)] = Win1251::UpCaseByte(static_cast<unsigned char>(i));
        return table;
    }();
    return std::search(text.begin(), text.end(), upperNeedle.begin(), upperNeedle.end(),
                       [](char a, char b) {
                           return up[static_cast<unsigned char>(a)] ==
                                  static_cast<unsigned char>(b);
                       }) != text.end();
}

// The filter command of the base with Mask beside Reference, which picks the
// films the tree must show into Shown and returns the seconds it took.
template <class Reference>
void RunFilter(benchmark::State& state, const QString& mask, Reference&& reference) {
    TFilmClass& base = Base();
    size_t handShown = 0;
    try {
        RunPaired(
            state, 3.0, [&] { return Seconds([&] { base.ApplyFilter(mask); }); },
            [&] {
                std::vector<const TFilmType*> shown;
                const double s = reference(shown);
                handShown = shown.size();
                return s;
            });
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (size_t(base.Tree->NodeCount()) != handShown)
        state.SkipWithError("the filter and the predicate disagree");
    state.counters["shown"] = double(handShown);
}

void BM_ApplyFilter(benchmark::State& state) {
    // "and" and "or" group from left to right.
    const QString mask = QStringLiteral("ЖАНР=[драма] and not ПРОСМОТРЕННЫЙ=[просмотрен] or "
                                        "ОТМЕТКА=[отмечен] and ГОД_ВЫПУСКА=>[1990]");
    const QByteArray drama = Win1251::UpCase(Win1251::Encode(QStringLiteral("драма")));
    RunFilter(state, mask, [&](std::vector<const TFilmType*>& shown) {
        return Seconds([&] {
            for (const auto& f : Base().Films)
                if (f->Status == FilmStatusNormal &&
                    ((ContainsUpper(f->Details.GetBytes(dlGenre), drama) && f->Viewed == 0) ||
                     f->Marked != 0) &&
                    f->Year >= 1990)
                    shown.push_back(f.get());
        });
    });
}

// Films of the collection whose title another record of the base shares
// (superseded versions repeat the titles of their newer films): the filter
// command must index the titles once per pass, as the reference does.
void BM_ApplyFilterDuplicateTitles(benchmark::State& state) {
    const auto title = [](const TFilmType& f) {
        return Win1251::UpCase(f.TranslatedTitles.GetBytes(0));
    };
    RunFilter(state, QStringLiteral("ДУБЛИРОВАНИЕ_НАЗВАНИЯ=[русское название]"),
              [&](std::vector<const TFilmType*>& shown) {
                  return Seconds([&] {
                      QHash<QByteArray, int> counts;
                      for (const auto& f : Base().Films)
                          ++counts[title(*f)];
                      for (const auto& f : Base().Films)
                          if (f->Status == FilmStatusNormal && counts.value(title(*f)) > 1)
                              shown.push_back(f.get());
                  });
              });
}

// Sorts the list by Column, first by Other so that every sort moves rows;
// Reference sorts its own copy of precomputed keys.
template <class Reference>
void RunSort(benchmark::State& state, int column, int other, Reference&& reference) {
    TFilmTreeModel& model = Base().Tree->Model();
    model.SetSortColumn(column, Qt::AscendingOrder); // keys and texts made once
    RunPaired(
        state, 3.0,
        [&] {
            model.SetSortColumn(other, Qt::AscendingOrder);
            return Seconds([&] { model.SetSortColumn(column, Qt::AscendingOrder); });
        },
        reference);
    for (int row = 1; row < model.NodeCount(); ++row)
        if (model.CompareFilms(model.FilmAt(row - 1), model.FilmAt(row), column) > 0) {
            state.SkipWithError("the list is not in order");
            return;
        }
    state.counters["rows"] = double(model.NodeCount());
}

// The whole base in the list, as its window shows it after opening.
TFilmTreeModel& AllFilms() {
    Base().ApplyFilter(QString());
    return Base().Tree->Model();
}

// The reference of a sort: std::sort of a copy of the column's cell texts.
std::function<double()> SortTexts(const TFilmTreeModel& model, int column) {
    auto texts = std::make_shared<std::vector<QString>>();
    for (int row = 0; row < model.NodeCount(); ++row)
        texts->push_back(model.CellText(row, column));
    return [texts] {
        std::vector<QString> keys = *texts;
        return Seconds([&] { std::sort(keys.begin(), keys.end()); });
    };
}

void BM_SortByTitle(benchmark::State& state) {
    TFilmTreeModel& model = AllFilms();
    RunSort(state, ckTitle, ckCreated, SortTexts(model, ckTitle));
}

// The first sort by a text column, as a base window sorts after its filter
// pass: no text or key of the column made yet.
void BM_FirstSortByTitle(benchmark::State& state) {
    TFilmTreeModel& model = AllFilms();
    RunPaired(
        state, 3.0,
        [&] {
            model.SetSortColumn(ckCreated, Qt::AscendingOrder);
            model.ViewModesChanged(); // every cached text and key dropped
            return Seconds([&] { model.SetSortColumn(ckTitle, Qt::AscendingOrder); });
        },
        SortTexts(model, ckTitle));
    for (int row = 1; row < model.NodeCount(); ++row)
        if (model.CompareFilms(model.FilmAt(row - 1), model.FilmAt(row), ckTitle) > 0) {
            state.SkipWithError("the list is not in order");
            return;
        }
}

// Beside the ratio to sorting the date texts, the ratio to sorting the bare
// dates (doubles) shows what the list costs over the cheapest possible sort.
void BM_SortByDate(benchmark::State& state) {
    TFilmTreeModel& model = AllFilms();
    RunSort(state, ckCreated, ckTitle, SortTexts(model, ckCreated));
    std::vector<TDateTime> dates;
    for (int row = 0; row < model.NodeCount(); ++row)
        dates.push_back(model.FilmAt(row)->Created);
    std::shuffle(dates.begin(), dates.end(), std::mt19937(2004));
    double seconds = 0;
    constexpr int Rounds = 20;
    for (int i = 0; i < Rounds; ++i) {
        std::vector<TDateTime> keys = dates;
        seconds += Seconds([&] { std::sort(keys.begin(), keys.end()); });
    }
    const double listMs = state.counters["ratio"] * state.counters["ref_ms"];
    state.counters["values_ratio"] = listMs / (seconds / Rounds * 1000.0);
}

} // namespace

BENCHMARK(BM_ApplyFilter)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFilterDuplicateTitles)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByTitle)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSortByTitle)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByDate)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
