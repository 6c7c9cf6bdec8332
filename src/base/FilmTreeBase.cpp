// The base's side of its window: filling the film tree through the filter,
// the selection status, the hot-key toggles, moving films to the recycle bin
// and copying films into the partner base.
#include "base/DateTime.h"
#include "base/DiskIndex.h"
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmCompare.h"
#include "base/FilmRelease.h"
#include "base/FilmTexts.h"
#include "base/JoinedFilms.h"
#include "base/MyUtils.h"

#include <algorithm>
#include <unordered_set>

std::unique_ptr<TFinder> MakeBaseFinder(TFilmClass& base) {
    auto lists = std::make_shared<TFinderBase>();
    TFilmClass* b = &base;
    lists->Films = [b] { return &b->Films; };
    lists->QualityNames = [b] { return b->Qualities; };
    lists->TranslationNames = [b] { return b->Translations; };
    lists->FriendId = [b](const QString& name) -> int32_t {
        for (const TOneFriend& f : b->Friends)
            if (f.Name == name)
                return f.Id;
        return 0;
    };
    return std::make_unique<TFinder>(StandardFindHandlers(lists));
}

QString TFilmClass::FilterExpression(int Item) const {
    const std::vector<TFilterItem>& items = ViewState.FilterItems;
    if (Item < 0 || Item >= int(items.size()))
        return {};
    const TFilterItem& item = items[size_t(Item)];
    // The search entry holds its own expression; a saved mask that is merely
    // named "Поиск" keeps its mask.
    if (item.Search)
        return item.Search->Text;
    // An index outside the saved masks shows every film.
    if (item.MaskIndex < 0 || item.MaskIndex >= SearchMasks.Exprs.size())
        return {};
    return SearchMasks.Exprs[item.MaskIndex];
}

void TFilmClass::FilterComboChange() {
    const int item = ViewState.FilterIndex;
    if (item < 0 || item >= int(ViewState.FilterItems.size()))
        return;
    const QString expression = FilterExpression(item);
    try {
        ApplyFilter(expression);
    } catch (const Exception&) {
        ViewState.FilterIndex = FilterItemShown(item);
        throw;
    }
    m_shownFilter = expression;
    m_shownItem = item;
}

int TFilmClass::FilterItemShown(int failed) {
    const int count = int(ViewState.FilterItems.size());
    if (m_shownFilter) {
        if (m_shownItem >= 0 && m_shownItem < count &&
            FilterExpression(m_shownItem) == *m_shownFilter)
            return m_shownItem;
        for (int i = 0; i < count; ++i)
            if (FilterExpression(i) == *m_shownFilter)
                return m_shownItem = i;
    }
    // No item gives what the tree shows (nothing was shown yet, or the
    // shown item is gone): the first item, when it converts.
    if (failed != 0 && count > 0 && FilterExpression(0) != FilterExpression(failed)) {
        try {
            const QString first = FilterExpression(0);
            ApplyFilter(first);
            m_shownFilter = first;
            return m_shownItem = 0;
        } catch (const Exception&) {
        }
    }
    ShowNoFilms();
    return -1;
}

void TFilmClass::ShowNoFilms() {
    m_shownFilter.reset();
    m_shownItem = -1;
    const TTreeViewHold update(Tree->View);
    Tree->ShownCount = Tree->MarkedCount = 0;
    Tree->TotalLength = 0;
    Tree->SearchMatch = Tree->PrevMatch = -1;
    Tree->ClearAnchor();
    Tree->Model().SetFilms({});
}

void TFilmClass::ApplyFilter(const QString& Expression) {
    if (Films.empty())
        return;
    THost& host = Host();
    // Animation and progress bar go away however the pass ends, even when
    // showing them fails; a mask whose value does not convert raises out of
    // here and the tree keeps what it showed.
    struct TDone {
        THost& host;
        ~TDone() {
            try {
                host.SetBusy(false);
                host.SetProgressVisible(false);
                host.SetStatusText(1, QStringLiteral("Работа с базой"));
            } catch (...) {
            }
        }
    } done{host};
    host.SetStatusText(1, QStringLiteral("Поиск в базе"));
    host.SetBusy(true);
    host.SetProgressMax(int(Films.size()));
    host.SetProgressPosition(0);
    host.SetProgressVisible(true);

    std::vector<TFilmType*> shown;
    int32_t marked = 0;
    int64_t total = 0;
    const bool withDeleted = ShowDeleted != 0;
    // The films and their titles stay as they are for the whole pass: the
    // duplicate-title keyword indexes the titles once instead of comparing
    // each film with every other.
    TFinderPass pass(*Finder);
    for (size_t i = 0; i < Films.size(); ++i) {
        TFilmType* film = Films[i].get();
        if ((film->Status == FilmStatusNormal || withDeleted) && Finder->Match(*film, Expression)) {
            shown.push_back(film);
            if (film->Marked)
                ++marked;
            total += FilmDuration(film);
        }
        if ((i & 15) == 15)
            host.SetProgressPosition(int(i + 1));
    }
    {
        const TTreeViewHold update(Tree->View);
        Tree->ShownCount = int32_t(shown.size());
        Tree->MarkedCount = marked;
        Tree->TotalLength = total;
        Tree->SearchMatch = Tree->PrevMatch = -1;
        Tree->ClearAnchor();
        Tree->Model().SetFilms(std::move(shown));
    }
    host.SetStatusText(
        2, QString::number(Tree->ShownCount) + "/" + QString::number(Tree->MarkedCount) + "/" +
               QString::number(Tree->SelectedCount()) + " = " + SecondsToTimeStr(total));
    if (Tree->View)
        Tree->View->TakeFocus();
}

