/*
 * Maps each friend link kind to a film's id and date fields, and builds the manager-page
 * operations on top of that mapping. New friend ids are chosen, and ids read from a file are
 * repaired, so that no id collides with a friend or with a film link. Deleting, lending, taking
 * back and redating a film mark it with MarkFixedChanged, and the calls that take a base also set
 * it modified. The search functions are pure: they take the field's state and the list position
 * and return the new state, so the window only applies a TSearchResult.
 */
#include "base/FriendsWork.h"

#include "base/FilmClass.h"
#include "base/FilmModel.h"
#include "base/Win1251.h"

#include <QHash>
#include <QRegularExpression>
#include <unordered_set>

// Lent, and any value outside the three named ones, falls through to LentTo, so this always
// returns a valid reference.
int32_t& LinkOf(TFilmType& film, TFriendLink link) {
    switch (link) {
    case TFriendLink::Requested:
        return film.RequestedBy;
    case TFriendLink::Record:
        return film.RecordFor;
    case TFriendLink::Lent:
        break;
    }
    return film.LentTo;
}

// Reuses the mutable overload; the result is returned by value, so nothing is written through the
// cast.
int32_t LinkOf(const TFilmType& film, TFriendLink link) {
    return LinkOf(const_cast<TFilmType&>(film), link);
}

// Like LinkOf: Lent and any other value give LentDate.
TDateTime& LinkDateOf(TFilmType& film, TFriendLink link) {
    switch (link) {
    case TFriendLink::Requested:
        return film.RequestDate;
    case TFriendLink::Record:
        return film.RecordDate;
    case TFriendLink::Lent:
        break;
    }
    return film.LentDate;
}

QString FriendFilmTitle(const TFilmType& film, bool original) {
    return original ? film.OriginalTitles.Get(0) : film.TranslatedTitles.Get(0);
}

// Friend ids count whatever their sign; film links count only when positive, so an id still held
// by a film is never handed out again.
int32_t NewFriendID(const std::vector<TOneFriend>& friends, const TFilmList& films) {
    std::unordered_set<int32_t> used;
    used.reserve(friends.size() + 16);
    for (const TOneFriend& f : friends)
        used.insert(f.Id);
    for (const auto& film : films)
        for (int32_t id : {film->LentTo, film->RequestedBy, film->RecordFor})
            if (id > 0)
                used.insert(id);
    // Among the first used.size() + 1 positive numbers one is free.
    const int64_t limit = std::min<int64_t>(int64_t(used.size()) + 1, INT32_MAX);
    // By pigeonhole the scan always ends early: used = {1, 2, 4} gives limit 4 and returns 3; used
    // = {1, 2, 3} returns 4.
    for (int64_t id = 1; id <= limit; ++id)
        if (!used.count(int32_t(id)))
            return int32_t(id);
    // Reached only when the limit is capped at INT32_MAX and every id up to it is used.
    return 0;
}

bool RepairFriendIds(std::vector<TOneFriend>& friends, const TFilmList* films) {
    // Holds every positive friend id, not just the valid ones, so a reassigned friend can never
    // take the id of a later friend that keeps its own.
    std::unordered_set<int32_t> taken;
    for (const TOneFriend& f : friends)
        if (f.Id > 0)
            taken.insert(f.Id);
    if (films)
        for (const auto& film : *films)
            for (int32_t id : {film->LentTo, film->RequestedBy, film->RecordFor})
                if (id > 0)
                    taken.insert(id);
    // The ids given so far, in list order; the first friend with a positive id keeps it.
    std::unordered_set<int32_t> seen;
    int32_t next = 1;
    bool changed = false;
    for (TOneFriend& f : friends) {
        if (f.Id > 0 && seen.insert(f.Id).second)
            continue;
        // Next only grows: every number it passes is taken or seen, and both sets only grow. For
        // ids {3, 3, 0} with no films the result is {3, 1, 2}.
        while (taken.count(next) || seen.count(next))
            ++next;
        f.Id = next;
        seen.insert(next);
        changed = true;
    }
    return changed;
}

// A film with the id in two links still counts once.
int CountFriendLinks(const TFilmList& films, int32_t id) {
    int count = 0;
    for (const auto& film : films)
        if (film->LentTo == id || film->RequestedBy == id || film->RecordFor == id)
            ++count;
    return count;
}

QString DeleteFriendQuestion(const QString& name, int linkedFilms) {
    QString text = QStringLiteral("Удалить «%1»?").arg(name);
    if (linkedFilms > 0)
        text += QStringLiteral(" Отданные, заказанные и записываемые для него фильмы (%1) "
                               "вернутся в коллекцию.")
                    .arg(linkedFilms);
    return text;
}

