// The keys of a base window over a selection of 100,000 films, through the
// routines the keys call: a hot-key toggle of the selected films
// (ForEachSelected), deleting the selected films into the recycle bin
// (DeleteSelected) and restoring the stored selection of the tree when a base
// opens (RowsByFilmId and SelectRows). Each against a plain loop over the
// same films, so a step that scans every film per film shows as a ratio in
// the hundreds.
#include "base/Config.h"
#include "base/FilmClass.h"
#include "base/FilmTree.h"
#include "common/BaseGenerator.h"
#include "common/Paired.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr int FilmCount = 100000;

// Deleting asks first; the benchmark says Yes.
class TYesPrompts : public TSilentPrompts {
public:
    TModalResult MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons) override {
        return TModalResult::Yes;
    }
};

TFilmClass& Base() {
    static TYesPrompts prompts;
    static const std::unique_ptr<TFilmClass> base = [] {
        auto b = GeneratedBaseObject(FilmCount, &prompts);
        int32_t id = 0;
        for (auto& film : b->Films) {
            film->FilmId = id++;
            film->Status = FilmStatusNormal;
            film->RecordOffset = 12; // stored: deleting keeps the record
            film->RecordEnd = 13;
        }
        b->LastFilmId = id - 1;
        return b;
    }();
    return *base;
}

// Every film back in the list, none in the bin, all of them selected.
void AllSelected(TFilmClass& base) {
    for (auto& film : base.Films)
        film->Status = FilmStatusNormal;
    base.RecycleBin.clear();
    base.DeletedCount = 0;
    base.ApplyFilter(QString());
    base.Tree->FocusRow(0, false);
    base.Tree->SelectRange(0, base.Tree->NodeCount() - 1);
}

void BM_ToggleSelected(benchmark::State& state) {
    TFilmClass& base = Base();
    AllSelected(base);
    RunPaired(
        state, 20.0, [&] { return Seconds([&] { base.ForEachSelected(&ToggleViewed); }); },
        [&] {
            return Seconds([&] {
                for (auto& film : base.Films)
                    ToggleViewed(*film);
            });
        });
    state.counters["films"] = double(base.Tree->SelectedCount());
}

void BM_DeleteSelected(benchmark::State& state) {
    TFilmClass& base = Base();
    double measured = 0, reference = 0;
    for (auto _ : state) {
        AllSelected(base);
        const double m = Seconds([&] { base.DeleteSelected(); });
        state.SetIterationTime(m);
        measured += m;
        if (int(base.RecycleBin.size()) != FilmCount) {
            state.SkipWithError("not every film went to the recycle bin");
            return;
        }
        // The same films marked and listed by hand.
        std::vector<TFilmType*> bin;
        reference += Seconds([&] {
            for (auto& film : base.Films) {
                film->Status = FilmStatusRecycled;
                film->FixedDirty = 1;
                bin.push_back(film.get());
            }
        });
    }
    state.counters["ref_ms"] = reference / double(state.iterations()) * 1000.0;
    state.counters["ratio"] = measured / reference;
    state.counters["goal"] = 200.0;
}

void BM_RestoreSelection(benchmark::State& state) {
    TFilmClass& base = Base();
    AllSelected(base);
    std::vector<int32_t> ids;
    for (int row = 0; row < base.Tree->NodeCount(); ++row)
        ids.push_back(base.Tree->FilmAt(row)->FilmId);
    TFilmTree& tree = *base.Tree;
    RunPaired(
        state, 20.0,
        [&] {
            tree.ClearSelection();
            return Seconds([&] {
                const std::unordered_map<int32_t, int> rowOf = tree.RowsByFilmId();
                std::vector<int> rows;
                rows.reserve(ids.size());
                for (int32_t id : ids)
                    rows.push_back(rowOf.at(id));
                tree.SelectRows(rows);
            });
        },
        [&] {
            return Seconds([&] {
                std::unordered_map<int32_t, int> rowOf;
                for (int row = 0; row < tree.NodeCount(); ++row)
                    rowOf.emplace(tree.FilmAt(row)->FilmId, row);
                std::vector<int> rows;
                for (int32_t id : ids)
                    rows.push_back(rowOf.at(id));
                benchmark::DoNotOptimize(rows.data());
            });
        });
    if (tree.SelectedCount() != FilmCount)
        state.SkipWithError("the selection was not restored");
}

} // namespace

BENCHMARK(BM_ToggleSelected)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteSelected)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RestoreSelection)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
