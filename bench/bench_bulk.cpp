// Commands that touch many films of a base of 100,000 at once, each against a
// linear reference: deleting 10,000 never-saved films (comparison results and
// imported films are never saved), restoring 10,000 films from the recycle
// bin and copying 10,000 films into a partner while the duplicate-titles
// filter is chosen, and building the disk-number index from unsorted
// entries.
#include "base/DiskIndex.h"
#include "base/FilmClass.h"
#include "base/FilmCompare.h"
#include "base/FilmTexts.h"
#include "base/PaneTexts.h"
#include "base/PartnerLinks.h"
#include "base/Win1251.h"
#include "common/BaseGenerator.h"
#include "common/Paired.h"
#include "common/Transfer.h"

#include <QHash>
#include <algorithm>
#include <random>
#include <unordered_set>

namespace {

constexpr int FilmCount = 100000;
constexpr int ManyFilms = 10000;
const QString DuplicateTitles = QStringLiteral("ДУБЛИРОВАНИЕ_НАЗВАНИЯ=[русское название]");

// Says yes to the delete question.
class TYesPrompts : public TSilentPrompts {
public:
    TModalResult MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons) override {
        return TModalResult::Yes;
    }
};

TYesPrompts& Prompts() {
    static TYesPrompts prompts;
    return prompts;
}

// A base whose films are stored records, with its disk-number index, Mask
// chosen in its filter box and applied.
std::unique_ptr<TFilmClass> Base(int count, uint64_t seed, const QString& mask) {
    auto base = GeneratedBaseObject(1, &Prompts());
    base->Films = GenerateBase(count, seed);
    base->LastFilmId = count - 1;
    std::vector<TFilmType*> films;
    int32_t offset = 100;
    for (auto& film : base->Films) {
        film->RecordOffset = offset;
        film->RecordEnd = offset += 200;
        film->RecordDirty = 0;
        films.push_back(film.get());
    }
    AddFilmsToDiskIndex(&base->DiskIndex, films);
    base->ViewState.FilterItems.push_back({QStringLiteral("Поиск"), 0, TSearchSave{mask}});
    base->ViewState.FilterIndex = int(base->ViewState.FilterItems.size()) - 1;
    base->FilterComboChange();
    return base;
}

// Every Step-th film of the list, ManyFilms of them.
std::vector<TFilmType*> Spread(TFilmClass& base) {
    std::vector<TFilmType*> films;
    const size_t step = base.Films.size() / ManyFilms;
    for (size_t i = 0; i < base.Films.size() && films.size() < ManyFilms; i += step)
        films.push_back(base.Films[i].get());
    return films;
}

QByteArray TitleKey(const TFilmType& film) {
    return Win1251::UpCase(film.TranslatedTitles.GetBytes(0));
}

// What a linear duplicate-titles check of Checked against a base does: key
// every title of the base once, then look each film up.
size_t CountDuplicates(const TFilmList& films, const std::vector<const TFilmType*>& checked) {
    QHash<QByteArray, int> counts;
    counts.reserve(qsizetype(films.size()));
    for (const auto& film : films)
        ++counts[TitleKey(*film)];
    size_t hits = 0;
    for (const TFilmType* film : checked)
        hits += counts.value(TitleKey(*film)) > 1;
    return hits;
}

void BM_DeleteUnsavedFilms(benchmark::State& state) {
    static const auto base = Base(FilmCount - ManyFilms, 5, QString());
    static const auto source = Base(ManyFilms, 6, QString());
    std::vector<const TFilmType*> originals;
    for (const auto& film : source->Films)
        originals.push_back(film.get());
    const size_t stored = base->Films.size();
    const int nodes = base->Tree->NodeCount();
    RunPaired(
        state, 3.0,
        [&] {
            // 10,000 never-saved films, as a comparison leaves them, selected.
            QStringList failures;
            const std::vector<TFilmType*> copies =
                AppendFilmCopies(*base, *source, originals, failures);
            base->Tree->Model().AddFilms(copies);
            base->Tree->ShownCount += int32_t(copies.size());
            std::vector<int> rows;
            for (const TFilmType* film : copies)
                rows.push_back(base->Tree->Model().RowOf(film));
            base->Tree->FocusRow(rows.front(), true);
            base->Tree->SelectRows(rows);
            const double seconds = Seconds([&] { base->DeleteSelected(); });
            if (base->Films.size() != stored || base->Tree->NodeCount() != nodes)
                state.SkipWithError("the films were not deleted");
            return seconds;
        },
        [&] {
            // Freeing the records and one pass over the film list.
            TFilmList copies(originals.size());
            for (size_t i = 0; i < originals.size(); ++i)
                DuplicateFilm(*originals[i], copies[i], QString());
            std::vector<TFilmType*> all;
            for (const auto& film : base->Films)
                all.push_back(film.get());
            for (const auto& film : copies)
                all.push_back(film.get());
            return Seconds([&] {
                const std::unordered_set<const TFilmType*> gone(
                    originals.begin(), originals.end()); // as many keys as deleted
                std::erase_if(all, [&](const TFilmType* film) { return gone.count(film) > 0; });
                for (auto& film : copies)
                    DisposeFilm(film);
                benchmark::DoNotOptimize(all.data());
            });
        });
}