// A film that is not stored gets no flag, and neither does a record that is already rewritten in
// full.
void MarkFixedChanged(TFilmType& film) {
    if (film.IsStored() && film.RecordDirty == 0)
        film.FixedDirty = 1;
}

void DeleteFriend(TFilmClass& base, size_t index) {
    if (index >= base.Friends.size())
        return;
    // Copied before the loop because the friend is erased afterwards.
    const int32_t id = base.Friends[index].Id;
    bool changed = false;
    for (const auto& film : base.Films) {
        bool linked = false;
        for (int32_t* link : {&film->LentTo, &film->RequestedBy, &film->RecordFor})
            if (*link == id) {
                *link = 0;
                linked = true;
            }
        if (linked) {
            // A film holding the id in several links is marked once.
            MarkFixedChanged(*film);
            changed = true;
        }
    }
    // Erasing the friend alone does not set the base modified here; only a changed film does.
    base.Friends.erase(base.Friends.begin() + std::ptrdiff_t(index));
    if (changed)
        base.SetModified(true);
}

// Films outside the collection are skipped, and films linked to another friend appear on neither
// list.
TFriendPage FillFriendPage(const TFilmList& films, TFriendLink link, int32_t friendId) {
    TFriendPage page;
    for (const auto& film : films) {
        if (!InCollection(*film))
            continue;
        const int32_t id = LinkOf(*film, link);
        if (id == 0)
            page.Collection.push_back(film.get());
        else if (id == friendId)
            page.Friend.push_back(film.get());
    }
    return page;
}

void SendFilm(TFilmClass& base, TFilmType& film, TFriendLink link, int32_t friendId) {
    LinkOf(film, link) = friendId;
    // The date is reset to now even when the film was already linked to this friend.
    LinkDateOf(film, link) = Now();
    MarkFixedChanged(film);
    base.SetModified(true);
}

void TakeBackFilm(TFilmClass& base, TFilmType& film, TFriendLink link) {
    LinkOf(film, link) = 0;
    MarkFixedChanged(film);
    base.SetModified(true);
}

void SetLinkDate(TFilmClass& base, TFilmType& film, TFriendLink link, TDateTime date) {
    LinkDateOf(film, link) = date;
    MarkFixedChanged(film);
    base.SetModified(true);
}

// ------------------------------------------------------------------ search

namespace {

// The list sorts "ё" with "е" and capitals with small letters; the search
// tells them apart no more than the list does.
QString SearchFold(QStringView text) {
    // Upper-cases by the code page, then folds Ё into Е, so "ёлка" and "Елка" give the same key.
    QString folded = Win1251::UpCase(text.toString());
    folded.replace(QChar(0x0401), QChar(0x0415)); // Ё -> Е
    return folded;
}

// The beginning of Line as long as Text, compared with the display collator.
bool SortsAfter(const QString& line, const QString& foldedText) {
    // Only the line's first foldedText.size() characters are compared, so a line that begins with
    // the text compares equal, not after. For text "МА", "Мария" is not after; "Нина" is.
    return DisplayCollator().compare(SearchFold(QStringView(line).left(foldedText.size())),
                                     foldedText) > 0;
}

bool BeginsWith(const QString& line, const QString& foldedText) {
    // Exact equality of the folded prefix, not the collator, so it accepts only what BeginsWith
    // shows the user.
    return line.size() >= foldedText.size() &&
           SearchFold(QStringView(line).left(foldedText.size())) == foldedText;
}

} // namespace

int FindPrefix(const QStringList& lines, int start, const QString& text) {
    const int n = int(lines.size());
    const QString folded = SearchFold(text);
    int i = std::max(start + 1, 0);
    // When the first line checked already sorts after the text, the match lies above the current
    // position, so the scan restarts from the top.
    if (i < n && !BeginsWith(lines[i], folded) && SortsAfter(lines[i], folded))
        i = 0;
    for (; i < n; ++i) {
        if (BeginsWith(lines[i], folded))
            return i;
        // The list is sorted, so once a line sorts after the text no later line can begin with it.
        // An empty text matches the first line checked.
        if (SortsAfter(lines[i], folded))
            return -1;
    }
    return -1;
}

TSearchResult SearchKeyChar(const QStringList& lines, const TSearchField& field, int position,
                            QChar ch) {
    QString candidate = field.Text;
    int at = field.Cursor;
    // A typed character replaces the selection and lands where the selection began.
    if (field.SelStart >= 0 && field.SelLength > 0) {
        candidate.remove(field.SelStart, field.SelLength);
        at = field.SelStart;
    }
    at = std::clamp(at, 0, int(candidate.size()));
    candidate.insert(at, ch);
    TSearchResult r;
    r.Field = field;
    r.Position = position;
    // The search starts at the current line itself, so that line stays current while it still
    // matches.
    const int found = FindPrefix(lines, position - 1, candidate);
    if (found < 0)
        return r;
    r.Position = found;
    r.Mark = found;
    r.Accepted = true;
    // On success the caret follows the new character and the selection is cleared.
    r.Field = {candidate, at + 1, -1, 0};
    return r;
}

