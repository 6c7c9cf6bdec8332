#pragma once
// Comparing two bases by their titles, and filling a base with copies of the
// films of another: the comparison's result bases and the transfer mode's
// partner take them as new records.
#include "base/FilmTypes.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <vector>

class TFilmClass;

// A title as the comparison sees it: bytes up to 0x20 cut from both ends,
// upper-cased with the Windows-1251 table.
QByteArray CompareTitleKey(const QByteArray& title);

// Which films of each list the other list lacks, in film-list order. Two
// films match when some title of one (the second titles with SecondTitles,
// else the original ones) has the key of some title of the other; a film
// without such titles matches nothing. Every record takes part, recycled
// and superseded ones too. Each title is keyed once and looked up in a hash
// set, so the work grows with the number of titles. Progress, when set, is
// told the films done so far (both lists together) now and then; it returns
// false to stop, and the result is then empty.
struct TCompareResult {
    std::vector<const TFilmType*> MissingInB; // films of A that B lacks
    std::vector<const TFilmType*> MissingInA; // films of B that A lacks
    bool Stopped = false;
};
TCompareResult CompareFilmLists(const TFilmList& a, const TFilmList& b, bool secondTitles,
                                const std::function<bool(int done)>& progress = {});

// Appends deep copies of Films (records of Source) to Target as new records:
// status 0, never stored, the next film ids of Target, descriptions read from
// Source's file when not in memory; they join Target's disk-number index in
// one pass. Step, when set, is told the number of films copied so far after
// each film. Returns the copies, and in Failures the titles of the films
// whose description could not be read (those copies have none).
std::vector<TFilmType*> AppendFilmCopies(TFilmClass& target, const TFilmClass& source,
                                         const std::vector<const TFilmType*>& films,
                                         QStringList& failures,
                                         const std::function<void(int done)>& step = {});
// The two halves of AppendFilmCopies, for a caller that checks the copies
// before any joins its base: the copies as new never-stored records (no film
// id yet), then appending them to Target with its next film ids.
TFilmList CopyFilmsAsNew(const TFilmClass& source, const std::vector<const TFilmType*>& films,
                         QStringList& failures, const std::function<void(int done)>& step = {});
std::vector<TFilmType*> AppendNewFilms(TFilmClass& target, TFilmList copies);

// The warning that names the films copied without their descriptions.
QString CopyFailuresText(const QStringList& failures);

// The captions of the comparison's result bases for bases A and B.
QString CompareResultCaption1(const QString& captionA, const QString& captionB);
QString CompareResultCaption2(const QString& captionA, const QString& captionB);
