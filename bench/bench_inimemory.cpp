// Peak resident memory of reading an INI file of 16 MB, the largest one
// taken, in the shapes that cost the most per byte: nothing but empty
// sections, nothing but blank lines, one section of 1.5 million short keys,
// and sections of one key each. Each reading is a fresh process (this
// program started again with "--measure"), which reports its own peak; a
// process that only starts gives the reference. The figure is the
// growth beyond the reference; the budget is 400 MB in every shape.
#include "base/Errors.h"
#include "base/ProfileIni.h"
#include "common/ChildPeak.h"
#include "common/Paired.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr double BudgetMB = 400;

enum TShape { EmptySections, BlankLines, Keys, OneKeySections };

// The file's bytes, as many lines of the shape as MaxFileSize holds, and
// the section and key the last of them makes (empty when none).
struct TShapeFile {
    std::string Bytes;
    std::string Section;
    std::string Key;
};

TShapeFile MakeShape(TShape shape) {
    TShapeFile f;
    const size_t limit = size_t(TProfileIni::MaxFileSize);
    f.Bytes.reserve(limit);
    char line[64];
    for (long i = 0;; ++i) {
        int n = 0;
        switch (shape) {
        case EmptySections:
            n = std::snprintf(line, sizeof line, "[s%ld]\n", i);
            break;
        case BlankLines:
            n = std::snprintf(line, sizeof line, "\n");
            break;
        case Keys:
            if (i > 1500000)
                return f;
            n = i == 0 ? std::snprintf(line, sizeof line, "[s]\n")
                       : std::snprintf(line, sizeof line, "K%07ld=v\n", i);
            break;
        case OneKeySections:
            n = std::snprintf(line, sizeof line, "[s%ld]\nk=1\n", i);
            break;
        }
        if (f.Bytes.size() + size_t(n) > limit)
            return f;
        f.Bytes.append(line, size_t(n));
        if (shape == EmptySections || shape == OneKeySections)
            f.Section = "s" + std::to_string(i);
        if (shape == OneKeySections)
            f.Key = "k";
        if (shape == Keys && i > 0) {
            f.Section = "s";
            std::snprintf(line, sizeof line, "K%07ld", i);
            f.Key = line;
        }
    }
}

// The measuring process: reads the file and prints whether its last section
// and key are there, and its peak.
int Measure(const char* fileName, const char* section, const char* key) {
    try {
        const TProfileIni ini(QString::fromLocal8Bit(fileName));
        const bool found = *section == 0 || (ini.SectionExists(section) &&
                                             (*key == 0 || ini.ValueExists(section, key)));
        std::printf("%d %lld\n", found ? 1 : 0, OwnPeakKB());
        std::fflush(stdout);
        // The peak is taken; freeing the tables would only cost time.
        _exit(0);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

void BM_IniReadPeak(benchmark::State& state, TShape kind) {
    const TShapeFile shape = MakeShape(kind);
    QTemporaryDir dir;
    const QString file = dir.filePath("shape.ini");
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(shape.Bytes.data(), qint64(shape.Bytes.size())) !=
                qint64(shape.Bytes.size())) {
            state.SkipWithError("cannot write the INI file");
            return;
        }
    }
    const QByteArray name = file.toLocal8Bit();
    double grownMB = 0;
    long long referenceKB = 0;
    for (auto _ : state) {
        const TChildRun reference = RunSelf({"--reference"});
        const TChildRun read =
            RunSelf({"--measure", name, shape.Section.c_str(), shape.Key.c_str()});
        int found[2] = {0, 0};
        long long peakKB[2] = {-1, -1};
        for (int i = 0; i < 2; ++i) {
            const TChildRun& r = i == 0 ? reference : read;
            if (!r.Error.isEmpty() ||
                std::sscanf(r.Out.constData(), "%d %lld", &found[i], &peakKB[i]) != 2 ||
                peakKB[i] < 0) {
                state.SkipWithError(r.Error.isEmpty() ? "no peak reported" : r.Error.constData());
                return;
            }
        }
        if (found[0] != 1 || found[1] != 1) {
            state.SkipWithError("the file did not read back whole");
            return;
        }
        referenceKB = peakKB[0];
        grownMB = double(peakKB[1] - peakKB[0]) / 1024.0;
        state.SetIterationTime(read.Seconds);
    }
    state.counters["peak_mb"] = grownMB;
    state.counters["reference_mb"] = double(referenceKB) / 1024.0;
    state.counters["budget_mb"] = BudgetMB;
    state.counters["ratio"] = grownMB / BudgetMB;
    state.counters["goal"] = 1.0;
}

} // namespace

#define INI_SHAPE(name, shape)                                                                     \
    BENCHMARK_CAPTURE(BM_IniReadPeak, name, shape)                                                 \
        ->UseManualTime()                                                                          \
        ->Iterations(1)                                                                            \
        ->Unit(benchmark::kMillisecond)
INI_SHAPE(empty_sections, EmptySections);
INI_SHAPE(blank_lines, BlankLines);
INI_SHAPE(keys, Keys);
INI_SHAPE(one_key_sections, OneKeySections);

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(argv[2], argv[3], argv[4]);
    if (argc == 2 && std::strcmp(argv[1], "--reference") == 0) {
        // Everything the measuring process has but the file: the libraries
        // loaded, and an empty INI object.
        const TProfileIni ini = TProfileIni::FromBytes({});
        std::printf("%d %lld\n", ini.SectionExists("s") ? 0 : 1, OwnPeakKB());
        return 0;
    }
    return RunBenchmarks(argc, argv);
}
