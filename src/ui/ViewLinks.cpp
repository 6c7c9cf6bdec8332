/*
 * Serves the disk-links pane. TLinksModel exposes a two-level tree of TLinkNode values, with disks
 * at the top and films beneath them, and TViewLinksForm shows that tree in a read-only tree view.
 * ShowLinks replaces the whole node list in one model reset and expands every disk; ForgetFilms
 * removes the film rows of freed films. No parent pointers are stored, because each index carries
 * its disk row in its internal id.
 */
#include "ui/ViewLinks.h"

#include "base/FilmClass.h"
#include "base/FilmRelease.h"
#include "ui/Unit1.h"

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// One column for each entry of LinkColumnTags; index, data and headerData all bound column numbers
// by this count.
constexpr int ColumnCount = int(std::size(LinkColumnTags));

// Internal ids: 0 for a disk node, disk row + 1 for a film node under it.
constexpr quintptr DiskId = 0;

} // namespace

// The reset brackets both swaps, so attached views drop their indexes before the vectors those
// indexes point into change.
void TLinksModel::SetNodes(std::vector<TLinkNode> nodes, QStringList boxes) {
    beginResetModel();
    m_nodes = std::move(nodes);
    m_boxes = std::move(boxes);
    endResetModel();
}

// A read-only scan comes first, and the model is reset only when some disk actually holds a freed
// film. Disk nodes themselves stay, even when they are left with no children.
void TLinksModel::ForgetFilms(const TFreedFilms& freed) {
    const auto gone = [&freed](const TLinkNode& n) { return freed.Contains(n.Film); };
    bool found = false;
    for (const TLinkNode& disk : m_nodes)
        found = found || std::any_of(disk.Children.begin(), disk.Children.end(), gone);
    if (!found)
        return;
    beginResetModel();
    for (TLinkNode& disk : m_nodes)
        std::erase_if(disk.Children, gone);
    endResetModel();
}

const TLinkNode* TLinksModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid())
        return nullptr;
    // For a disk index, the row is the disk's position in m_nodes.
    if (index.internalId() == DiskId)
        return index.row() < int(m_nodes.size()) ? &m_nodes[size_t(index.row())] : nullptr;
    // For a film index, the id minus one is the disk row; for example, id 3 means a film under the
    // disk at row 2.
    const size_t disk = size_t(index.internalId() - 1);
    if (disk >= m_nodes.size() || index.row() >= int(m_nodes[disk].Children.size()))
        return nullptr;
    return &m_nodes[disk].Children[size_t(index.row())];
}

QModelIndex TLinksModel::index(int row, int column, const QModelIndex& parent) const {
    // Rows and columns outside the model give an invalid index, rather than an index that NodeOf
    // would reject later.
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < int(m_nodes.size()) ? createIndex(row, column, DiskId) : QModelIndex();
    // Only disk rows have children; a film index given as parent yields nothing, which keeps the
    // tree at two levels.
    if (parent.internalId() != DiskId || parent.row() >= int(m_nodes.size()))
        return {};
    if (row >= int(m_nodes[size_t(parent.row())].Children.size()))
        return {};
    // The id stores the parent row plus one, so it never equals DiskId, even for the disk at row
    // 0.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex TLinksModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == DiskId)
        return {};
    // The parent disk index is rebuilt from the id, in column 0.
    return createIndex(int(child.internalId() - 1), 0, DiskId);
}

int TLinksModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_nodes.size());
    // Children belong only to column 0 of a disk row, so the other columns of a disk report no
    // rows.
    if (parent.internalId() != DiskId || parent.column() != 0)
        return 0;
    const TLinkNode* node = NodeOf(parent);
    return node ? int(node->Children.size()) : 0;
}

int TLinksModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

QVariant TLinksModel::data(const QModelIndex& index, int role) const {
    // Only display text is supplied; LinkCellText produces it from the node and the column's tag,
    // with the stored box list passed along.
    if (role != Qt::DisplayRole)
        return {};
    const TLinkNode* node = NodeOf(index);
    if (!node)
        return {};
    return LinkCellText(*node, LinkColumnTags[index.column()], m_boxes);
}

QVariant TLinksModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Captions in the order of LinkColumnTags; the array is sized by ColumnCount.
    static const char* const Captions[ColumnCount] = {"Диски", "Второе название",
                                                      "Оригинальное название", "Жанр", "Коробка"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return QString::fromUtf8(Captions[section]);
}

TViewLinksForm::TViewLinksForm(QWidget* parent) : TPaneWindow(parent) {
    setObjectName(QStringLiteral("ViewLinksForm"));
    setWindowTitle(QStringLiteral("Хранящиеся на диске фильмы"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("ViewLinksTree"));
    // The model is a member of the form, so it lives exactly as long as the form that owns the
    // view.
    m_tree->setModel(&m_model);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setRootIsDecorated(true);
    m_tree->setMouseTracking(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_tree);
    resize(520, 160);
}

void TViewLinksForm::ShowLinks(TFilmClass* base, const TFilmType* film) {
    if (!base)
        return;
    // Box names come from the active base when there is one; otherwise they come from the base
    // being shown.
    const QStringList boxes = ActiveBase ? ActiveBase->Boxes : base->Boxes;
    m_model.SetNodes(LinkNodes(base, film), boxes);
    // Every disk is expanded after each refill, because the model reset collapses the tree.
    m_tree->expandAll();
}

void TViewLinksForm::Clear() {
    // Empties both lists through the same reset path that SetNodes uses.
    m_model.SetNodes({}, {});
}
