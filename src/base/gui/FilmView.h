#pragma once
// The film tree widget of a base window: a QTreeView over the base's film
// model and selection, whose delegate paints every cell from a cell plan
// (colours and fonts of the column for marked and other films, the cell
// cursor, state icons, texture, grid lines). It handles the tree's keys, the
// header (sorting, moving and sizing columns back into ViewModes) and tells
// the base when the selection status changes.
#include "base/FilmCellPlan.h"
#include "base/FilmTree.h"

#include <QAbstractItemDelegate>
#include <QImage>
#include <QTreeView>
#include <functional>

class TFilmClass;
class TFilmView;

class TFilmDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    explicit TFilmDelegate(TFilmView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Called with every plan the delegate paints (tests watch it).
    std::function<void(const QModelIndex&, const TCellPlan&)> OnPaintPlan;

private:
    TFilmView* m_view;
    // One drawing buffer for all cells, only ever growing.
    mutable QImage m_buffer;
};

class TFilmView : public QTreeView, public TFilmTreeView {
    Q_OBJECT
public:
    TFilmView(TFilmClass& base, QWidget* parent = nullptr);
    ~TFilmView() override;

    TFilmClass* Base() const { return m_base; }
    TFilmDelegate* Delegate() const { return m_delegate; }

    // Columns from the base's ViewModes: order, widths, visibility, and the
    // row height from the largest column font; the background from BackColor
    // and the texture from the base.
    void ApplyViewModes();
    int RowHeight() const { return m_rowHeight; }
    void SetRowHeight(int height);

    // The plan of a cell as the delegate paints it.
    TCellPlan PlanFor(const QModelIndex& index, QSize cell) const;
    TCellLook Look() const;
    // The leftmost visible column (a column kind), -1 when none.
    int FirstVisibleColumn() const;
    const QImage& TextureImage() const { return m_texture; }

    // Header actions.
    void HeaderClick(int column, Qt::MouseButton button = Qt::LeftButton);

    // The main window refreshes its column lights after the columns changed.
    std::function<void()> OnColumnsChanged;
    // A printable character typed in the tree opens the quick search.
    std::function<void(const QString&)> OnQuickSearch;

    // TFilmTreeView
    void BeginUpdate() override;
    void EndUpdate() override;
    void TakeFocus() override;
    void ScrollToFocused() override;
    void Repaint() override;
    void TreeDestroyed() override;
    void SetRowHeightOverFont(int extra) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    void SectionMoved();
    void SectionResized(int logical, int newSize);
    void HeaderMenu(const QPoint& pos);
    void MoveFocusedColumn(int step);
    bool HotKey(QKeyEvent* event);
    void CopyToClipboard();

    TFilmClass* m_base;
    TFilmDelegate* m_delegate;
    QImage m_texture;
    int m_rowHeight = 20;
    int m_updateDepth = 0;
    bool m_applying = false;
};

// The base's texture as a picture; null when it cannot be shown.
QImage TextureToImage(const TFilmClass& base);
