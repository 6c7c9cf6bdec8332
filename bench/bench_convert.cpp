// Converting older bases the way the program does it: opening a 3.05f or
// 3.06a base with the converter answers the question, converts the films,
// keeps the original beside the file, rewrites it and reads it back.
// 3.05f (100,000 films) is held against opening the same films in the
// current format plus a full rewrite; 3.06a, whose RTF descriptions become
// the program's own, against unpacking and packing each description.
#include "base/Errors.h"
#include "base/FileLayer.h"
#include "base/FilmClass.h"
#include "base/Host.h"
#include "base/OldBases.h"
#include "base/ZCodec.h"
#include "common/BaseGenerator.h"
#include "common/OldBaseGenerator.h"
#include "common/Paired.h"

#include <QDir>
#include <QStringList>

namespace {

// Says yes to the conversion; the read-error dialog stops.
class TYesPrompts : public TPrompts {
public:
    TModalResult MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons buttons) override {
        return buttons & mbYes ? TModalResult::Yes : TModalResult::OK;
    }
    TReadErrorChoice ReadError(const TReadErrorReport&) override { return TReadErrorChoice::Stop; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
};

class TConvertingHost : public THost {
public:
    TOldBaseConverter* OldBaseConverter() override { return &m_reader; }

private:
    TOldBaseReader m_reader;
};

// The copies the conversion keeps beside the work file.
void RemoveCopies(const QString& file) {
    const QFileInfo info(file);
    const QDir dir = info.dir();
    for (const QString& name :
         dir.entryList({info.fileName() + QStringLiteral(".*.bak")}, QDir::Files))
        FileLayer::Remove(dir.filePath(name));
}

// Opens a fresh copy of Source through the converter; the seconds of the open.
double ConvertCopy(benchmark::State& state, const QString& source, const QString& work,
                   size_t films) {
    RemoveCopies(work);
    FileLayer::Remove(work);
    FileLayer::Copy(source, work);
    benchmark::DoNotOptimize(ReadAll(work).size()); // the file is in the cache
    TConvertingHost host;
    TYesPrompts prompts;
    std::unique_ptr<TFilmClass> base;
    const double s =
        Seconds([&] { base = std::make_unique<TFilmClass>(work, true, work, &host, &prompts); });
    if (base->Films.size() != films || base->ReadState != TFilmClass::TReadState::Whole)
        state.SkipWithError("the converted base did not read back whole");
    base->KeepFileSettings = true;
    return s;
}

void BM_Convert305f(benchmark::State& state) {
    constexpr int FilmCount = 100000;
    try {
        const QString old = CachedOldBase(0x305F, FilmCount);
        const QString current = CachedBase(FilmCount);
        const QString work = BenchDataDir() + QStringLiteral("/convert-305f.mvk");
        const QString rewrite = BenchDataDir() + QStringLiteral("/convert-reference.mvk");
        RunPaired(
            state, 3.0, [&] { return ConvertCopy(state, old, work, FilmCount); },
            [&] {
                // Open plus full rewrite of the same films in the current format.
                FileLayer::Remove(rewrite);
                FileLayer::Copy(current, rewrite);
                benchmark::DoNotOptimize(ReadAll(rewrite).size());
                THost host;
                TYesPrompts prompts;
                return Seconds([&] {
                    TFilmClass base(rewrite, true, rewrite, &host, &prompts);
                    base.FullRewrite = 1;
                    base.SaveBase(rewrite);
                    base.KeepFileSettings = true;
                });
            });
        RemoveCopies(work);
        FileLayer::Remove(work);
        FileLayer::Remove(rewrite);
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_Convert306a(benchmark::State& state) {
    constexpr int FilmCount = 5000;
    try {
        const QString old = CachedOldBase(0x306A, FilmCount);
        const QString work = BenchDataDir() + QStringLiteral("/convert-306a.mvk");
        // The same blocks the old file holds: the reference unpacks and packs each.
        TFilmList films = GenerateBase(FilmCount);
        GiveRtfDescriptions(films);
        std::vector<QByteArray> blocks;
        for (const auto& film : films)
            blocks.push_back(film->Description);
        films.clear();
        double converting = 0;
        RunPaired(
            state, 5.0,
            [&] {
                const double seconds = ConvertCopy(state, old, work, FilmCount);
                converting += seconds;
                return seconds;
            },
            [&] {
                return Seconds([&] {
                    for (const QByteArray& block : blocks)
                        benchmark::DoNotOptimize(CompressBlock(DecompressBuf(block)).size());
                });
            });
        state.counters["descriptions"] = double(blocks.size());
        state.counters["us_per_description"] =
            converting / double(state.iterations()) / double(blocks.size()) * 1e6;
        RemoveCopies(work);
        FileLayer::Remove(work);
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

BENCHMARK(BM_Convert305f)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert306a)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The descriptions are read into rich-text documents, which need fonts.
    return RunGuiBenchmarks(argc, argv);
}
