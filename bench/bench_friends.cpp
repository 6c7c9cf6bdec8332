// Friends on a base of 100,000 films: filling a manager page (both lists in
// one pass, each sorted by title) against sorting every title once with the
// display collator; and lending the films of 10,000 listed title pairs of an
// import against one bare pass reading every film's two titles.
#include "base/FilmClass.h"
#include "base/FilmModel.h"
#include "base/FilmTitleModel.h"
#include "base/FriendsWork.h"
#include "common/BaseGenerator.h"
#include "common/Paired.h"

#include <QCollatorSortKey>
#include <algorithm>

namespace {

// One hundred thousand films: 10,000 of them are lent below, and 10,000 title pairs are listed for
// lending.
constexpr int FilmCount = 100000;

// Built once on the first call and shared by both benchmarks. The prompts are static so the
// pointer given to the generator stays valid for as long as the base lives.
TFilmClass& Base() {
    static TSilentPrompts prompts;
    static const std::unique_ptr<TFilmClass> base = [] {
        auto b = GeneratedBaseObject(FilmCount, &prompts);
        int i = 0;
        for (auto& film : b->Films)
            film->LentTo = (i++ % 10 == 0) ? 1 : 0;
        // The one friend those films point to, with the same Id 1 that both benchmarks ask for.
        b->Friends.push_back(TOneFriend{});
        b->Friends.back().Id = 1;
        return b;
    }();
    return *base;
}

void BM_FillFriendPage(benchmark::State& state) {
    TFilmClass& base = Base();
    TFilmTitleModel own;
    TFilmTitleModel collection;
    RunPaired(
        state, 2.0,
        [&] {
            return Seconds([&] {
                // Both lists are built and handed to the title models inside the timed span, as a
                // manager page fills them.
                TFriendPage page = FillFriendPage(base.Films, TFriendLink::Lent, 1);
                own.SetFilms(std::move(page.Friend), false);
                collection.SetFilms(std::move(page.Collection), false);
            });
        },
        [&] {
            return Seconds([&] {
                const QCollator& collator = DisplayCollator();
                std::vector<QCollatorSortKey> keys;
                keys.reserve(base.Films.size());
                for (const auto& film : base.Films)
                    keys.push_back(collator.sortKey(film->TranslatedTitles.Get(0)));
                std::sort(keys.begin(), keys.end(),
                          [](const QCollatorSortKey& a, const QCollatorSortKey& b) {
                              return a.compare(b) < 0;
                          });
                benchmark::DoNotOptimize(keys.data());
            });
        });
    // The models keep the last page filled. No rows at all means the measured side had nothing to
    // show.
    if (own.rowCount() + collection.rowCount() == 0)
        state.SkipWithError("the page is empty");
}

void BM_LendListedFilms(benchmark::State& state) {
    TFilmClass& base = Base();
    std::vector<TListedPair> listed;
    for (int i = 0; i < 10000; ++i) {
        // Films 0, 10, ... 99990, the same films Base lends to friend 1. For example, i = 9999
        // gives index 99990, the last one in range.
        const TFilmType& film = *base.Films[size_t(i) * 10];
        listed.push_back({film.OriginalTitles.Get(0), film.TranslatedTitles.Get(0), 1, 40000.0});
    }
    RunPaired(
        state, 3.0,
        [&] {
            return Seconds([&] { benchmark::DoNotOptimize(LendListedFilms(base.Films, listed)); });
        },
        [&] {
            return Seconds([&] {
                // Summing the lengths makes the loop read both titles of every film, and
                // DoNotOptimize keeps the sum from being dropped.
                qsizetype length = 0;
                for (const auto& film : base.Films)
                    length +=
                        film->OriginalTitles.Get(0).size() + film->TranslatedTitles.Get(0).size();
                benchmark::DoNotOptimize(length);
            });
        });
}

} // namespace

BENCHMARK(BM_FillFriendPage)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LendListedFilms)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
