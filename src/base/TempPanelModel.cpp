/*
 * Holds the temporary panel tree as nodes owned through unique_ptr vectors, the top level in
 * m_roots and each node's children in its Children, and exposes it to views as a two-column item
 * model. Every model index carries its node pointer, and a node's row is found by a linear search
 * among its siblings, so indexes are rebuilt from nodes rather than kept. Planning lists are owned
 * separately in m_planningLists, each pointing at its top-level node, and DeleteNode keeps the two
 * in step. Insertions and removals are wrapped in the begin and end calls views need, and SortTree
 * reorders in place while remapping persistent indexes.
 */
#include "base/TempPanelModel.h"

#include "base/FilmModel.h"

#include <algorithm>

TTempPanelModel::TTempPanelModel(QObject* parent) : QAbstractItemModel(parent) {}

TTempPanelModel::~TTempPanelModel() = default;

TTempPanelNode* TTempPanelModel::LastPlanningList() const {
    // The last in creation order, which is kept in m_planningLists whatever the row order.
    return m_planningLists.empty() ? nullptr : m_planningLists.back()->Root;
}

TTempPanelNode* TTempPanelModel::Top(int row) const {
    return row >= 0 && row < TopCount() ? m_roots[size_t(row)].get() : nullptr;
}

std::vector<std::unique_ptr<TTempPanelNode>>& TTempPanelModel::SiblingsOf(TTempPanelNode* parent) {
    return parent ? parent->Children : m_roots;
}

const std::vector<std::unique_ptr<TTempPanelNode>>&
TTempPanelModel::SiblingsOf(const TTempPanelNode* parent) const {
    return parent ? parent->Children : m_roots;
}

// Linear in the number of siblings; -1 when the node is not among its parent's children.
int TTempPanelModel::RowOf(const TTempPanelNode* node) const {
    const auto& siblings = SiblingsOf(node->Parent);
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == node)
            return int(i);
    return -1;
}

TTempPanelNode* TTempPanelModel::NewPlanningList() {
    auto node = std::make_unique<TTempPanelNode>();
    node->Kind = tpkPlanning;
    node->Node = node.get();
    node->Added = Clock::Now();
    auto list = std::make_unique<TPlanningList>();
    list->Root = node.get();
    node->Planning = list.get();
    m_planningLists.push_back(std::move(list));
    TTempPanelNode* result = node.get();
    // TopCount is read before the push, so the announced row equals the old count, the row the
    // node takes.
    beginInsertRows({}, TopCount(), TopCount());
    m_roots.push_back(std::move(node));
    endInsertRows();
    return result;
}

TTempPanelNode* TTempPanelModel::AddChild(TTempPanelNode* parent, TTempPanelKind kind,
                                          const QString& name) {
    if (!parent)
        return nullptr;
    auto node = std::make_unique<TTempPanelNode>();
    node->Kind = kind;
    node->Node = node.get();
    node->Name = name;
    node->Added = Clock::Now();
    // The child takes its parent's planning list, so every node under one top-level list points to
    // the same TPlanningList.
    node->Planning = parent->Planning;
    node->Parent = parent;
    TTempPanelNode* result = node.get();
    const int row = int(parent->Children.size());
    // The parent's index and the row are taken before the push, while the model still shows the
    // old children.
    beginInsertRows(IndexOf(parent), row, row);
    parent->Children.push_back(std::move(node));
    endInsertRows();
    return result;
}

void TTempPanelModel::DeleteNode(TTempPanelNode* node) {
    if (!node)
        return;
    const int row = RowOf(node);
    if (row < 0)
        return;
    auto& siblings = SiblingsOf(node->Parent);
    beginRemoveRows(IndexOf(node->Parent), row, row);
    // Only a planning list's own TPlanningList is freed here; deleting a collection or film leaves
    // the planning lists alone.
    if (node->Kind == tpkPlanning) {
        std::erase_if(m_planningLists, [node](const std::unique_ptr<TPlanningList>& list) {
            return list->Root == node;
        });
    }
    // Erasing the owning pointer destroys the node and its whole subtree, so the node must not be
    // used after this.
    siblings.erase(siblings.begin() + row);
    endRemoveRows();
}

bool TTempPanelModel::Rename(TTempPanelNode* node, const QString& name) {
    if (!node || node->Kind != tpkCollection || name.isEmpty())
        return false;
    node->Name = name;
    Refresh(node);
    return true;
}

void TTempPanelModel::Refresh(const TTempPanelNode* node) {
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        emit dataChanged(index, IndexOf(node, 1));
}

