// Plug-ins on a base of 100,000 films: an export through the sample exporter
// against writing the same lines from the program's records, and an import
// through the sample importer against making the same films with NewFilm
// and copying them in C++.
#include "base/FilmClass.h"
#include "base/Win1251.h"
#include "common/BaseGenerator.h"
#include "common/Paired.h"
#include "ext/PluginExport.h"
#include "ext/PluginImport.h"
#include "ext/PluginTypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int FilmCount = 100000;

// Built once and shared by both benchmarks and ImportSource, so the export, the import source and
// the copy all start from the same films.
TFilmClass& Base() {
    static TSilentPrompts prompts;
    static const std::unique_ptr<TFilmClass> base = GeneratedBaseObject(FilmCount, &prompts);
    return *base;
}

// Path of a plug-in library in KINO_PLUGIN_DIR: "sample_export" becomes that folder plus
// "/sample_export.so".
QString Library(const char* name) {
    return QStringLiteral(KINO_PLUGIN_DIR "/") + QLatin1String(name) + QStringLiteral(".so");
}

// One temporary folder for the whole run. The export, its reference and the import source are
// written here and reused across iterations.
const QTemporaryDir& Scratch() {
    static const QTemporaryDir dir;
    return dir;
}

QByteArray Line(const TStrList& list, int index) {
    return list.GetBytes(index);
}

// The lines the sample exporter writes for a film, from the C++ record.
void WriteFilmLine(FILE* out, const TFilmType& film, const QByteArray& box) {
    // Fields are separated by spaces, so empty labels, names and codecs print as "-" below to keep
    // each field in its place.
    fprintf(out,
            "DATA %d shared year=%d rating=%d quality=%d box=%d media=%d flags=%d,%d,%d title=",
            film.FilmId, film.Year, film.Rating, film.Quality, film.Box, film.MediaType, film.IsNew,
            film.Viewed, film.Marked);
    const QByteArray title = Line(film.TranslatedTitles, 0);
    fwrite(title.constData(), 1, size_t(title.size()), out);
    fputs(" orig=", out);
    const QByteArray orig = Line(film.OriginalTitles, 0);
    fwrite(orig.constData(), 1, size_t(orig.size()), out);
    fputs(" genre=", out);
    const QByteArray genre = Line(film.Details, 0);
    fwrite(genre.constData(), 1, size_t(genre.size()), out);
    // Counts are the last index plus one; for example, a last disk index of 1 prints disks=2.
    fprintf(out, " details=%d disks=%d", film.Details.Count(), film.LastDiskIndex() + 1);
    for (const auto& disk : film.Disks) {
        const QByteArray label = Win1251::Encode(disk->VolumeLabel);
        fprintf(out, " [%d %s %d", disk->Number, label.isEmpty() ? "-" : label.constData(),
                disk->LastFileIndex() + 1);
        for (const auto& file : disk->Files) {
            const QByteArray name = Win1251::Encode(file->Name);
            fprintf(out, " %s:%u", name.isEmpty() ? "-" : name.constData(),
                    StoredFileSize(file->Size));
            for (const TVideoStream* v = file->FirstVideo.get(); v; v = v->Next.get()) {
                const QByteArray codec = Win1251::Encode(v->Codec);
                // Resolution holds the width in its high 16 bits and the height in its low 16:
                // 1280 << 16 | 720 prints v1280x720.
                fprintf(out, " v%dx%d/%s/%.3f", v->Resolution >> 16, v->Resolution & 0xFFFF,
                        codec.isEmpty() ? "-" : codec.constData(), v->FrameRate);
            }
            for (const TAudioStream* a = file->FirstAudio.get(); a; a = a->Next.get())
                fprintf(out, " a%d/%d/%d", a->SampleRate, a->Channels, a->FormatTag);
        }
        fputc(']', out);
    }
    // An empty box name prints as (null), and the description is always written as (null).
    fprintf(out, " box=%s desc=(null)\n", box.isEmpty() ? "(null)" : box.constData());
}