TSearchResult SearchKeyControl(const QStringList& lines, const TSearchField& field, int position,
                               bool backspace) {
    const bool selected = field.SelStart >= 0 && field.SelLength > 0;
    const int caret =
        std::clamp(selected ? field.SelStart : field.Cursor, 0, int(field.Text.size()));
    QString candidate = field.Text;
    // With a selection, Backspace removes it and then the character before its start; any other
    // control key leaves the text as it is.
    if (backspace) {
        if (selected)
            candidate.remove(field.SelStart, field.SelLength);
        if (caret > 0)
            candidate.remove(caret - 1, 1);
    }
    TSearchResult r;
    r.Position = position;
    const int found = FindPrefix(lines, position - 1, candidate);
    if (found >= 0) {
        r.Position = found;
        r.Mark = found;
    } else {
        // Nothing matches: the text falls back to what stood before the caret, less its last
        // character, and the list goes back to its first line.
        candidate = field.Text.left(caret);
        candidate.chop(1);
        r.ToTop = true;
        r.Position = lines.isEmpty() ? -1 : 0;
    }
    // The caret moves one left, clamped to the new text: "АБВ" with the caret at 3 gives "АБ" with
    // the caret at 2.
    r.Field = {candidate, std::clamp(caret - 1, 0, int(candidate.size())), -1, 0};
    return r;
}

TSearchResult SearchNext(const QStringList& lines, const TSearchField& field, int position) {
    TSearchResult r;
    r.Field = field;
    int found = FindPrefix(lines, position, field.Text);
    if (found < 0)
        found = lines.isEmpty() ? -1 : 0;
    r.Position = found;
    r.Mark = found;
    return r;
}

bool LendListedFilms(const TFilmList& films, const std::vector<TListedPair>& listed) {
    QHash<QPair<QString, QString>, const TListedPair*> pairs;
    pairs.reserve(qsizetype(listed.size()));
    for (const TListedPair& l : listed)
        pairs.insert({l.Original, l.Second}, &l);
    if (pairs.isEmpty())
        return false;
    bool changed = false;
    for (const auto& film : films) {
        if (!InCollection(*film))
            continue;
        const auto it =
            pairs.constFind({film->OriginalTitles.Get(0), film->TranslatedTitles.Get(0)});
        if (it == pairs.constEnd())
            continue;
        // A film already lent to someone else is reassigned. The base is not set modified here;
        // the caller uses the return value.
        film->LentTo = (*it)->FriendId;
        film->LentDate = (*it)->Date;
        MarkFixedChanged(*film);
        changed = true;
    }
    return changed;
}

// ------------------------------------------------------------------ panel

TLentCounts CountLentFilms(const TFilmList& films, int32_t friendId) {
    TLentCounts c;
    for (const auto& film : films) {
        if (film->LentTo == 0 || !InCollection(*film))
            continue;
        // A film counts LastDiskIndex() + 1 disks.
        const int disks = film->LastDiskIndex() + 1;
        ++c.Films;
        c.Disks += disks;
        // The totals cover every lent film of the collection; only the list and the friend's
        // counts depend on friendId.
        if (film->LentTo == friendId && friendId != 0) {
            ++c.FriendFilms;
            c.FriendDisks += disks;
            c.List.push_back(film.get());
        }
    }
    return c;
}

QString LentGroupCaption(const TLentCounts& counts) {
    // An empty caption when the friend has no lent films.
    if (counts.List.empty())
        return {};
    return QStringLiteral("Отдано фильмов - %1 (дисков - %2)")
        .arg(counts.FriendFilms)
        .arg(counts.FriendDisks);
}

QString LentWindowCaption(const TLentCounts& counts) {
    if (counts.Films == 0)
        return QStringLiteral("Отданные фильмы");
    return QStringLiteral("Отданные фильмы [фильмов - %1 / дисков - %2]")
        .arg(counts.Films)
        .arg(counts.Disks);
}

// ------------------------------------------------------------------ dates

QString FriendDateText(TDateTime value) {
    return DateTimeToStr(value);
}

bool ParseFriendDate(const QString& text, TDateTime& value) {
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    // QDate takes year, month, day, so the captures are read in reverse order.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    QTime time(0, 0);
    // Without a time part the value is midnight; without seconds they are 0.
    if (m.hasCaptured(4))
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0);
    // QDate and QTime reject out-of-range parts, such as day 31 in a 30-day month or hour 25,
    // which the pattern lets through; value is left untouched on failure.
    if (!date.isValid() || !time.isValid())
        return false;
    value = QDateTimeToDateTime(QDateTime(date, time));
    return true;
}
