#pragma once
// The disk-links pane: for each numbered disk of the focused film, the other
// films of the base stored on that disk.
#include "base/PaneTexts.h"
#include "ui/PaneWindow.h"

#include <QAbstractItemModel>

class QTreeView;
class TFilmClass;
class TFreedFilms;

// Disk nodes at the top level, film nodes below; columns by LinkColumnTags.
class TLinksModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;
    void SetNodes(std::vector<TLinkNode> nodes, QStringList boxes);
    const std::vector<TLinkNode>& Nodes() const { return m_nodes; }
    // Drops every film node of the films being freed.
    void ForgetFilms(const TFreedFilms& freed);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TLinkNode* NodeOf(const QModelIndex& index) const;
    std::vector<TLinkNode> m_nodes;
    QStringList m_boxes;
};

class TViewLinksForm : public TPaneWindow {
    Q_OBJECT
public:
    explicit TViewLinksForm(QWidget* parent = nullptr);

    QTreeView* ViewLinksTree() const { return m_tree; }
    TLinksModel& Model() { return m_model; }
    void ShowLinks(TFilmClass* base, const TFilmType* film);
    void Clear();

private:
    TLinksModel m_model;
    QTreeView* m_tree;
};
