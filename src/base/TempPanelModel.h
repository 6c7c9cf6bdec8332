#pragma once
// The tree of the temporary panel: planning lists (storages) at the top,
// collections inside them and film entries inside collections. It lives only
// in memory while the program runs; the panel window shows it.
#include "base/DateTime.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct TPlanningList;

enum TTempPanelKind : uint8_t { tpkFilm = 0, tpkCollection = 1, tpkPlanning = 2 };

struct TTempPanelNode {
    uint8_t Kind = tpkFilm;
    TTempPanelNode* Node = nullptr; // the node itself
    QString Name;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    TPlanningList* Planning = nullptr; // the planning list above, null for none
    TDateTime Added = 0;
    QString Job; // nothing sets it yet

    TTempPanelNode* Parent = nullptr;
    std::vector<std::unique_ptr<TTempPanelNode>> Children;
};

struct TPlanningList {
    TTempPanelNode* Root = nullptr;
    std::vector<TTempPanelNode*> Films; // planned film entries (none yet)
};

class TTempPanelModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TTempPanelModel(QObject* parent = nullptr);
    ~TTempPanelModel() override;

    // Planning lists in creation order.
    const std::vector<std::unique_ptr<TPlanningList>>& PlanningLists() const {
        return m_planningLists;
    }
    TTempPanelNode* LastPlanningList() const;

    // A new top-level planning list, added now.
    TTempPanelNode* NewPlanningList();
    // A child node of that kind and name under parent, added now and
    // carrying the planning list above it.
    TTempPanelNode* AddChild(TTempPanelNode* parent, TTempPanelKind kind, const QString& name);
    // Removes the node and everything below it; a planning list also drops
    // its TPlanningList.
    void DeleteNode(TTempPanelNode* node);
    // Only a collection takes a new name, and only a non-empty one.
    bool Rename(TTempPanelNode* node, const QString& name);
    // Among siblings: planning lists (oldest first), then collections, then
    // film entries, those two by name without regard to case.
    void SortTree();
    // The node's picture or texts changed outside the model.
    void Refresh(const TTempPanelNode* node);

    // "Название" and "Запланированные задания".
    static QString CellText(const TTempPanelNode& node, int column);
    // Picture of the node: film 0, collection 1 (2 while expanded),
    // planning list 3.
    static int ImageIndex(const TTempPanelNode& node, bool expanded);

    TTempPanelNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TTempPanelNode* node, int column = 0) const;
    int TopCount() const { return int(m_roots.size()); }
    TTempPanelNode* Top(int row) const;

    // QAbstractItemModel.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

    // The ImageIndex of a node's first column.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;
    // Whether editing is on (set by the panel as the focus moves).
    bool EditingAllowed = false;
    // The view's expanded state of a node, for the collection picture.
    std::function<bool(const TTempPanelNode*)> IsExpanded;
    // The node pictures by ImageIndex.
    std::vector<QIcon> Images;

private:
    std::vector<std::unique_ptr<TTempPanelNode>>& SiblingsOf(TTempPanelNode* parent);
    const std::vector<std::unique_ptr<TTempPanelNode>>&
    SiblingsOf(const TTempPanelNode* parent) const;
    int RowOf(const TTempPanelNode* node) const;

    std::vector<std::unique_ptr<TTempPanelNode>> m_roots;
    std::vector<std::unique_ptr<TPlanningList>> m_planningLists;
};
