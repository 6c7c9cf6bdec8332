#include "base/DiskIndex.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

namespace {

bool Holds(const TDiskIndexEntry& entry, const TFilmType* film) {
    return std::find(entry.Films.begin(), entry.Films.end(), film) != entry.Films.end();
}

// Appends the film unless the entry holds it already: a film is listed once
// per number.
void AddOnce(TDiskIndexEntry& entry, TFilmType* film) {
    if (!Holds(entry, film))
        entry.Films.push_back(film);
}

// The place of Number in a sorted index: the first entry not below it.
TDiskIndex::iterator LowerBound(TDiskIndex& index, int32_t number) {
    return std::lower_bound(index.begin(), index.end(), number,
                            [](const auto& entry, int32_t n) { return entry->Number < n; });
}

// Takes the film out of the entries of its disks' numbers; true when one of
// them is left empty.
bool Unlist(TDiskIndex& index, const TFilmType* film) {
    bool emptied = false;
    for (const auto& disk : film->Disks) {
        const int32_t number = disk->Number;
        if (number == -1)
            continue;
        auto it = LowerBound(index, number);
        if (it == index.end() || (*it)->Number != number)
            continue;
        std::erase((*it)->Films, film);
        emptied = emptied || (*it)->Films.empty();
    }
    return emptied;
}

void DropEmptyEntries(TDiskIndex& index) {
    std::erase_if(index, [](const auto& entry) { return entry->Films.empty(); });
}

// Adds the films the entry does not list yet: a short entry is searched,
// a long one gets a set.
void MergeInto(TDiskIndexEntry& entry, const std::vector<TFilmType*>& films) {
    if (entry.Films.size() + films.size() <= 64) {
        for (TFilmType* film : films)
            AddOnce(entry, film);
        return;
    }
    std::unordered_set<const TFilmType*> listed(entry.Films.begin(), entry.Films.end());
    for (TFilmType* film : films)
        if (listed.insert(film).second)
            entry.Films.push_back(film);
}

using TNumberedFilms = std::vector<std::pair<int32_t, TFilmType*>>;

// Lists each film of Pairs (number and film, by number) under its number:
// in the entry among the first Built ones, else in a new entry at the end.
// With Once a film the entry lists already is left out; without, only a
// film listed by this call is (the films are new to the index).
void AddPairs(TDiskIndex& index, std::ptrdiff_t built, const TNumberedFilms& pairs, bool once) {
    std::vector<TFilmType*> group;
    for (size_t i = 0; i < pairs.size();) {
        const int32_t number = pairs[i].first;
        const auto end = index.begin() + built;
        const auto it =
            std::lower_bound(index.begin(), end, number,
                             [](const auto& entry, int32_t n) { return entry->Number < n; });
        TDiskIndexEntry* entry = nullptr;
        if (it != end && (*it)->Number == number) {
            entry = it->get();
        } else {
            // New numbers go to the end and are sorted in with one merge.
            entry = NewDiskEntry(number, &index);
        }
        if (once) {
            group.clear();
            for (; i < pairs.size() && pairs[i].first == number; ++i)
                group.push_back(pairs[i].second);
            MergeInto(*entry, group);
            continue;
        }
        const size_t before = entry->Films.size();
        for (; i < pairs.size() && pairs[i].first == number; ++i) {
            TFilmType* film = pairs[i].second;
            if (std::find(entry->Films.begin() + std::ptrdiff_t(before), entry->Films.end(),
                          film) == entry->Films.end())
                entry->Films.push_back(film);
        }
    }
}

} // namespace

TDiskIndexEntry* FindDiskEntry(int32_t number, TDiskIndex* index) {
    if (!index)
        return nullptr;
    for (const auto& entry : *index)
        if (entry->Number == number)
            return entry.get();
    return nullptr;
}

TDiskIndexEntry* NewDiskEntry(int32_t number, TDiskIndex* index) {
    if (!index)
        return nullptr;
    auto entry = std::make_unique<TDiskIndexEntry>();
    entry->Number = number;
    index->push_back(std::move(entry));
    return index->back().get();
}

void AddFilmToDiskIndex(TDiskIndex* index, TFilmType* film, bool sort) {
    if (!index || !film)
        return;
    for (const auto& disk : film->Disks) {
        if (disk->Number == -1)
            continue;
        if (sort) {
            // The index is kept sorted: one binary search per disk, and a new
            // entry goes straight to its place.
            auto it = LowerBound(*index, disk->Number);
            if (it == index->end() || (*it)->Number != disk->Number) {
                auto entry = std::make_unique<TDiskIndexEntry>();
                entry->Number = disk->Number;
                it = index->insert(it, std::move(entry));
            }
            AddOnce(**it, film);
            continue;
        }
        TDiskIndexEntry* entry = FindDiskEntry(disk->Number, index);
        if (!entry)
            entry = NewDiskEntry(disk->Number, index);
        AddOnce(*entry, film);
    }
}

namespace {

// Lists the films under their numbers in a built index, which stays built;
// see AddPairs for Once.
void ListFilms(TDiskIndex* index, const std::vector<TFilmType*>& films, bool once) {
    if (!index)
        return;
    TNumberedFilms pairs;
    for (TFilmType* film : films)
        if (film)
            for (const auto& disk : film->Disks)
                if (disk->Number != -1)
                    pairs.emplace_back(disk->Number, film);
    // By number, each film in the order given; a film with two disks of one
    // number is listed once.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    const auto built = std::ptrdiff_t(index->size());
    // The built entries and the new ones (which came sorted) merge once.
    const auto merge = [index, built] {
        std::inplace_merge(index->begin(), index->begin() + built, index->end(),
                           [](const auto& x, const auto& y) { return x->Number < y->Number; });
    };
    try {
        AddPairs(*index, built, pairs, once);
    } catch (...) {
        // Out of memory midway: the index stays sorted and lists some of the
        // films, none under a number left without films.
        index->erase(std::remove_if(index->begin() + built, index->end(),
                                    [](const auto& entry) { return entry->Films.empty(); }),
                     index->end());
        merge();
        throw;
    }
    merge();
}

} // namespace