void BM_RestoreFromBinDuplicateTitles(benchmark::State& state) {
    static const auto base = Base(FilmCount, 7, DuplicateTitles);
    const std::vector<TFilmType*> films = Spread(*base);
    const std::vector<const TFilmType*> checked(films.begin(), films.end());
    RunPaired(
        state, 3.0,
        [&] {
            // The films put into the bin as deleting them does, outside the timing.
            RemoveFilmsFromDiskIndex(&base->DiskIndex, films);
            base->Tree->Model().RemoveFilms(checked);
            for (TFilmType* film : films) {
                if (film->Status != FilmStatusNormal)
                    continue;
                film->Status = FilmStatusRecycled;
                base->RecycleBin.push_back(film);
                ++base->DeletedCount;
            }
            base->Tree->ShownCount = base->Tree->NodeCount();
            const size_t bin = base->RecycleBin.size();
            int restored = 0;
            const double seconds = Seconds([&] { restored = RestoreBinFilms(*base, films); });
            if (base->RecycleBin.size() + size_t(restored) != bin || restored == 0)
                state.SkipWithError("the films were not restored");
            return seconds;
        },
        [&] {
            return Seconds(
                [&] { benchmark::DoNotOptimize(CountDuplicates(base->Films, checked)); });
        });
}

void BM_TransferFilmsDuplicateTitles(benchmark::State& state) {
    static const auto sender = Base(ManyFilms * 6 / 5, 8, QString());
    static const auto partner = Base(FilmCount, 9, DuplicateTitles);
    auto select = [&] {
        sender->Tree->FocusRow(0, true);
        sender->Tree->SelectRange(0, std::min(ManyFilms, sender->Tree->NodeCount()) - 1);
    };
    select();
    LinkPartners(*sender, *partner);
    std::vector<const TFilmType*> selected;
    for (int row : sender->Tree->SelectedRows())
        selected.push_back(sender->Tree->FilmAt(row));
    const size_t films = partner->Films.size();
    const int nodes = partner->Tree->NodeCount();
    RunPaired(
        state, 3.0,
        [&] {
            select();
            const double seconds = Seconds([&] { sender->CopyFilmsFrom(); });
            if (partner->Films.size() != films + selected.size())
                state.SkipWithError("the films did not arrive");
            state.counters["shown"] = double(partner->Tree->NodeCount() - nodes);
            // The partner as it was, outside the timing.
            UndoTransfer(*partner, films, nodes);
            return seconds;
        },
        [&] {
            // Copying the films and keying every title of the partner once.
            return Seconds([&] {
                std::vector<std::unique_ptr<TFilmType>> copies(selected.size());
                for (size_t i = 0; i < selected.size(); ++i)
                    DuplicateFilm(*selected[i], copies[i], QString());
                benchmark::DoNotOptimize(CountDuplicates(partner->Films, selected));
            });
        });
    EndTransferLink(*sender);
}

// Entries of one film and number each, in shuffled order, as a build that
// appends without looking makes them.
TDiskIndex LooseEntries(const TFilmList& films) {
    TDiskIndex index;
    for (const auto& film : films)
        for (const auto& disk : film->Disks)
            if (disk->Number != -1)
                NewDiskEntry(disk->Number, &index)->Films.push_back(film.get());
    std::shuffle(index.begin(), index.end(), std::mt19937(11));
    return index;
}

void BM_BuildDiskIndex(benchmark::State& state) {
    static const TFilmList films = GenerateBase(FilmCount, 10);
    size_t entries = 0;
    size_t loose = 0;
    RunPaired(
        state, 3.0,
        [&] {
            TDiskIndex index = LooseEntries(films);
            loose = index.size();
            const double seconds = Seconds([&] { BuildDiskIndex(&index); });
            entries = index.size();
            return seconds;
        },
        [&] {
            // What any build of loose entries does: sort the bare numbers with
            // their places and free the entries a number repeats in.
            TDiskIndex index = LooseEntries(films);
            std::vector<std::pair<int32_t, uint32_t>> keys;
            return Seconds([&] {
                keys.reserve(index.size());
                for (size_t i = 0; i < index.size(); ++i)
                    keys.emplace_back(index[i]->Number, uint32_t(i));
                std::sort(keys.begin(), keys.end());
                for (size_t i = 1; i < keys.size(); ++i)
                    if (keys[i].first == keys[i - 1].first)
                        index[keys[i].second].reset();
                benchmark::DoNotOptimize(keys.data());
            });
        });
    state.counters["entries"] = double(entries);
    state.counters["loose"] = double(loose);
}

} // namespace

BENCHMARK(BM_DeleteUnsavedFilms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RestoreFromBinDuplicateTitles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_TransferFilmsDuplicateTitles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_BuildDiskIndex)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
