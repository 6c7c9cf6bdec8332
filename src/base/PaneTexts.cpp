/*
 * Builds the texts and data the side panes and recycle-bin views show, from a film base and its
 * records. Captions and badge lines decline their numbers through PluralForm, and the links tree
 * is built by LinkNodes and read cell by cell through LinkCellText. UnpackFilmDescription reads a
 * description lazily into the record. RestoreBinFilms updates the bin, the disk index, the tree
 * model and its counters together.
 */
#include "base/PaneTexts.h"

#include "base/DiskIndex.h"
#include "base/FilmClass.h"
#include "base/ZCodec.h"

#include <algorithm>
#include <unordered_set>

namespace {

const QString BinName = QStringLiteral("\"Мусорная корзина\"");

QString JoinLines(const TStrList& lines) {
    QStringList parts;
    for (int i = 0; i < lines.Count(); ++i)
        parts << lines.Get(i);
    return parts.join(QLatin1Char('/'));
}

} // namespace

QString PluralForm(const QString& NumberText, const QString& Form1, const QString& Form2,
                   const QString& Form3) {
    bool ok = false;
    // Only the last two digits decide: "111" gives 11 and takes Form3 like 11, while "104" gives 4
    // and takes Form2.
    int n = NumberText.right(2).toInt(&ok, 10);
    if (!ok)
        n = 0;
    const int d = n % 10;
    if (d == 1 && n != 11)
        return Form1;
    // 12 to 14 end in 2-4 but take Form3, so 22 gives Form2 while 12 gives Form3.
    if (d >= 2 && d <= 4 && (n < 12 || n > 14))
        return Form2;
    return Form3;
}

QString TrashCaption(const TFilmClass* base) {
    QString caption = BinName;
    if (!base)
        return caption + QStringLiteral(" - база фильмов не выбрана");
    const int count = base->DeletedCount;
    if (count == 0)
        return caption + QStringLiteral(" - нет удаленных фильмов");
    const QString number = QString::number(count);
    // The adjective and the noun are declined separately: 21 gives " - содержит 21 удаленный
    // фильм" and 5 gives " - содержит 5 удаленных фильмов".
    return caption + QStringLiteral(" - содержит ") + number +
           PluralForm(number, QStringLiteral(" удаленный "), QStringLiteral(" удаленных "),
                      QStringLiteral(" удаленных ")) +
           PluralForm(number, QStringLiteral("фильм"), QStringLiteral("фильма"),
                      QStringLiteral("фильмов"));
}

TBadgeTexts BadgeTexts(int deletedCount) {
    if (deletedCount == 0)
        return {QStringLiteral("Нет удаленных"), QStringLiteral("фильмов"), false};
    const QString number = QString::number(deletedCount);
    return {QStringLiteral("Содержит ") + number,
            PluralForm(number, QStringLiteral("фильм"), QStringLiteral("фильма"),
                       QStringLiteral("фильмов")),
            true};
}

QString FilmTitleLine(const TFilmType& film) {
    return JoinLines(film.OriginalTitles) + QStringLiteral(" | ") +
           JoinLines(film.TranslatedTitles);
}

std::vector<TLinkNode> LinkNodes(TFilmClass* base, const TFilmType* film) {
    std::vector<TLinkNode> nodes;
    if (!base || !film)
        return nodes;
    for (const auto& disk : film->Disks) {
        const int32_t number = disk->Number;
        // A disk without a number (-1) gets no node, and a number that occurs twice on the film
        // gets only its first node.
        if (number == -1 || std::any_of(nodes.begin(), nodes.end(), [number](const TLinkNode& n) {
                return n.Number == number;
            }))
            continue;
        TLinkNode node;
        node.Number = number;
        if (const TDiskIndexEntry* entry = FindDiskEntry(number, &base->DiskIndex))
            for (TFilmType* other : entry->Films)
                if (other != film)
                    node.Children.push_back({1, number, other, {}});
        nodes.push_back(std::move(node));
    }
    return nodes;
}

QString LinkCellText(const TLinkNode& node, int tag, const QStringList& boxes) {
    // A disk node fills only the first column (tag 10) with its number; every other cell of it is
    // empty.
    if (node.Kind == 0 || !node.Film)
        return tag == 10 ? QStringLiteral("Диск №") + QString::number(node.Number) : QString();
    const TFilmType& film = *node.Film;
    switch (tag) {
    case 10:
        return QStringLiteral(" (") + QString::number(film.Disks.size()) + QStringLiteral(" CD)");
    case 0:
        return film.OriginalTitles.Get(0);
    case 1:
        return film.TranslatedTitles.Get(0);
    case 2:
        return film.Details.Get(dlGenre);
    case 3:
        // Box is an index into the base's box names; a negative or too large index shows nothing.
        return film.Box >= 0 && film.Box < boxes.size() ? boxes[film.Box] : QString();
    default:
        return {};
    }
}