void TTempPanelModel::SortTree() {
    emit layoutAboutToBeChanged();
    // Persistent indexes are turned into node pointers before sorting, as their rows change;
    // afterwards each is rebuilt from its node's new row with its old column, and one without a
    // node becomes invalid.
    const QModelIndexList before = persistentIndexList();
    std::vector<TTempPanelNode*> nodes;
    nodes.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        nodes.push_back(NodeOf(index));

    const QCollator& collator = DisplayCollator();
    auto less = [&collator](const std::unique_ptr<TTempPanelNode>& a,
                            const std::unique_ptr<TTempPanelNode>& b) {
        // Kind values run planning 2, collection 1, film 0, so the greater kind comes first.
        if (a->Kind != b->Kind)
            return a->Kind > b->Kind; // planning lists, collections, films
        if (a->Kind == tpkPlanning)
            return a->Added < b->Added;
        // Both names are upper-cased before the collator compares them, so case does not decide
        // the order.
        return collator.compare(a->Name.toUpper(), b->Name.toUpper()) < 0;
    };
    // The lambda takes itself as an argument to recurse into every level; stable_sort keeps equal
    // keys in their previous order.
    auto sortLevel = [&less](auto& self,
                             std::vector<std::unique_ptr<TTempPanelNode>>& level) -> void {
        std::stable_sort(level.begin(), level.end(), less);
        for (auto& node : level)
            self(self, node->Children);
    };
    sortLevel(sortLevel, m_roots);

    for (int i = 0; i < before.size(); ++i) {
        TTempPanelNode* node = nodes[size_t(i)];
        changePersistentIndex(before[i], node ? IndexOf(node, before[i].column()) : QModelIndex());
    }
    emit layoutChanged();
}

QString TTempPanelModel::CellText(const TTempPanelNode& node, int column) {
    switch (node.Kind) {
    case tpkFilm:
        return column == 0 ? node.Name : QStringLiteral("Задание не назначено");
    case tpkCollection:
        return column == 0 ? node.Name : QString();
    case tpkPlanning:
        if (column != 0)
            return {};
        // The storage text shows the date and time of Added.
        return QStringLiteral("Хранилище создано ") + DateToStr(node.Added) +
               QStringLiteral(" (в ") + TimeToStr(node.Added) + QStringLiteral(")");
    }
    return {};
}

int TTempPanelModel::ImageIndex(const TTempPanelNode& node, bool expanded) {
    switch (node.Kind) {
    case tpkFilm:
        return 0;
    case tpkCollection:
        return expanded ? 2 : 1;
    // Any kind other than film or collection, planning lists among them, takes picture 3.
    default:
        return 3;
    }
}

TTempPanelNode* TTempPanelModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TTempPanelNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TTempPanelModel::IndexOf(const TTempPanelNode* node, int column) const {
    if (!node)
        return {};
    const int row = RowOf(node);
    // A node not found among its siblings gives an invalid index.
    return row < 0 ? QModelIndex() : createIndex(row, column, const_cast<TTempPanelNode*>(node));
}

QModelIndex TTempPanelModel::index(int row, int column, const QModelIndex& parent) const {
    const auto& siblings = SiblingsOf(NodeOf(parent));
    // An invalid parent means the top level; a row out of range or a column other than 0 or 1
    // gives an invalid index.
    if (row < 0 || row >= int(siblings.size()) || column < 0 || column > 1)
        return {};
    return createIndex(row, column, siblings[size_t(row)].get());
}

QModelIndex TTempPanelModel::parent(const QModelIndex& child) const {
    const TTempPanelNode* node = NodeOf(child);
    return node ? IndexOf(node->Parent) : QModelIndex();
}

int TTempPanelModel::rowCount(const QModelIndex& parent) const {
    // Only column-0 indexes have children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(SiblingsOf(NodeOf(parent)).size());
}

int TTempPanelModel::columnCount(const QModelIndex&) const {
    return 2;
}

QVariant TTempPanelModel::data(const QModelIndex& index, int role) const {
    const TTempPanelNode* node = NodeOf(index);
    if (!node)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return CellText(*node, index.column());
    if (index.column() == 0 && (role == ImageIndexRole || role == Qt::DecorationRole)) {
        // With IsExpanded unset, a collection shows its closed picture 1.
        const int image = ImageIndex(*node, IsExpanded && IsExpanded(node));
        if (role == ImageIndexRole)
            return image;
        // An image index beyond Images gives no decoration.
        return image < int(Images.size()) ? QVariant(Images[size_t(image)]) : QVariant();
    }
    return {};
}

bool TTempPanelModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != 0)
        return false;
    // Rename refuses empty names and any kind but a collection, so setData returns false for them.
    return Rename(NodeOf(index), value.toString());
}

Qt::ItemFlags TTempPanelModel::flags(const QModelIndex& index) const {
    const TTempPanelNode* node = NodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Only a collection's name column is editable, and only while EditingAllowed is on.
    if (EditingAllowed && index.column() == 0 && node->Kind == tpkCollection)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TTempPanelModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return QStringLiteral("Название");
    if (section == 1)
        return QStringLiteral("Запланированные задания");
    return {};
}
