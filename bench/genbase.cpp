// Writes a benchmark base: genbase COUNT FILE [SEED]. The same count and
// seed always give the same file.
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "common/BaseGenerator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

// Prints the usage to stderr and returns 2, which main passes on as the exit status for bad
// arguments.
int Usage() {
    std::fprintf(stderr, "usage: genbase COUNT FILE [SEED]\n"
                         "  COUNT  number of film records, 1 or more\n"
                         "  FILE   the base file to write (an existing file is replaced)\n"
                         "  SEED   any unsigned number, 2004 when left out\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name is the first argument, so 3 or 4 entries mean COUNT and FILE with an
    // optional SEED.
    if (args.size() < 3 || args.size() > 4)
        return Usage();
    bool ok = false;
    // toInt fails on text that is not a number or is out of range; counts below 1 are refused too.
    const int count = args[1].toInt(&ok);
    if (!ok || count < 1) {
        std::fprintf(stderr, "genbase: the count \"%s\" is not a number of films\n",
                     qPrintable(args[1]));
        return Usage();
    }
    // With no SEED given, 2004 is used, the same default as CachedBase.
    uint64_t seed = 2004;
    if (args.size() == 4) {
        seed = args[3].toULongLong(&ok);
        if (!ok) {
            std::fprintf(stderr, "genbase: the seed \"%s\" is not an unsigned number\n",
                         qPrintable(args[3]));
            return Usage();
        }
    }
    // Made absolute, so the report names the full path.
    const QString fileName = QFileInfo(args[2]).absoluteFilePath();
    try {
        TFilmList films = GenerateBase(count, seed);
        int recycled = 0, superseded = 0;
        int64_t descriptions = 0;
        // smallest starts at INT32_MAX so the first film's size replaces it; count is at least 1,
        // so at least one film sets it.
        int32_t smallest = INT32_MAX, largest = 0;
        for (const auto& film : films) {
            recycled += film->Status == FilmStatusRecycled;
            superseded += film->Status == FilmStatusSuperseded;
            descriptions += film->DescriptionSize;
            smallest = std::min(smallest, film->DescriptionSize);
            largest = std::max(largest, film->DescriptionSize);
        }
        // Counted before WriteGeneratedBase takes the list by move; films is not used after that.
        const int64_t text = FilmTextBytes(films);
        WriteGeneratedBase(std::move(films), fileName);
        // The file size is read back from disk after writing.
        std::printf("%s: %d films (%d recycled, %d superseded), %lld bytes; text %lld bytes, "
                    "descriptions %lld bytes (%d..%d per film)\n",
                    qPrintable(fileName), count, recycled, superseded,
                    static_cast<long long>(QFileInfo(fileName).size()),
                    static_cast<long long>(text), static_cast<long long>(descriptions), smallest,
                    largest);
    } catch (const Exception& e) {
        // Any generation or write error derived from Exception is reported with exit status 1.
        std::fprintf(stderr, "genbase: %s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
