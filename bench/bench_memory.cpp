// Peak resident memory of opening a base of 100,000 films and filling its
// tree as the base window does (the filter pass of the stored filter item,
// then the sort by the stored column). Each measurement
// is a fresh process (this program started again with "--measure"), which
// reports its own peak; a second process that does everything but open the
// base gives the reference. The figure is the memory per film
// beyond the text the file holds; the goal is 1.5 KB.
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmModel.h"
#include "common/BaseGenerator.h"
#include "common/ChildPeak.h"
#include "common/Paired.h"

#include <QByteArray>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int FilmCount = 100000;
constexpr double GoalBytesPerFilm = 1536;

// What a measuring process prints: films read, their text bytes and its
// peak.
struct TChildResult {
    long long Films = -1;
    long long TextBytes = 0;
    long long PeakKB = 0;
    double Seconds = 0;
    QByteArray Error;
};

// The measuring process: opens the base (or only prepares to, for the
// reference) and prints what it read.
int Measure(const char* mode, const char* fileName) {
    try {
        const QString file = QString::fromLocal8Bit(fileName);
        if (std::strcmp(mode, "open") == 0) {
            TFilmClass base(file, true, QStringLiteral("bench"));
            base.FilterComboChange();
            base.Tree->Model().SetSortColumn(base.ViewState.SortCol, base.ViewState.SortDirection
                                                                         ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder);
            if (base.Tree->NodeCount() == 0) {
                std::fprintf(stderr, "the tree stayed empty\n");
                return 1;
            }
            std::printf("%lld %lld %lld\n", static_cast<long long>(base.Films.size()),
                        static_cast<long long>(FilmTextBytes(base.Films)), OwnPeakKB());
            std::fflush(stdout);
            // The peak is taken; freeing 100,000 films would only cost time.
            _exit(0);
        }
        TFilmClass base(QString(), false, QStringLiteral("bench"));
        std::printf("0 0 %lld\n", OwnPeakKB());
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

TChildResult RunChild(const char* mode, const QString& fileName) {
    const TChildRun run = RunSelf({"--measure", mode, fileName.toLocal8Bit()});
    TChildResult result;
    result.Seconds = run.Seconds;
    result.Error = run.Error;
    if (result.Error.isEmpty() && std::sscanf(run.Out.constData(), "%lld %lld %lld", &result.Films,
                                              &result.TextBytes, &result.PeakKB) != 3)
        result.Error = QByteArray("the measuring process failed (") + mode + ")";
    return result;
}

void BM_OpenMemory(benchmark::State& state) {
    QString file;
    try {
        file = CachedBase(FilmCount);
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    double perFilm = 0;
    TChildResult opened;
    for (auto _ : state) {
        TChildResult reference = RunChild("reference", file);
        opened = RunChild("open", file);
        for (const TChildResult* r : {&reference, &opened})
            if (!r->Error.isEmpty()) {
                state.SkipWithError(r->Error.constData());
                return;
            }
        if (opened.Films != FilmCount) {
            state.SkipWithError("the base did not read back whole");
            return;
        }
        const double grown = double(opened.PeakKB - reference.PeakKB) * 1024.0;
        perFilm = (grown - double(opened.TextBytes)) / double(opened.Films);
        state.counters["reference_mb"] = double(reference.PeakKB) / 1024.0;
        state.SetIterationTime(opened.Seconds);
    }
    state.counters["peak_mb"] = double(opened.PeakKB) / 1024.0;
    state.counters["text_per_film"] = double(opened.TextBytes) / double(opened.Films);
    state.counters["bytes_per_film"] = perFilm;
    state.counters["ratio"] = perFilm / GoalBytesPerFilm;
    state.counters["goal"] = 1.0;
    state.counters["budget_per_film"] = GoalBytesPerFilm;
}

} // namespace

BENCHMARK(BM_OpenMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(argv[2], argv[3]);
    return RunBenchmarks(argc, argv);
}
