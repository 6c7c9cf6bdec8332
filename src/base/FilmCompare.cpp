/*
 * Compares two film lists by normalized title keys and copies films of one base into another as
 * new records. KeysOf keys each film's chosen titles once, and SetOf pools one list's keys into a
 * hash set. CompareFilmLists then checks each film's keys against the other list's set in two
 * passes that share one progress counter. CopyFilmsAsNew makes detached deep copies,
 * AppendNewFilms numbers them and indexes them in the target, and AppendFilmCopies chains the two
 * steps.
 */
#include "base/FilmCompare.h"

#include "base/DiskIndex.h"
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/Win1251.h"

#include <unordered_set>

namespace {

// Lets QByteArray key a std::unordered_set by hashing with Qt's qHash.
struct TKeyHash {
    size_t operator()(const QByteArray& key) const noexcept { return qHash(key); }
};
using TKeySet = std::unordered_set<QByteArray, TKeyHash>;

// With secondTitles set, the translated titles are compared; otherwise the original ones are.
const TStrList& TitlesOf(const TFilmType& film, bool secondTitles) {
    return secondTitles ? film.TranslatedTitles : film.OriginalTitles;
}

// The keys of every title of every film, film by film.
std::vector<std::vector<QByteArray>> KeysOf(const TFilmList& films, bool secondTitles) {
    // keys[i] belongs to films[i], and the passes below rely on this index alignment.
    std::vector<std::vector<QByteArray>> keys(films.size());
    for (size_t i = 0; i < films.size(); ++i) {
        const TStrList& titles = TitlesOf(*films[i], secondTitles);
        keys[i].reserve(size_t(titles.Count()));
        for (int t = 0; t < titles.Count(); ++t)
            keys[i].push_back(CompareTitleKey(titles.GetBytes(t)));
    }
    return keys;
}

// Reserving the total key count avoids rehashing. Duplicate keys collapse, so the set can end up
// smaller than the count.
TKeySet SetOf(const std::vector<std::vector<QByteArray>>& keys) {
    TKeySet set;
    size_t count = 0;
    for (const auto& film : keys)
        count += film.size();
    set.reserve(count);
    for (const auto& film : keys)
        set.insert(film.begin(), film.end());
    return set;
}

} // namespace

QByteArray CompareTitleKey(const QByteArray& title) {
    qsizetype first = 0;
    qsizetype last = title.size();
    // Bytes up to 0x20 are spaces and control characters. For example, "  abc\t" keys as "ABC". A
    // title made only of such bytes gives an empty key, which equals every other empty key.
    while (first < last && uchar(title[first]) <= 0x20)
        ++first;
    while (last > first && uchar(title[last - 1]) <= 0x20)
        --last;
    // Upper-casing works byte by byte through the Windows-1251 table, so keys are raw 1251 bytes
    // and not Unicode text.
    QByteArray key(title.constData() + first, last - first);
    for (char& c : key)
        c = char(Win1251::UpCaseByte(uchar(c)));
    return key;
}

TCompareResult CompareFilmLists(const TFilmList& a, const TFilmList& b, bool secondTitles,
                                const std::function<bool(int done)>& progress) {
    TCompareResult result;
    const auto keysA = KeysOf(a, secondTitles);
    const auto keysB = KeysOf(b, secondTitles);
    const TKeySet setA = SetOf(keysA);
    const TKeySet setB = SetOf(keysB);
    // A film is found when one of its keys is among the other list's keys:
    // exactly the films that some pair of the pairwise comparison marks.
    auto found = [](const std::vector<QByteArray>& keys, const TKeySet& other) {
        for (const QByteArray& key : keys)
            if (other.count(key))
                return true;
        return false;
    };
    // done counts films of both lists together, so the second pass carries on from the first
    // pass's count.
    int done = 0;
    auto pass = [&](const TFilmList& films, const std::vector<std::vector<QByteArray>>& keys,
                    const TKeySet& other, std::vector<const TFilmType*>& missing) {
        for (size_t i = 0; i < films.size(); ++i) {
            if (!found(keys[i], other))
                missing.push_back(films[i].get());
            ++done;
            // Progress is asked only when done is a multiple of 1024. A false answer ends the pass
            // at once.
            if (progress && (done & 1023) == 0 && !progress(done))
                return false;
        }
        return true;
    };
    // A stop in the first pass skips the second. Progress is also asked once with the final count.
    // Any false answer throws away the partial lists, leaving an empty result with Stopped set.
    if (!pass(a, keysA, setB, result.MissingInB) || !pass(b, keysB, setA, result.MissingInA) ||
        (progress && !progress(done))) {
        result = TCompareResult();
        result.Stopped = true;
    }
    return result;
}

TFilmList CopyFilmsAsNew(const TFilmClass& source, const std::vector<const TFilmType*>& films,
                         QStringList& failures, const std::function<void(int done)>& step) {
    TFilmList copies;
    copies.reserve(films.size());
    for (const TFilmType* film : films) {
        std::unique_ptr<TFilmType> copy;
        try {
            DuplicateFilm(*film, copy, source.FileName);
        } catch (const Exception& e) {
            // The copy is complete but for its description.
            failures << film->TranslatedTitles.Get(0) + QStringLiteral(": ") + e.Message();
        }
        // Offsets of -1 and these dirty flags make the copy a never-stored record of its new base,
        // since the source's offsets point into the other file.
        copy->RecordOffset = -1;
        copy->RecordEnd = -1;
        copy->RecordDirty = 1;
        copy->FixedDirty = 0;
        copies.push_back(std::move(copy));
        // step gets the running count, including films whose description failed; for example, it
        // gets 3 after the third film.
        if (step)
            step(int(copies.size()));
    }
    return copies;
}

std::vector<TFilmType*> AppendNewFilms(TFilmClass& target, TFilmList copies) {
    std::vector<TFilmType*> added;
    added.reserve(copies.size());
    target.Films.reserve(target.Films.size() + copies.size());
    for (auto& copy : copies) {
        // Ids continue from LastFilmId: with LastFilmId 41, three copies get 42, 43 and 44, and
        // LastFilmId ends at 44.
        copy->FilmId = ++target.LastFilmId;
        added.push_back(copy.get());
        target.Films.push_back(std::move(copy));
    }
    // The pointers taken before each move stay valid because only ownership passed into
    // target.Films. All the copies join the disk index in one call.
    AddFilmsToDiskIndex(&target.DiskIndex, added);
    return added;
}

std::vector<TFilmType*> AppendFilmCopies(TFilmClass& target, const TFilmClass& source,
                                         const std::vector<const TFilmType*>& films,
                                         QStringList& failures,
                                         const std::function<void(int done)>& step) {
    return AppendNewFilms(target, CopyFilmsAsNew(source, films, failures, step));
}

QString CopyFailuresText(const QStringList& failures) {
    return QStringLiteral("Описания этих фильмов не удалось прочитать, "
                          "фильмы скопированы без них:\n") +
           failures.join('\n');
}

QString CompareResultCaption1(const QString& captionA, const QString& captionB) {
    return QStringLiteral("Сравнение. В ") + captionB + QStringLiteral(" нет фильмов из ") +
           captionA;
}

QString CompareResultCaption2(const QString& captionA, const QString& captionB) {
    return QStringLiteral("Сравнение. В ") + captionA + QStringLiteral(" нет фильмов из базы ") +
           captionB;
}
