// Peak resident memory of opening a base of 100,000 films and filling its
// tree as the base window does (the filter pass of the stored filter item,
// then the sort by the stored column). Each measurement
// is a fresh process (this program started again with "--measure"), whose
// peak the kernel reports to wait4; a second process that does everything
// but open the base gives the reference. The figure is the memory per film
// beyond the text the file holds; the goal is 1.5 KB.
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmModel.h"
#include "common/BaseGenerator.h"
#include "common/Paired.h"

#include <QByteArray>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int FilmCount = 100000;
constexpr double GoalBytesPerFilm = 1536;

// What a measuring process prints: films read and their text bytes.
struct TChildResult {
    long long Films = -1;
    long long TextBytes = 0;
    long long PeakKB = 0; // from wait4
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
            std::printf("%lld %lld\n", static_cast<long long>(base.Films.size()),
                        static_cast<long long>(FilmTextBytes(base.Films)));
            std::fflush(stdout);
            // The peak is taken; freeing 100,000 films would only cost time.
            _exit(0);
        }
        TFilmClass base(QString(), false, QStringLiteral("bench"));
        std::printf("0 0\n");
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

TChildResult RunChild(const char* mode, const QString& fileName) {
    TChildResult result;
    int out[2];
    if (pipe(out) != 0) {
        result.Error = "cannot make a pipe";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const QByteArray file = fileName.toLocal8Bit();
    char self[] = "/proc/self/exe";
    char flag[] = "--measure";
    char* argv[] = {self, flag, const_cast<char*>(mode), const_cast<char*>(file.constData()),
                    nullptr};
    pid_t pid = 0;
    const double seconds = Seconds([&] {
        if (posix_spawn(&pid, self, &actions, nullptr, argv, environ) != 0) {
            pid = 0;
            return;
        }
        close(out[1]);
        out[1] = -1;
        QByteArray text;
        char buffer[256];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        result.PeakKB = usage.ru_maxrss;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            std::sscanf(text.constData(), "%lld %lld", &result.Films, &result.TextBytes) != 2)
            result.Error = QByteArray("the measuring process failed (") + mode + ")";
    });
    posix_spawn_file_actions_destroy(&actions);
    if (out[1] != -1)
        close(out[1]);
    close(out[0]);
    if (pid == 0)
        result.Error = "cannot start the measuring process";
    result.Seconds = seconds;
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
