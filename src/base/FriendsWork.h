#pragma once
// The friends of a base and the three links of its films to them (lent to,
// ordered by, to be recorded for), without the windows: new ids, deleting a
// friend, the film lists of the manager's pages, lending and taking back,
// the incremental search over a sorted title list, and the counts of the
// lent-films panel.
#include "base/FilmTypes.h"

#include <QStringList>
#include <vector>

class TFilmClass;

// The link a manager page works on, by the page's Tag.
enum class TFriendLink { Lent = 1, Requested = 2, Record = 3 };

int32_t& LinkOf(TFilmType& film, TFriendLink link);
int32_t LinkOf(const TFilmType& film, TFriendLink link);
TDateTime& LinkDateOf(TFilmType& film, TFriendLink link);

// A film of the collection: neither in the recycle bin nor a superseded
// version. Only these are listed, counted, exported and lent.
inline bool InCollection(const TFilmType& film) {
    return film.Status == FilmStatusNormal;
}

// The title a list shows: the first original title or the first second one.
QString FriendFilmTitle(const TFilmType& film, bool original);

// The smallest positive id that no friend has and no film link holds, so a
// new friend never inherits films; 0 when every id is taken.
int32_t NewFriendID(const std::vector<TOneFriend>& friends, const TFilmList& films);

// Friends read from a file: an id that is not positive or repeats an earlier
// one takes the smallest positive id no friend has and no film link (of
// Films, when given) holds, so every friend is told apart and none
// inherits films. Returns whether any id changed.
bool RepairFriendIds(std::vector<TOneFriend>& friends, const TFilmList* films);

// The films (any state) with a link to the id.
int CountFriendLinks(const TFilmList& films, int32_t id);
// The question "Удалить" asks.
QString DeleteFriendQuestion(const QString& name, int linkedFilms);
// Removes friend Index from the base: its links in every film are cleared
// (the dates stay), those films are marked changed and the base modified
// when any was linked.
void DeleteFriend(TFilmClass& base, size_t index);

// The fixed part of a stored film changed (unless the whole record is
// written anew anyway).
void MarkFixedChanged(TFilmType& film);

// One manager page for a friend: the films linked to it and those whose link
// is free, both in collection order.
struct TFriendPage {
    std::vector<TFilmType*> Friend;
    std::vector<TFilmType*> Collection;
};
TFriendPage FillFriendPage(const TFilmList& films, TFriendLink link, int32_t friendId);

// Send: the link takes the friend with the date now. Take back: the link
// is freed, its date kept. Date: a new date for the link. Each marks the film
// changed and the base modified.
void SendFilm(TFilmClass& base, TFilmType& film, TFriendLink link, int32_t friendId);
void TakeBackFilm(TFilmClass& base, TFilmType& film, TFriendLink link);
void SetLinkDate(TFilmClass& base, TFilmType& film, TFriendLink link, TDateTime date);

// The incremental search of a sorted list: from the line after Start (from
// the first line when that one already sorts after Text) forward to the
// first line that begins with Text (the code page's upper-casing, "ё" as
// "е", as the list sorts), -1 on a line that sorts after Text (the display
// collator) or the end.
int FindPrefix(const QStringList& lines, int start, const QString& text);

// The search field of a manager page: its text, caret and selection, and
// what a key does to it and to the list.
struct TSearchField {
    QString Text;
    int Cursor = 0;
    int SelStart = -1; // -1: nothing selected
    int SelLength = 0;
};
struct TSearchResult {
    TSearchField Field;
    int Position = -1;  // the search position (list line), -1 none
    int Mark = -1;      // the line to mark, -1 none
    bool ToTop = false; // the list's first line becomes current, scrolled to the top
    bool Accepted = false;
};
// A printable character typed at Position (the list's current line).
TSearchResult SearchKeyChar(const QStringList& lines, const TSearchField& field, int position,
                            QChar ch);
// Backspace (or another control character when Backspace is false).
TSearchResult SearchKeyControl(const QStringList& lines, const TSearchField& field, int position,
                               bool backspace);
// Ctrl+Enter: the next line that begins with the text, else the first line.
TSearchResult SearchNext(const QStringList& lines, const TSearchField& field, int position);

// The films an imported friends file lists: for each film of the collection
// whose first original and second titles are a listed pair, LentTo and
// LentDate of the pair (the last listing of a pair wins); the films are
// marked changed. One pass over the films through a hash of the pairs.
// Returns whether any film was lent.
struct TListedPair {
    QString Original;
    QString Second;
    int32_t FriendId = 0;
    TDateTime Date = 0;
};
bool LendListedFilms(const TFilmList& films, const std::vector<TListedPair>& listed);

// The lent-films panel: the films lent to a friend and the counts.
struct TLentCounts {
    int Films = 0; // every lent film of the collection
    int Disks = 0;
    int FriendFilms = 0;
    int FriendDisks = 0;
    std::vector<TFilmType*> List; // the friend's films
};
TLentCounts CountLentFilms(const TFilmList& films, int32_t friendId);
QString LentGroupCaption(const TLentCounts& counts);
QString LentWindowCaption(const TLentCounts& counts);

// Dates of the friends file: "dd.MM.yyyy H:mm:ss", the time left out at
// midnight; read as "d.M.yyyy" with an optional "H:mm" or "H:mm:ss".
QString FriendDateText(TDateTime value);
bool ParseFriendDate(const QString& text, TDateTime& value);
