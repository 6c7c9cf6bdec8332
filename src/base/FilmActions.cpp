#include "base/FilmActions.h"

#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmRelease.h"
#include "base/FilmTexts.h"

#include <QScopeGuard>
#include <algorithm>
#include <unordered_set>

namespace {

// The film of the first selected node in tree order, null without one.
TFilmType* FirstSelectedFilm(const TFilmClass& base) {
    if (base.Tree->NodeCount() == 0)
        return nullptr;
    const std::vector<int> rows = base.Tree->SelectedRows();
    return rows.empty() ? nullptr : base.Tree->FilmAt(rows.front());
}

// The film's node becomes focused, selected alone and visible; the side
// panes and the status line follow.
void FocusFilm(TFilmClass& base, TFilmType* film) {
    TFilmTree& tree = *base.Tree;
    const int row = tree.Model().RowOf(film);
    if (row < 0)
        return;
    tree.ClearAnchor();
    tree.FocusRow(row, true);
    if (tree.View)
        tree.View->ScrollToFocused();
    base.UpdateSelectionStatus();
}

// A node for the film when the filter shows it (and for the film it copies,
// now a duplicate); false when it got none.
bool ShowIfMatching(TFilmClass& base, TFilmType* film) {
    if (base.Tree->Model().RowOf(film) >= 0)
        return true;
    base.ShowJoinedFilms({film});
    return base.Tree->Model().RowOf(film) >= 0;
}

} // namespace

TFilmType* CopyFirstSelectedFilm(TFilmClass& base) {
    const TFilmType* source = FirstSelectedFilm(base);
    if (!source)
        return nullptr;
    std::unique_ptr<TFilmType> copy;
    QString failure;
    try {
        DuplicateFilm(*source, copy, base.FileName);
    } catch (const Exception& e) {
        // The copy is complete but for its description.
        failure = e.Message();
    }
    if (!copy)
        return nullptr;
    copy->Status = FilmStatusNormal;
    copy->FixedDirty = 0;
    copy->RecordDirty = 1;
    copy->RecordOffset = -1;
    copy->RecordEnd = -1;
    copy->FilmId = ++base.LastFilmId;
    TFilmType* film = copy.get();
    base.Films.push_back(std::move(copy));
    AddFilmToDiskIndex(&base.DiskIndex, film, true);
    base.SetModified(true);
    if (ShowIfMatching(base, film))
        FocusFilm(base, film);
    if (!failure.isEmpty())
        base.Prompts().MessageDlg(
            QStringLiteral("Описание фильма не удалось прочитать, фильм скопирован без него:\n") +
                source->TranslatedTitles.Get(0) + QStringLiteral(": ") + failure,
            TMsgDlgType::Warning, mbOK);
    return film;
}

TFilmType* RestoreFirstSelectedFilm(TFilmClass& base) {
    TFilmType* film = FirstSelectedFilm(base);
    if (!film)
        return nullptr;
    film->Status = FilmStatusNormal;
    if (!film->RecordDirty)
        film->FixedDirty = 1;
    base.SetModified(true);
    // Listed once under each number, whether or not the index still held it.
    RemoveFilmFromDiskIndex(&base.DiskIndex, film);
    AddFilmToDiskIndex(&base.DiskIndex, film, true);
    // Its node shows the deleted mark no more.
    base.Tree->Model().FilmChanged(film);
    ShowIfMatching(base, film);
    if (std::erase(base.RecycleBin, film) > 0) {
        --base.DeletedCount;
        if (base.OnRecycleBinChanged)
            base.OnRecycleBinChanged();
    }
    return film;
}

