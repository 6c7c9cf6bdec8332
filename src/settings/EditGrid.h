#pragma once
// A grid of the settings dialog whose cells are edited in place. Return
// stays in the grid: it opens the editor of the current cell, closes an open
// one keeping its text, and on a cell that cannot be edited moves one row
// down. The dialog's default button is never pressed from a grid.
#include <QList>
#include <QPointer>
#include <QTableWidget>

class TEditGrid : public QTableWidget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    // Writes an open cell editor's text into its cell.
    void CommitEdit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool ClosedHere(QWidget* editor) const;

    // Editors CommitEdit closed. The delegate answers the same Return later
    // with its own commit and close of the editor, which then belongs to no
    // cell any more: that late call is not made again.
    QList<QPointer<QWidget>> m_closedHere;
};