void AddFilmsToDiskIndex(TDiskIndex* index, const std::vector<TFilmType*>& films) {
    ListFilms(index, films, false);
}

void AddMissingFilmsToDiskIndex(TDiskIndex* index, const std::vector<TFilmType*>& films) {
    ListFilms(index, films, true);
}

void RemoveFilmFromDiskIndex(TDiskIndex* index, const TFilmType* film) {
    if (!index || !film)
        return;
    // An entry left empty is found again by its number: one film costs no
    // look at every entry.
    for (const auto& disk : film->Disks) {
        const int32_t number = disk->Number;
        if (number == -1)
            continue;
        auto it = LowerBound(*index, number);
        if (it == index->end() || (*it)->Number != number)
            continue;
        std::erase((*it)->Films, film);
        if ((*it)->Films.empty())
            index->erase(it);
    }
}

void BuildDiskIndex(TDiskIndex* index) {
    if (!index)
        return;
    // The numbers sorted as bare values with their places (so entries of one
    // number stay in the order they had), then one pass that keeps the first
    // entry of each number and gives it the films of the others.
    std::vector<std::pair<int32_t, uint32_t>> keys;
    keys.reserve(index->size());
    for (size_t i = 0; i < index->size(); ++i)
        keys.emplace_back((*index)[i]->Number, uint32_t(i));
    std::sort(keys.begin(), keys.end());
    TDiskIndex built;
    built.reserve(keys.size());
    std::vector<TFilmType*> others;
    for (size_t i = 0; i < keys.size();) {
        size_t end = i + 1;
        while (end < keys.size() && keys[end].first == keys[i].first)
            ++end;
        std::unique_ptr<TDiskIndexEntry> first = std::move((*index)[keys[i].second]);
        if (end - i > 1) {
            others.clear();
            for (size_t k = i + 1; k < end; ++k) {
                const auto& films = (*index)[keys[k].second]->Films;
                others.insert(others.end(), films.begin(), films.end());
            }
            MergeInto(*first, others);
        }
        built.push_back(std::move(first));
        i = end;
    }
    *index = std::move(built);
}

void RemoveFilmsFromDiskIndex(TDiskIndex* index, const std::vector<TFilmType*>& films) {
    if (!index)
        return;
    bool emptied = false;
    for (const TFilmType* film : films)
        if (film && Unlist(*index, film))
            emptied = true;
    // Entries left empty go in one pass, not one shift of the index each.
    if (emptied)
        DropEmptyEntries(*index);
}

void SortDiskIndex(TDiskIndex& index, int first, int last) {
    // Recurses into the smaller part and loops over the larger one, so the
    // depth stays logarithmic whatever the order.
    while (first < last) {
        const int32_t pivot = index[size_t(first + (last - first) / 2)]->Number;
        int i = first;
        int j = last;
        do {
            while (index[size_t(i)]->Number < pivot)
                ++i;
            while (index[size_t(j)]->Number > pivot)
                --j;
            if (i <= j) {
                std::swap(index[size_t(i)], index[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - first < last - i) {
            if (first < j)
                SortDiskIndex(index, first, j);
            first = i;
        } else {
            if (i < last)
                SortDiskIndex(index, i, last);
            last = j;
        }
    }
}

int32_t FreeDiskNumber(const TDiskIndex* index) {
    if (!index)
        return -1;
    if (index->empty())
        return 0;
    int64_t prev = index->front()->Number < 1 ? index->front()->Number : -1;
    for (const auto& entry : *index) {
        if (entry->Number > prev + 1)
            return int32_t(entry->Number - 1);
        prev = entry->Number;
    }
    if (prev + 1 > std::numeric_limits<int32_t>::max())
        return -1;
    return int32_t(prev + 1);
}

bool RenumberDisk(int32_t oldNumber, int32_t newNumber, TDiskIndex* index) {
    if (!index || newNumber == oldNumber)
        return false;
    const auto oldAt = std::find_if(index->begin(), index->end(), [oldNumber](const auto& entry) {
        return entry->Number == oldNumber;
    });
    if (oldAt == index->end())
        return false;
    TDiskIndexEntry& old = **oldAt;
    // What takes memory is made before a film changes: out of memory, the
    // films and the index stay as they were.
    TDiskIndexEntry* target = newNumber == -1 ? nullptr : FindDiskEntry(newNumber, index);
    TDiskIndexEntry joined;
    if (target) {
        joined.Films = target->Films;
        MergeInto(joined, old.Films);
    }
    // From here on nothing allocates.
    for (TFilmType* film : old.Films) {
        for (const auto& disk : film->Disks)
            if (disk->Number == oldNumber)
                disk->Number = newNumber;
        film->RecordDirty = 1;
        film->FixedDirty = 0;
    }
    if (target || newNumber == -1) {
        if (target)
            target->Films.swap(joined.Films);
        index->erase(oldAt);
        return true;
    }
    // A free number: the entry takes it and moves to its sorted place.
    const auto to = LowerBound(*index, newNumber);
    old.Number = newNumber;
    if (to > oldAt)
        std::rotate(oldAt, oldAt + 1, to);
    else
        std::rotate(to, oldAt, oldAt + 1);
    return true;
}
