// Opening and saving a base of 100,000 films, each against a reference made
// in the same run: opening against reading the file's bytes, saving one
// toggled flag against rewriting the whole base, and the rewrite of a purge
// against copying the file.
#include "base/Errors.h"
#include "base/FileLayer.h"
#include "base/FilmClass.h"
#include "base/FilmTree.h"
#include "common/BaseGenerator.h"
#include "common/Paired.h"

#include <QFile>
#include <algorithm>
#include <memory>

namespace {

constexpr int FilmCount = 100000;

const QString& Base() {
    static const QString file = CachedBase(FilmCount);
    return file;
}

// Runs a benchmark body and turns an exception of the core into the
// benchmark's error.
template <class Body> void Guarded(benchmark::State& state, Body&& body) {
    try {
        body();
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_Open(benchmark::State& state) {
    Guarded(state, [&] {
        const QString& file = Base();
        benchmark::DoNotOptimize(ReadAll(file).size()); // both runs find the file cached
        RunPaired(
            state, 5.0,
            [&] {
                std::unique_ptr<TFilmClass> base;
                const double s = Seconds([&] {
                    base = std::make_unique<TFilmClass>(file, true, QStringLiteral("bench"));
                });
                if (base->Films.size() != size_t(FilmCount) ||
                    base->ReadState != TFilmClass::TReadState::Whole)
                    state.SkipWithError("the base did not read back whole");
                return s;
            },
            [&] {
                QByteArray bytes;
                const double s = Seconds([&] { bytes = ReadAll(file); });
                benchmark::DoNotOptimize(bytes.data());
                return s;
            });
    });
}

// A base of FilmCount films as it stands after its last save: the generated
// films written to File by a full rewrite, with no description in memory.
// The same as opening the cached base, without paying for the open again.
std::unique_ptr<TFilmClass> StoredBase(const QString& name) {
    const QString file = BenchDataDir() + QLatin1Char('/') + name;
    FileLayer::Remove(file);
    auto base = std::make_unique<TFilmClass>(QString(), false, QStringLiteral("bench"));
    base->Films = GenerateBase(FilmCount);
    base->LastFilmId = FilmCount - 1;
    base->FullRewrite = 1;
    if (!base->SaveBase(file))
        throw EWriteError(QStringLiteral("The base was not written: ") + file);
    return base;
}

void BM_SaveOneFlag(benchmark::State& state) {
    Guarded(state, [&] {
        const auto stored = StoredBase(QStringLiteral("save-one-flag.mvk"));
        TFilmClass& base = *stored;
        const QString file = base.FileName;
        uint32_t next = 0;
        int64_t flagBytes = 0;
        int64_t fullBytes = 0;
        RunPaired(
            state, 0.01,
            [&] {
                next = (next + 7919) % uint32_t(base.Films.size());
                ToggleViewed(*base.Films[next]); // the tree's hot key
                base.SetModified(true);
                const int64_t before = BytesWritten();
                const double s = Seconds([&] { base.SaveBase(file); });
                flagBytes += BytesWritten() - before;
                return s;
            },
            [&] {
                base.FullRewrite = 1;
                const int64_t before = BytesWritten();
                const double s = Seconds([&] { base.SaveBase(file); });
                fullBytes += BytesWritten() - before;
                return s;
            });
        const double iterations = double(std::max<int64_t>(state.iterations(), 1));
        state.counters["bytes_written"] = double(flagBytes) / iterations;
        state.counters["rewrite_bytes"] = double(fullBytes) / iterations;
        state.counters["bytes_ratio"] = double(flagBytes) / double(std::max<int64_t>(fullBytes, 1));
        FileLayer::Remove(file);
    });
}

// The purge drops the recycled films and superseded versions and rewrites
// the whole file; every iteration rewrites the purged base again.
void BM_Purge(benchmark::State& state) {
    Guarded(state, [&] {
        const auto stored = StoredBase(QStringLiteral("purge.mvk"));
        TFilmClass& base = *stored;
        const QString file = base.FileName;
        const QString copy = BenchDataDir() + QStringLiteral("/purge-copy.mvk");
        std::erase_if(base.Films, [](const auto& film) { return film->Status != 0; });
        base.RecycleBin.clear();
        base.DeletedCount = 0;
        RunPaired(
            state, 3.0,
            [&] {
                base.FullRewrite = 1;
                return Seconds([&] { base.SaveBase(file); });
            },
            [&] {
                FileLayer::Remove(copy);
                return Seconds([&] { FileLayer::Copy(file, copy); });
            });
        state.counters["films"] = double(base.Films.size());
        FileLayer::Remove(copy);
        FileLayer::Remove(file);
    });
}

} // namespace

BENCHMARK(BM_Open)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneFlag)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Purge)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