std::optional<bool> TFilmClass::FilterVerdict(const TFilmType& Film) {
    const int item = ViewState.FilterIndex;
    if (item < 0 || item >= int(ViewState.FilterItems.size()))
        return false; // no item: the tree shows no film
    try {
        return Finder->Match(Film, FilterExpression(item));
    } catch (const Exception&) {
        // The selected item converted for every film of the last pass; this
        // film reached a value it does not (a disk number where no film had
        // a disk).
        return std::nullopt;
    }
}

bool TFilmClass::MatchesFilter(const TFilmType& Film) {
    return FilterVerdict(Film).value_or(true);
}

void TFilmClass::AddFilmNode(TFilmType* Film) {
    // Sorted insertion keeps the focused film focused; the counters of the
    // status text follow the new node.
    AddFilmNodes({Film});
}

void TFilmClass::AddFilmNodes(const std::vector<TFilmType*>& Films) {
    if (Films.empty())
        return;
    // One sorted step for them all; a single film (an edit) is put at its
    // place without sorting the list.
    const auto count = [&] {
        for (const TFilmType* film : Films) {
            ++Tree->ShownCount;
            if (film->Marked)
                ++Tree->MarkedCount;
            Tree->TotalLength += FilmDuration(film);
        }
    };
    const int before = Tree->NodeCount();
    try {
        if (Films.size() == 1) {
            if (!Films.front() || Tree->Model().RowOf(Films.front()) >= 0)
                return;
            Tree->Model().AddFilm(Films.front());
        } else {
            Tree->Model().AddFilms(Films);
        }
    } catch (...) {
        // The rows joined before a later step (their sort) failed.
        if (Tree->NodeCount() != before)
            count();
        throw;
    }
    count();
}

void TFilmClass::RemoveFilmNodes(const std::vector<const TFilmType*>& Films) {
    if (Films.empty())
        return;
    Tree->SearchMatch = Tree->PrevMatch = -1;
    // A single film costs no pass over all rows. The rows go first: the
    // counters follow what the list shows.
    if (Films.size() == 1)
        Tree->Model().RemoveFilm(Films.front());
    else
        Tree->Model().RemoveFilms(Films);
    for (const TFilmType* film : Films) {
        --Tree->ShownCount;
        if (film->Marked)
            --Tree->MarkedCount;
        Tree->TotalLength -= FilmDuration(film);
        if (Tree->RangeAnchor() == film)
            Tree->ClearAnchor();
    }
}

std::vector<TFilmType*> TFilmClass::FilterPeers(const std::vector<TFilmType*>& Films) {
    const int item = ViewState.FilterIndex;
    if (item < 0 || item >= int(ViewState.FilterItems.size()))
        return {};
    return Finder->FilmsSharingComparedTitles(FilterExpression(item), Films);
}

