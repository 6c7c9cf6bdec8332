#pragma once
// The film commands of the main window that work on one base without a
// dialog: copying and restoring the first selected film, purging the
// recycle bin, the show-deleted switch and the search entry "Поиск" of the
// filter box. The main window asks the user; these routines do the work.
#include <QString>

class TFilmClass;
struct TFilmType;

// The text of the filter box's search entry.
inline const QString SearchEntryText = QStringLiteral("Поиск");

// The copy of the first selected film: a new record (never stored, next film
// id) appended to the base, listed in the disk-number index, given a node
// when it matches the filter, then focused and selected. A description that
// cannot be read leaves the copy without it, with a warning. Null when the
// tree has no nodes or no selected node.
TFilmType* CopyFirstSelectedFilm(TFilmClass& base);

// Restores the first selected film: status 0, out of the recycle bin, back
// in the disk-number index, a node when it has none and matches the filter.
// Null when nothing is selected.
TFilmType* RestoreFirstSelectedFilm(TFilmClass& base);

// Frees every film of the recycle bin: each leaves the tree and the bin, and
// every other holder hears of it (TFilmRelease), first; the next save
// rewrites the whole file. Progress goes through the host. False, with
// nothing done, while films may not be freed (a comparison runs).
bool ReindexBase(TFilmClass& base);

// The show-deleted switch: films of the recycle bin shown in the tree or
// not; the filter is applied again (it may raise EConvertError: the switch
// then stays as it was).
void SetShowDeleted(TFilmClass& base, bool show);

// The search entry is the item holding a TSearchSave; a saved mask that is
// merely named "Поиск" is not one. Returns its index, -1 when there is none.
int SearchEntryIndex(const TFilmClass& base);
// Removes the search entry; returns its expression ("" without one). When
// it was the selected item, no item is selected afterwards.
QString TakeSearchEntry(TFilmClass& base);
// Replaces the search entry by one holding Expression, appended as the last
// item "Поиск", selects it and applies the filter (which may raise
// EConvertError; the item whose films the tree shows is selected again).
void ApplySearchEntry(TFilmClass& base, const QString& expression);

// The case-insensitive text search over titles and details.
QString TextSearchExpression(const QString& text);
// Why a text cannot be searched ("" when it can): the filter language has no
// escape, so a "]" would end the value and turn the rest into filter syntax.
QString TextSearchRefusal(const QString& text);
