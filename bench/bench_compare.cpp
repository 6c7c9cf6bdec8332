// The comparison of two bases of 100,000 films against keying every title of
// both once; and the transfer of 10,000 selected films into a partner of
// 100,000 films against duplicating the same films once.
#include "base/DiskIndex.h"
#include "base/FilmClass.h"
#include "base/FilmCompare.h"
#include "base/PartnerLinks.h"
#include "common/BaseGenerator.h"
#include "common/Paired.h"
#include "common/Transfer.h"

#include <algorithm>

namespace {

// One count sizes both compared bases and the partner of the transfer, so the reference keys as
// many titles as the comparison walks.
constexpr int FilmCount = 100000;
constexpr int SentCount = 10000;

// Being a function-static object created inside the first Base() call before that base is
// finished, it is destroyed only after every static base that was handed its address.
TSilentPrompts& Prompts() {
    static TSilentPrompts prompts;
    return prompts;
}

// A filtered base whose disk-number index is built.
std::unique_ptr<TFilmClass> Base(int count, uint64_t seed) {
    auto base = GeneratedBaseObject(1, &Prompts());
    // The film list GeneratedBaseObject made is replaced by Count generated films; different seeds
    // give different bases, so the comparison finds films missing on both sides.
    base->Films = GenerateBase(count, seed);
    base->LastFilmId = count - 1;
    std::vector<TFilmType*> films;
    for (auto& film : base->Films)
        films.push_back(film.get());
    // The index gets raw pointers only; the Films list keeps ownership.
    AddFilmsToDiskIndex(&base->DiskIndex, films);
    // Fills the tree from the current filter; the transfer's selection and node counts below rely
    // on it.
    base->FilterComboChange();
    return base;
}

void BM_CompareBases(benchmark::State& state) {
    // Built once per process and shared by every run; neither base is changed by the comparison.
    static const auto a = Base(FilmCount, 1);
    static const auto b = Base(FilmCount, 2);
    size_t missing = 0;
    RunPaired(
        state, 3.0,
        [&] {
            return Seconds([&] {
                const TCompareResult r = CompareFilmLists(a->Films, b->Films, false);
                missing = r.MissingInA.size() + r.MissingInB.size();
            });
        },
        [&] {
            return Seconds([&] {
                // Keying each original title of both bases once, with the key lengths summed so
                // the work cannot be dropped.
                qsizetype length = 0;
                for (const TFilmClass* base : {a.get(), b.get()})
                    for (const auto& film : base->Films)
                        for (int t = 0; t < film->OriginalTitles.Count(); ++t)
                            length += CompareTitleKey(film->OriginalTitles.GetBytes(t)).size();
                benchmark::DoNotOptimize(length);
            });
        });
    state.counters["missing"] = double(missing);
}

void BM_TransferFilms(benchmark::State& state) {
    // 12,000 films, so selecting the first 10,000 rows leaves some films unsent.
    static const auto sender = Base(SentCount * 6 / 5, 3);
    static const auto partner = Base(FilmCount, 4);
    // The sender refilters after a transfer, which clears its selection.
    auto select = [&] {
        sender->Tree->FocusRow(0, true);
        sender->Tree->SelectRange(0, std::min(SentCount, sender->Tree->NodeCount()) - 1);
    };
    select();
    LinkPartners(*sender, *partner);
    // Taken once before the runs; each run checks the partner's growth against this count.
    std::vector<const TFilmType*> selected;
    for (int row : sender->Tree->SelectedRows())
        selected.push_back(sender->Tree->FilmAt(row));
    const size_t films = partner->Films.size();
    const int nodes = partner->Tree->NodeCount();
    state.counters["sent"] = double(selected.size());
    RunPaired(
        state, 3.0,
        [&] {
            select();
            const double seconds = Seconds([&] { sender->CopyFilmsFrom(); });
            // A transfer must add exactly one film and one tree node per selected film.
            if (partner->Films.size() != films + selected.size() ||
                partner->Tree->NodeCount() != nodes + int(selected.size()))
                state.SkipWithError(QStringLiteral("the films did not arrive: %1 films, %2 nodes, "
                                                   "%3 sent, %4 films and %5 nodes before")
                                        .arg(partner->Films.size())
                                        .arg(partner->Tree->NodeCount())
                                        .arg(selected.size())
                                        .arg(films)
                                        .arg(nodes)
                                        .toUtf8()
                                        .constData());
            // The partner as it was, outside the timing.
            UndoTransfer(*partner, films, nodes);
            return seconds;
        },
        [&] {
            return Seconds([&] {
                // Duplicates the same selected films once, with no lookup into the partner.
                std::vector<std::unique_ptr<TFilmType>> copies(selected.size());
                for (size_t i = 0; i < selected.size(); ++i)
                    DuplicateFilm(*selected[i], copies[i], QString());
                benchmark::DoNotOptimize(copies.data());
            });
        });
    EndTransferLink(*sender);
}

} // namespace

BENCHMARK(BM_CompareBases)->UseManualTime()->Unit(benchmark::kMillisecond);
// A fixed five runs, each followed by UndoTransfer, keep the partner at its original size.
BENCHMARK(BM_TransferFilms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
