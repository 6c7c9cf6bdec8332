#pragma once
// The recycle-bin window: the films in the active base's bin, from which a
// film is shown in the side panes, films are restored, or the bin emptied.
#include "ui/PaneWindow.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QStyledItemDelegate>
#include <unordered_set>
#include <vector>

class QMenu;
class QTreeView;
class TFilmClass;
class TFreedFilms;
struct TFilmType;

class TTrashModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetFilms(std::vector<TFilmType*> films);
    TFilmType* FilmAt(int row) const;
    bool Holds(const TFilmType* film) const { return m_held.count(film) > 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TFilmType*> m_films;
    std::unordered_set<const TFilmType*> m_held;
};

// Column 0 with the state icon, blended into a small buffer first.
class TTrashDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TTrashDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QImage m_editIcon;   // "MENU_EDITFILM": a superseded version
    QImage m_deleteIcon; // "MENU_DELETEFILM": a deleted film
    mutable QImage m_buffer;
};

class TTrashForm : public TPaneWindow {
    Q_OBJECT
public:
    explicit TTrashForm(QWidget* parent = nullptr);

    QTreeView* TrashView() const { return m_view; }
    TTrashModel& Model() { return m_model; }
    QMenu* PopupMenu() const { return m_menu; }

    // Rebuilds the list and the caption from the active base.
    void RefreshList();
    // Films are being freed: a list holding any of them (or listing a base
    // that goes) lets go of every film.
    void FilmsFreed(const TFreedFilms& freed);

    // "&Показать описание фильма" (also a click in the list).
    void N1Click();
    // "&Восстановить описание фильма".
    void N3Click();
    // "Очистить "Мусорную корзину"".
    void N5Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTrashModel m_model;
    QTreeView* m_view;
    QMenu* m_menu;
    const TFilmClass* m_listed = nullptr;
};
