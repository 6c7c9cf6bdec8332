#pragma once
// Bases of the older versions the program converts, for the conversion
// benchmarks: the films of GenerateBase in the 3.05f layout (untagged
// records, descriptions kept as they are) or the 3.06a layout (tagged
// records, descriptions as compressed RTF texts). The same count and seed
// give the same file.
#include "base/FilmTypes.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class TBenchRandom;

// The compressed RTF text of a generated 3.06a description: a bold title,
// plot paragraphs in Windows-1251, a coloured line and in most films a JPEG
// picture written in hex.
QByteArray GenerateRtfDescription(TBenchRandom& random, const QString& title);

// Replaces the descriptions of Films with those of a 3.06a base made with
// Seed.
void GiveRtfDescriptions(TFilmList& films, uint64_t seed = 2004);

// Writes Films as a base of Version (0x305F or 0x306A). 3.06a films get the
// RTF descriptions of GenerateRtfDescription in place of their own.
void WriteOldBase(int32_t version, TFilmList films, const QString& fileName, uint64_t seed);

// The file of an old base of Count films, generated the first time it is
// asked for and reused afterwards; benchmarks copy it before converting.
QString CachedOldBase(int32_t version, int count, uint64_t seed = 2004);