void TFilmClass::ShowJoinedFilms(const std::vector<TFilmType*>& Joined,
                                 std::vector<TFilmType*> Peers) {
    const int item = ViewState.FilterIndex;
    if (item < 0 || item >= int(ViewState.FilterItems.size()))
        return;
    for (TFilmType* peer : FilterPeers(Joined))
        Peers.push_back(peer);
    const std::unordered_set<const TFilmType*> joined(Joined.begin(), Joined.end());
    std::unordered_set<const TFilmType*> seen;
    const bool withDeleted = ShowDeleted != 0;
    std::vector<TFilmType*> added;
    std::vector<const TFilmType*> dropped;
    auto settle = [&](TFilmType* film, bool show) {
        show = show && (film->Status == FilmStatusNormal || withDeleted);
        const bool has = Tree->Model().RowOf(film) >= 0;
        if (show && !has)
            added.push_back(film);
        else if (!show && has)
            dropped.push_back(film);
    };
    {
        // One pass: the duplicate-title keyword indexes the titles once.
        TFinderPass pass(*Finder);
        for (TFilmType* film : Joined)
            if (film && seen.insert(film).second)
                settle(film, MatchesFilter(*film));
        // A film the item cannot judge keeps what it shows.
        for (TFilmType* film : Peers)
            if (film && !joined.count(film) && seen.insert(film).second)
                if (const std::optional<bool> verdict = FilterVerdict(*film))
                    settle(film, *verdict);
    }
    RemoveFilmNodes(dropped);
    AddFilmNodes(added);
}

void TFilmClass::UpdateSelectionStatus() {
    TFilmType* film = Tree->FocusedFilm();
    if (!film || Tree->NodeCount() == 0)
        return;
    if (OnShowFilm)
        OnShowFilm(film, FileName);
    Host().SetStatusText(2, Tree->SelectionStatusText());
}

void TFilmClass::ForEachSelected(void (*Action)(TFilmType&)) {
    const bool marking = Action == &ToggleMarked;
    const bool done = Tree->ForEachSelected([&](TFilmType& film) {
        Action(film);
        if (marking)
            Tree->MarkedCount += film.Marked ? 1 : -1;
        SetModified(true);
    });
    if (done && Tree->View)
        Tree->View->Repaint();
}

void TFilmClass::FreeFilmRecord(TFilmType* Film) {
    if (Film)
        FreeFilmRecords({Film});
}

void TFilmClass::FreeFilmRecords(const std::vector<TFilmType*>& films) {
    if (films.empty())
        return;
    // Everything that shows the films lets go of them first: one notice for
    // them all, unless the caller has sent it already.
    std::vector<const TFilmType*> unannounced;
    for (const TFilmType* film : films)
        if (!m_announced || !m_announced->Contains(film))
            unannounced.push_back(film);
    if (!unannounced.empty())
        TFilmRelease::Instance().Announce(TFreedFilms(this, unannounced));
    const std::unordered_set<const TFilmType*> freed(films.begin(), films.end());
    if (films.size() == 1) {
        Tree->ForgetFilm(films.front());
    } else {
        if (freed.count(Tree->RangeAnchor()))
            Tree->ClearAnchor();
        Tree->SearchMatch = Tree->PrevMatch = -1;
        Tree->Model().RemoveFilms(std::vector<const TFilmType*>(films.begin(), films.end()));
    }
    std::erase_if(RecycleBin, [&](const TFilmType* film) { return freed.count(film) > 0; });
    std::erase_if(Films, [&](std::unique_ptr<TFilmType>& film) {
        if (!freed.count(film.get()))
            return false;
        DisposeFilm(film);
        return true;
    });
}

void TFilmClass::RecycleFilm(TFilmType* Film) {
    if (!Film)
        return;
    RemoveFilmFromDiskIndex(&DiskIndex, Film);
    if (!Film->IsStored()) {
        FreeFilmRecord(Film);
        return;
    }
    RecycleStoredFilm(Film);
}

void TFilmClass::RecycleStoredFilm(TFilmType* Film, std::optional<TDateTime> Now) {
    // A film shown from the recycle bin is not put into it a second time:
    // every film whose status is not normal is in the bin already.
    if (Film->Status != FilmStatusNormal)
        return;
    Film->Status = FilmStatusRecycled;
    Film->Modified = Now ? *Now : Clock::Now();
    RecycleBin.push_back(Film);
    ++DeletedCount;
    if (!Film->RecordDirty)
        Film->FixedDirty = 1;
    SetModified(true);
}

void TFilmClass::RecycleFilm(int Node) {
    RecycleFilm(Tree->FilmAt(Node));
}

