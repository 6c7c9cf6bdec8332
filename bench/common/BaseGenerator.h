#pragma once
// Whole bases for benchmarks: the films of GenerateFilms completed with the
// other detail lines, descriptions of about 1-3 KB compressed and superseded
// versions that repeat the titles of their newer film, written as a real base
// file through the base writer. The same count and seed give the same file.
#include "base/FilmTypes.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class TFilmClass;
class TPrompts;

// The films of a base of Count records, recycled and superseded ones
// included, each with its description in memory.
TFilmList GenerateBase(int count, uint64_t seed = 1);

// Writes the films as a new base file (a full rewrite); an existing file is
// replaced only once the new one is complete. Raises the writer's file errors.
void WriteGeneratedBase(TFilmList films, const QString& fileName);

// The folder where benchmark bases are kept: $KINO_BENCH_DATA, else
// "bench-data" beside the running program. Created when missing.
QString BenchDataDir();

// The file of a base of Count films made with Seed, generated the first time
// it is asked for and reused afterwards; benchmarks only read it.
QString CachedBase(int count, uint64_t seed = 2004);

// The whole file (the reference of opening a base); raises EFOpenError.
QByteArray ReadAll(const QString& fileName);

// The bytes of text a base file holds outside its descriptions: titles,
// detail lines, disk labels and file systems, codec names and file names.
int64_t FilmTextBytes(const TFilmList& films);

// An unnamed base object with the default settings of a new base and the
// films of GenerateBase(Count), not yet filtered into its list.
std::unique_ptr<TFilmClass> GeneratedBaseObject(int count, TPrompts* prompts = nullptr);