void BM_ExportThroughPlugin(benchmark::State& state) {
    TFilmClass& base = Base();
    const TPluginFunctions plugin(Library("sample_export"));
    if (plugin.Error) {
        state.SkipWithError("the sample exporter does not load");
        return;
    }
    TExportRequest request;
    request.FileName = Scratch().filePath(QStringLiteral("export.txt"));
    // The request holds raw pointers into the static base, which lives until the program ends.
    for (const auto& film : base.Films)
        request.Films.push_back(film.get());
    // encodeName gives the path in the file system's encoding, as fopen needs.
    const QByteArray reference = QFile::encodeName(Scratch().filePath(QStringLiteral("ref.txt")));
    RunPaired(
        state, 3.0, [&] { return Seconds([&] { RunExport(base, plugin, request); }); },
        [&] {
            return Seconds([&] {
                FILE* out = fopen(reference.constData(), "wb");
                // Same frame as the exported file: a header with the film count, one QUALITY line
                // per quality, one line per film, then CLOSE.
                fprintf(out, "OPEN %d\n", int(base.Films.size()));
                for (const QString& quality : base.Qualities)
                    fprintf(out, "QUALITY %s\n", Win1251::Encode(quality).constData());
                for (const auto& film : base.Films) {
                    // A box index outside Boxes, such as -1, gives an empty name, which
                    // WriteFilmLine prints as (null).
                    const QByteArray box = film->Box >= 0 && film->Box < base.Boxes.size()
                                               ? Win1251::Encode(base.Boxes[film->Box])
                                               : QByteArray();
                    WriteFilmLine(out, *film, box);
                }
                fputs("CLOSE\n", out);
                fclose(out);
            });
        });
}

// The source of the importer: the films' titles, genre, disks, files and
// streams as its text lines.
QString ImportSource() {
    // Written once per run: later calls find the file and return its path without building the
    // text again. An empty string comes back when the file cannot be opened.
    const QString path = Scratch().filePath(QStringLiteral("import.txt"));
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray text;
    for (const auto& film : Base().Films) {
        // A FILM line holds fields separated by "|": year, translated title, original title,
        // genre, box and rating. Its DISK lines follow it, each disk's FILE lines follow the disk,
        // and each file's VIDEO and AUDIO lines follow the file, so the order of the lines tells
        // which film each one belongs to.
        text += "FILM " + QByteArray::number(film->Year) + '|' + Line(film->TranslatedTitles, 0) +
                '|' + Line(film->OriginalTitles, 0) + '|' + Line(film->Details, 0) + '|' +
                QByteArray::number(film->Box) + '|' + QByteArray::number(film->Rating) + '\n';
        for (const auto& disk : film->Disks) {
            text += "DISK " + QByteArray::number(disk->Number) + '|' +
                    Win1251::Encode(disk->VolumeLabel) + '\n';
            for (const auto& f : disk->Files) {
                text += "FILE " + QByteArray::number(StoredFileSize(f->Size)) + '|' +
                        Win1251::Encode(f->Name) + '\n';
                for (const TVideoStream* v = f->FirstVideo.get(); v; v = v->Next.get())
                    text += "VIDEO " + QByteArray::number(v->Resolution >> 16) + '|' +
                            QByteArray::number(v->Resolution & 0xFFFF) + '|' +
                            Win1251::Encode(v->Codec) + '|' + QByteArray::number(v->FrameRate) +
                            '\n';
                for (const TAudioStream* a = f->FirstAudio.get(); a; a = a->Next.get())
                    text += "AUDIO " + QByteArray::number(a->SampleRate) + '|' +
                            QByteArray::number(a->Channels) + '|' +
                            QByteArray::number(a->FormatTag) + '\n';
            }
        }
    }
    file.write(text);
    return path;
}

void BM_ImportThroughPlugin(benchmark::State& state) {
    const QString source = ImportSource();
    const QString library = Library("sample_import");
    // Static, so the prompts outlive every target base built with a pointer to them.
    static TSilentPrompts prompts;
    RunPaired(
        state, 3.0,
        [&] {
            // A fresh empty base on each iteration, so films imported earlier do not add to the
            // count checked below.
            TFilmClass target(QString(), false, QStringLiteral("import"), nullptr, &prompts);
            const double seconds = Seconds([&] { RunImport(target, library, source, {}); });
            if (target.Films.size() != Base().Films.size())
                state.SkipWithError("the import did not deliver every film");
            return seconds;
        },
        [&] {
            TFilmClass target(QString(), false, QStringLiteral("copy"), nullptr, &prompts);
            return Seconds([&] {
                for (const auto& film : Base().Films) {
                    // Each copy starts as a cleared new film, takes the source film's content, and
                    // gets the next id after the target's LastFilmId.
                    auto copy = NewFilm();
                    ClearFilm(*copy);
                    CopyFilmInto(*film, *copy, QString());
                    copy->FilmId = ++target.LastFilmId;
                    target.Films.push_back(std::move(copy));
                }
            });
        });
}

} // namespace

// Three iterations each, since every one writes or builds all 100,000 films.
BENCHMARK(BM_ExportThroughPlugin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportThroughPlugin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