void MoveRemarkOrder(TRemarkOrder& order, int from, int to) {
    const int n = int(order.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // The element at From is lifted out, the elements between shift one place toward From, and it
    // is put at To: moving 1 to 4 in 0123456 gives 0234156, and moving 4 to 1 gives 0412356.
    const uint8_t moved = order[size_t(from)];
    if (from < to)
        std::copy(order.begin() + from + 1, order.begin() + to + 1, order.begin() + from);
    else
        std::copy_backward(order.begin() + to, order.begin() + from, order.begin() + from + 1);
    order[size_t(to)] = moved;
}

QPoint SnapPane(const QRect& pane, const QRect& main) {
    int left = pane.x();
    int top = pane.y();
    const int width = pane.width();
    const int height = pane.height();
    // Right and bottom of the main window lie just past its last pixel.
    const int mainRight = main.x() + main.width();
    const int mainBottom = main.y() + main.height();
    // A top within 10 pixels of the main window's bottom snaps below it; failing that, a bottom
    // within 10 pixels of its top snaps above it. With Main at y 0 and height 600, a top of 605
    // becomes 600. The x axis is handled the same way on its own.
    if (std::abs(mainBottom - top) < 10)
        top = mainBottom;
    else if (std::abs(top + height - main.y()) < 10)
        top = main.y() - height;
    if (std::abs(mainRight - left) < 10)
        left = mainRight;
    else if (std::abs(left + width - main.x()) < 10)
        left = main.x() - width;
    return {left, top};
}

int LargestColumnFont(const TViewModes& modes) {
    int largest = 0;
    for (const TViewPole& pole : modes)
        largest = std::max({largest, int(pole.SelFSize), int(pole.NoSelFSize)});
    return largest;
}

QString UnpackFilmDescription(TFilmType& film, const QString& fileName, QByteArray& unpacked) {
    unpacked.clear();
    try {
        // The block is read only when the record holds none yet but has an offset and a size. Once
        // read it stays in the record, so later calls do not read the file again.
        if (film.Description.isEmpty() && film.DescriptionOffset != 0 &&
            film.DescriptionSize != 0) {
            if (fileName.isEmpty())
                return QStringLiteral("База фильмов не записана в файл");
            film.Description =
                ReadStoredDescription(fileName, film.DescriptionOffset, film.DescriptionSize);
        }
        if (!film.Description.isEmpty())
            unpacked = DecompressBlock(film.Description);
    } catch (const Exception& e) {
        unpacked.clear();
        return e.Message();
    } catch (const std::bad_alloc&) {
        unpacked.clear();
        return QStringLiteral("Недостаточно памяти для описания фильма");
    }
    return {};
}

int RestoreBinFilms(TFilmClass& base, const std::vector<TFilmType*>& films) {
    // Bin membership is tested through a set, and Restored also drops a film listed twice in
    // Films.
    std::unordered_set<const TFilmType*> inBin(base.RecycleBin.begin(), base.RecycleBin.end());
    std::unordered_set<const TFilmType*> restored;
    std::vector<TFilmType*> newNodes;
    TFilmTree& tree = *base.Tree;
    TFilmTreeModel& model = tree.Model();
    const TTreeViewHold hold(tree.View);
    // Restoring changes no title: one filter pass indexes them once.
    TFinderPass pass(*base.Finder);
    std::vector<TFilmType*> back;
    std::vector<const TFilmType*> shown; // shown while deleted: the mark goes
    shown.reserve(films.size());
    for (TFilmType* film : films) {
        if (!film || !inBin.count(film) || !restored.insert(film).second)
            continue;
        back.push_back(film);
        film->Status = FilmStatusNormal;
        // FixedDirty is set only for a record that is not already marked dirty as a whole.
        if (!film->RecordDirty)
            film->FixedDirty = 1;
        --base.DeletedCount;
        // A film that still has a node only needs a repaint. A film without a node gets one only
        // when it passes the filter, and then it adds to the shown, marked and total-length
        // figures.
        if (model.Contains(film)) {
            shown.push_back(film);
        } else if (base.MatchesFilter(*film)) { // never raises: no restore stops half done
            newNodes.push_back(film);
            ++tree.ShownCount;
            if (film->Marked)
                ++tree.MarkedCount;
            tree.TotalLength += FilmDuration(film);
        }
    }
    // Nothing was restored, so the index, the bin and the modified flag stay as they were.
    if (restored.empty())
        return 0;
    // Listed once under each number, whether or not the index still held
    // them; merged into the index at once.
    RemoveFilmsFromDiskIndex(&base.DiskIndex, back);
    AddFilmsToDiskIndex(&base.DiskIndex, back);
    std::erase_if(base.RecycleBin, [&](const TFilmType* f) { return restored.count(f) > 0; });
    base.DeletedCount = std::max(base.DeletedCount, 0);
    model.AddFilms(newNodes);
    base.SetModified(true);
    // Repainted together: one repaint per run of rows.
    model.FilmsChanged(shown);
    if (base.OnRecycleBinChanged)
        base.OnRecycleBinChanged();
    return int(restored.size());
}