void TFilmClass::DeleteSelected() {
    // A film never saved is freed here: not while films are being read.
    if (Tree->NodeCount() == 0 || !MayFreeFilms())
        return;
    const std::vector<int> rows = Tree->SelectedRows();
    const QString question =
        rows.size() == 1
            ? QStringLiteral("Вы действительно хотите удалить фильм\n\r\n\r")
            : QStringLiteral(
                  "Вы действительно хотите удалить выделенные фильмы\r\r\t\t(выделено - ") +
                  QString::number(rows.size()) + QStringLiteral(")");
    if (Prompts().MessageDlg(question, TMsgDlgType::Warning, mbYesNo) == TModalResult::No)
        return;

    const int focusRow = TFilmTree::FocusAfterDelete(rows, Tree->NodeCount());
    TFilmType* focus = Tree->FilmAt(focusRow);
    std::vector<TFilmType*> films;
    for (int row : rows)
        films.push_back(Tree->FilmAt(row));

    // The films never saved go together: one notice for them all.
    std::vector<const TFilmType*> freed;
    for (const TFilmType* film : films)
        if (!film->IsStored())
            freed.push_back(film);
    const TFreedFilms announced(this, freed);
    if (!freed.empty())
        TFilmRelease::Instance().Announce(announced);
    m_announced = &announced;
    struct TForget {
        const TFreedFilms*& Announced;
        ~TForget() { Announced = nullptr; }
    } forget{m_announced};

    const TTreeViewHold update(Tree->View);
    // The films leave the disk-number index, the tree and the film list in
    // one pass each: a delete of 10,000 films must not scan the base per film.
    RemoveFilmsFromDiskIndex(&DiskIndex, films);
    std::vector<const TFilmType*> kept; // recycled records whose nodes go
    std::vector<TFilmType*> unsaved;    // never stored: freed, nodes and all
    const TDateTime now = Clock::Now();
    for (TFilmType* film : films) {
        Tree->ShownCount -= 1;
        if (film->Marked)
            Tree->MarkedCount -= 1;
        Tree->TotalLength -= FilmDuration(film);
        if (!film->IsStored()) {
            unsaved.push_back(film);
            continue;
        }
        RecycleStoredFilm(film, now);
        kept.push_back(film);
    }
    Tree->Model().RemoveFilms(kept);
    FreeFilmRecords(unsaved);
    Tree->ClearAnchor();
    if (Tree->View)
        Tree->View->Repaint();
    if (OnRecycleBinChanged)
        OnRecycleBinChanged();
    if (focus) {
        Tree->ClearSelection();
        Tree->FocusRow(Tree->Model().RowOf(focus), true);
        if (Tree->View)
            Tree->View->TakeFocus();
    }
}

void TFilmClass::CopyFilmsFrom() {
    TFilmClass* target = SendTo;
    if (!target)
        return;
    std::vector<const TFilmType*> selected;
    for (int row : Tree->SelectedRows())
        if (const TFilmType* film = Tree->FilmAt(row))
            selected.push_back(film);
    if (selected.empty())
        return;
    QStringList failures;
    TFilmList copies = CopyFilmsAsNew(*this, selected, failures);
    {
        const TTreeViewHold update(Tree->View);
        // The sender's films are as they were: its filter is applied again
        // before the partner changes. Where it cannot judge a film any more
        // (one edited to such a value stays shown), its list stays as it is:
        // the copies are what was asked for.
        if (Tree->NodeCount() > 1) {
            try {
                FilterComboChange();
            } catch (const Exception&) {
            }
        }
        const TTreeViewHold targetUpdate(target->Tree->View);
        // Copies that joined the partner are shown there and mark it
        // modified, whatever step below fails.
        TJoinedFilmsGuard joined(*target);
        target->ShowJoinedFilms(AppendNewFilms(*target, std::move(copies)));
        target->SetModified(true);
        if (target->Tree->View)
            target->Tree->View->ScrollToFocused();
    }
    if (Tree->View)
        Tree->View->TakeFocus();
    if (!failures.isEmpty())
        Prompts().MessageDlg(CopyFailuresText(failures), TMsgDlgType::Warning, mbOK);
}

void TFilmClass::FreeAll() {
    TFilmRelease::Instance().Announce(TFreedFilms(this));
    Tree->ClearAnchor();
    Tree->SearchMatch = Tree->PrevMatch = -1;
    Tree->Model().Clear();
    Tree->ShownCount = Tree->MarkedCount = 0;
    Tree->TotalLength = 0;
    RecycleBin.clear();
    DeletedCount = 0;
    for (auto& film : Films)
        DisposeFilm(film);
    Films.clear();
    Caption = QStringLiteral("Kinolent");
    FileName.clear();
    Genres.clear();
    Boxes.clear();
    SearchMasks.Names.clear();
    SearchMasks.Exprs.clear();
}

void TFilmClass::DetachPartners() {
    // Only the two pairs of this base end: a partner keeps its other link.
    if (SendFrom && SendFrom->SendTo == this)
        SendFrom->SendTo = nullptr;
    if (SendTo && SendTo->SendFrom == this)
        SendTo->SendFrom = nullptr;
    SendFrom = SendTo = nullptr;
}

void TFilmClass::CloseBase() {
    if (!FileName.isEmpty() && !KeepFileSettings)
        SaveSettingsOnly();
    FreeAll();
}
