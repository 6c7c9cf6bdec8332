/*
 * Keeps a list widget's horizontal scroll range wide enough for its widest item by tracking a
 * pixel extent. Inserted rows can only widen the extent, so only they are measured. Removing a row
 * as wide as the extent marks a full remeasure for after the rows are gone. Resets, edits, font
 * changes and tab-width changes measure again; updateGeometries then sets the scroll bar's range
 * from the extent and the viewport width.
 */
#include "ui/controls/MyListBox.h"

#include <QEvent>
#include <QScrollBar>
#include <cmath>

TNewListBox::TNewListBox(QWidget* parent) : QListWidget(parent) {
    // Pixel scrolling without eliding draws long items in full and keeps the range set in
    // updateGeometries in pixels.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    QAbstractItemModel* m = model();
    connect(m, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { RowsInserted(first, last); });
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { RowsAboutToBeRemoved(first, last); });
    connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { RowsRemoved(); });
    connect(m, &QAbstractItemModel::modelReset, this, [this] {
        horizontalScrollBar()->setValue(0);
        // A reset model has no items, so the extent drops to zero and the view scrolls back to the
        // left.
        SetExtent(0);
    });
    // Items edited in place change their width too.
    connect(m, &QAbstractItemModel::dataChanged, this, [this] { RecalcExtent(); });
}

TNewListBox::~TNewListBox() {
    // The list widget empties its model while it is destroyed; by then
    // nothing is left to measure.
    model()->disconnect(this);
}

int TNewListBox::ItemWidth(const QString& text) const {
    const QFontMetrics fm = fontMetrics();
    const QString measured = text + QLatin1Char('x');
    int width;
    if (m_tabWidth >= 1) {
        const int tabStop =
            int(std::lround(fm.horizontalAdvance(QLatin1Char('0')) * m_tabWidth * 0.25));
        width =
            fm.size(Qt::TextSingleLine | Qt::TextExpandTabs, measured, tabStop).width() & 0xFFFF;
    } else {
        width = fm.horizontalAdvance(measured);
    }
    return width + 36;
}

void TNewListBox::RecalcExtent() {
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, ItemWidth(item(i)->text()));
    SetExtent(widest);
}

void TNewListBox::SetTabWidth(int tabWidth) {
    m_tabWidth = tabWidth;
    RecalcExtent();
}

void TNewListBox::SetExtent(int extent) {
    m_extent = extent;
    updateGeometries();
}

void TNewListBox::updateGeometries() {
    QListWidget::updateGeometries();
    QScrollBar* bar = horizontalScrollBar();
    const int page = viewport()->width();
    bar->setPageStep(page);
    // The range is the amount by which the extent exceeds the viewport: extent 500 and viewport
    // 300 give 0 to 200. A narrower extent gives no scrolling.
    bar->setRange(0, std::max(0, m_extent - page));
}

void TNewListBox::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    // A new font changes every measured width.
    if (event->type() == QEvent::FontChange)
        RecalcExtent();
}

void TNewListBox::RowsInserted(int first, int last) {
    // Starts from the current extent, since new rows can only widen it.
    int widest = m_extent;
    for (int i = first; i <= last; ++i)
        if (const QListWidgetItem* it = item(i))
            widest = std::max(widest, ItemWidth(it->text()));
    SetExtent(widest);
}

void TNewListBox::RowsAboutToBeRemoved(int first, int last) {
    for (int i = first; i <= last; ++i) {
        const QListWidgetItem* it = item(i);
        // A row at least as wide as the extent may be the widest one, so the extent is remeasured
        // after removal, once the rows are gone. Narrower rows leave the extent as it is.
        if (it && ItemWidth(it->text()) >= m_extent) {
            horizontalScrollBar()->setValue(0);
            m_recalcAfterRemove = true;
            return;
        }
    }
}

void TNewListBox::RowsRemoved() {
    if (m_recalcAfterRemove) {
        m_recalcAfterRemove = false;
        RecalcExtent();
    }
}