bool ReindexBase(TFilmClass& base) {
    if (!MayFreeFilms())
        return false;
    THost& host = base.Host();
    const int count = int(base.RecycleBin.size());
    host.SetProgressMax(count);
    host.SetProgressPosition(0);
    host.SetProgressVisible(true);
    const auto hideProgress = qScopeGuard([&host] { host.SetProgressVisible(false); });

    // Bin membership by a set; the status is checked first, so the films
    // outside the bin cost one comparison in each pass below.
    const std::unordered_set<const TFilmType*> bin(base.RecycleBin.begin(), base.RecycleBin.end());
    auto purged = [&bin](const TFilmType* film) {
        return film->Status != FilmStatusNormal && bin.count(film) > 0;
    };

    // Everything that shows a purged film lets go of it first: the tree (the
    // films are there while deleted films are shown), the panes, the bin.
    TFilmTree& tree = *base.Tree;
    std::vector<const TFilmType*> rows;
    for (int row = 0; row < tree.NodeCount(); ++row) {
        const TFilmType* film = tree.FilmAt(row);
        if (!purged(film))
            continue;
        rows.push_back(film);
        --tree.ShownCount;
        if (film->Marked)
            --tree.MarkedCount;
        tree.TotalLength -= FilmDuration(film);
    }
    if (!rows.empty()) {
        const TTreeViewHold hold(tree.View);
        if (tree.RangeAnchor() && bin.count(tree.RangeAnchor()))
            tree.ClearAnchor();
        tree.SearchMatch = tree.PrevMatch = -1;
        tree.Model().RemoveFilms(rows);
    }
    if (!bin.empty())
        TFilmRelease::Instance().Announce(TFreedFilms(&base, bin));
    base.RecycleBin.clear();
    // A film recycled in this session left the index then, and the reader
    // lists no recycled film; the index must still never point at a freed one.
    std::erase_if(base.DiskIndex, [&](const std::unique_ptr<TDiskIndexEntry>& entry) {
        std::erase_if(entry->Films, purged);
        return entry->Films.empty();
    });

    // One pass over the films frees them all. It must not stop halfway: the
    // list would keep empty places of films already freed. So the progress
    // shown meanwhile, which may fail, is only for the eye.
    const auto showProgress = [&host](int position) noexcept {
        try {
            host.SetProgressPosition(position);
        } catch (...) {
        }
    };
    int done = 0;
    std::erase_if(base.Films, [&](std::unique_ptr<TFilmType>& film) {
        if (!purged(film.get()))
            return false;
        if ((done & 15) == 0)
            showProgress(done);
        ++done;
        DisposeFilm(film);
        return true;
    });
    base.DeletedCount = std::max(base.DeletedCount - done, 0);

    base.FullRewrite = 1;
    base.SetModified(true);
    if (base.OnRecycleBinChanged)
        base.OnRecycleBinChanged();
    if (!rows.empty())
        host.SetStatusText(2, tree.SelectionStatusText());
    return true;
}

void SetShowDeleted(TFilmClass& base, bool show) {
    const uint8_t was = base.ShowDeleted;
    base.ShowDeleted = show ? 1 : 0;
    // A filter pass that fails, whatever the failure, leaves the switch as it
    // was.
    auto restore = qScopeGuard([&base, was] { base.ShowDeleted = was; });
    base.FilterComboChange();
    restore.dismiss();
}

int SearchEntryIndex(const TFilmClass& base) {
    const std::vector<TFilterItem>& items = base.ViewState.FilterItems;
    for (int i = int(items.size()) - 1; i >= 0; --i)
        if (items[size_t(i)].Search)
            return i;
    return -1;
}

QString TakeSearchEntry(TFilmClass& base) {
    const int index = SearchEntryIndex(base);
    if (index < 0)
        return {};
    TBaseViewState& view = base.ViewState;
    const QString expression = view.FilterItems[size_t(index)].Search->Text;
    view.FilterItems.erase(view.FilterItems.begin() + index);
    if (view.FilterIndex == index)
        view.FilterIndex = -1;
    else if (view.FilterIndex > index)
        --view.FilterIndex;
    return expression;
}

void ApplySearchEntry(TFilmClass& base, const QString& expression) {
    TakeSearchEntry(base);
    TBaseViewState& view = base.ViewState;
    view.FilterItems.push_back({SearchEntryText, 0, TSearchSave{expression}});
    view.FilterIndex = int(view.FilterItems.size()) - 1;
    base.FilterComboChange();
}

QString TextSearchExpression(const QString& text) {
    return QStringLiteral("ТЕКСТ_БЕЗ_РЕГИСТРА=[") + text + QStringLiteral("]");
}

QString TextSearchRefusal(const QString& text) {
    if (!text.contains(QLatin1Char(']')))
        return {};
    return QStringLiteral("Текст поиска не может содержать символ \"]\": в выражении фильтра "
                          "он заканчивает искомое значение.");
}
