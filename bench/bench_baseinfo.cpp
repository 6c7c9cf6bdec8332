// The base information window on large bases: refilling the disk-number grid
// at the top of an index of 100,000 numbers against a refill at 0 (the cells'
// entries are found by one binary search, not a scan from the start), and
// opening the window on 100,000 films with 5,000 deleted against one count of
// the deleted films (the film lists are models, not one item per film).
#include "base/BaseInfo.h"
#include "base/FilmClass.h"
#include "common/BaseGenerator.h"
#include "common/Paired.h"
#include "settings/Statistic.h"
#include "ui/Unit1.h"

#include <QApplication>

namespace {

constexpr int Numbers = 100000;
constexpr int FilmCount = 100000;
constexpr int DeletedEvery = 20; // 5,000 deleted films

void BM_FillDiskGridTop(benchmark::State& state) {
    static const TDiskIndex index = [] {
        TDiskIndex built;
        for (int n = 0; n < Numbers; ++n) {
            built.push_back(std::make_unique<TDiskIndexEntry>());
            built.back()->Number = n;
        }
        return built;
    }();
    const int32_t top = Numbers - DiskGridRows * DiskGridDefaultColumns;
    size_t used = 0;
    RunPaired(
        state, 1.5,
        [&] {
            return Seconds([&] {
                const auto cells = FillDiskGrid(top, DiskGridDefaultColumns, index);
                used += cells.back().Entry != nullptr;
            });
        },
        [&] {
            return Seconds([&] {
                const auto cells = FillDiskGrid(0, DiskGridDefaultColumns, index);
                used += cells.back().Entry != nullptr;
            });
        });
    benchmark::DoNotOptimize(used);
}

void BM_OpenInfoWindow(benchmark::State& state) {
    static const std::unique_ptr<TFilmClass> base = [] {
        auto b = GeneratedBaseObject(FilmCount);
        int i = 0;
        for (const auto& film : b->Films) {
            film->Status = i++ % DeletedEvery == 0 ? FilmStatusRecycled : FilmStatusNormal;
            AddFilmToDiskIndex(&b->DiskIndex, film.get(), false);
        }
        BuildDiskIndex(&b->DiskIndex);
        return b;
    }();
    ActiveBase = base.get();
    TStatisticForm form;
    form.Mode = 2;
    RunPaired(
        state, 3.0, [&] { return Seconds([&] { form.FormActivate(); }); },
        [&] {
            return Seconds([&] {
                const TFragmentationInfo info = FragmentationStats(&base->Films);
                benchmark::DoNotOptimize(info.Deleted);
            });
        });
    state.counters["deleted"] = double(form.DelFilmsModel().rowCount());
    ActiveBase = nullptr;
}

} // namespace

BENCHMARK(BM_FillDiskGridTop)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenInfoWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
