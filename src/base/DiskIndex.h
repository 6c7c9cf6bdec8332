#pragma once
// The disk-number index of a base: for every disk number in use, the films
// that have a disk with that number. It proposes free numbers for new disks,
// lists the films of one disk and moves all films of a disk to another number.
//
// Once built, and after every maintained change, the index has one entry per
// number found on some disk of the base's films (recycled and superseded films
// included; -1, "no number", never appears), sorted by number ascending; a film
// is listed once under each of its numbers, and no entry is empty.
//
// Every routine takes the index of a base and does nothing on a null index.
#include "base/FilmTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TDiskIndexEntry {
    int32_t Number = 0;
    std::vector<TFilmType*> Films; // not owned: the base's Films list owns them
};

using TDiskIndex = std::vector<std::unique_ptr<TDiskIndexEntry>>;

// The first entry with that number, nullptr when none.
TDiskIndexEntry* FindDiskEntry(int32_t number, TDiskIndex* index);
// A new empty entry appended at the end (unsorted).
TDiskIndexEntry* NewDiskEntry(int32_t number, TDiskIndex* index);
// Lists the film under each number of its disks. With Sort the index is a
// built (sorted) one and stays so: each number is found, or its new entry
// placed, by binary search. Without it entries are appended (the base reader
// adds every film unsorted and then calls BuildDiskIndex once).
void AddFilmToDiskIndex(TDiskIndex* index, TFilmType* film, bool sort);
// Lists many films new to a built index at once: their numbers are sorted
// once and merged into the index, which stays built.
void AddFilmsToDiskIndex(TDiskIndex* index, const std::vector<TFilmType*>& films);
// Lists the films in a built index under those of their numbers they are
// not listed under yet; what the index lists stays. Cut short (out of
// memory), the index stays built and keeps what it listed.
void AddMissingFilmsToDiskIndex(TDiskIndex* index, const std::vector<TFilmType*>& films);
// Takes the film out of the entries of its disks' numbers (found by binary
// search in the built index) and drops entries left empty. Call it before the film's disk numbers
// change or the film is freed: it looks the film up under the numbers it carries now.
void RemoveFilmFromDiskIndex(TDiskIndex* index, const TFilmType* film);
// The same for many films at once; entries left empty go in one pass.
void RemoveFilmsFromDiskIndex(TDiskIndex* index, const std::vector<TFilmType*>& films);
// Merges entries of equal numbers into the first one and sorts the index.
void BuildDiskIndex(TDiskIndex* index);
// Sorts entries First..Last by number (quicksort, middle pivot).
void SortDiskIndex(TDiskIndex& index, int first, int last);
// A number for a new disk on the sorted index: 0 for an empty index, else the
// highest number of the first gap (counting from 0, or from the lowest number
// when that is below 1), else the last number + 1. -1 for a null index, or
// when no number is left above the last.
int32_t FreeDiskNumber(const TDiskIndex* index);
// Gives every disk numbered OldNumber the number NewNumber in all films of
// that entry (NewNumber -1 takes the number away), marks those films for a
// full rewrite and keeps the index built. Returns true when something changed;
// the caller then marks the base modified. Out of memory, nothing changed.
bool RenumberDisk(int32_t oldNumber, int32_t newNumber, TDiskIndex* index);
