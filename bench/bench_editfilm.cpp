// OK of the film edit dialog in a base of 100,000 films: a new title of a
// written film supersedes it (the old version to the recycle bin, the new one
// into the list at its sorted place and into the disk-number index), against
// one re-sort of the list by title. The edit must not cost a re-sort.
#include "base/Config.h"
#include "base/FilmClass.h"
#include "base/FilmStore.h"
#include "base/FilmTexts.h"
#include "common/BaseGenerator.h"
#include "common/Paired.h"

#include <memory>
#include <vector>

namespace {

constexpr int FilmCount = 100000;

TFilmClass& Base() {
    static const std::unique_ptr<TFilmClass> base = [] {
        auto b = GeneratedBaseObject(FilmCount);
        // As read from a file: written records, every disk number indexed.
        std::vector<TFilmType*> films;
        for (const auto& film : b->Films) {
            film->RecordOffset = 12;
            film->RecordEnd = 100;
            film->RecordDirty = 0;
            films.push_back(film.get());
        }
        AddFilmsToDiskIndex(&b->DiskIndex, films);
        b->ApplyFilter(QString());
        b->Tree->Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
        return b;
    }();
    return *base;
}

void BM_EditTitleOK(benchmark::State& state) {
    TFilmClass& base = Base();
    TFilmTreeModel& model = base.Tree->Model();
    int n = 0;
    RunPaired(
        state, 0.05,
        [&] {
            // The focused film, as the edit command takes it.
            base.Tree->FocusRow((n * 7919) % model.NodeCount(), true);
            TFilmType* stored = base.Tree->FocusedFilm();
            std::unique_ptr<TFilmType> copy;
            DuplicateFilm(*stored, copy, QString());
            copy->TranslatedTitles.Put(0, QStringLiteral("Правка %1").arg(n++));
            copy->Disks[0]->Number = 5000 + n;
            return Seconds([&] { StoreEditedFilm(base, stored, std::move(copy), true); });
        },
        [&] {
            model.SetSortColumn(ckCreated, Qt::AscendingOrder);
            return Seconds([&] { model.SetSortColumn(ckTitle, Qt::AscendingOrder); });
        });
    for (int row = 1; row < model.NodeCount(); ++row)
        if (model.CompareFilms(model.FilmAt(row - 1), model.FilmAt(row), ckTitle) > 0) {
            state.SkipWithError("the list is not in order");
            return;
        }
    state.counters["rows"] = double(model.NodeCount());
}

} // namespace

BENCHMARK(BM_EditTitleOK)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
