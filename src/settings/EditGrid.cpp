/*
 * Gives the settings grid its Return handling and a way to end an open cell edit from code.
 * CommitEdit commits and closes each visible editor itself and records it in m_closedHere. The
 * overridden commitData then skips the delegate's later commit for such an editor, and closeEditor
 * drops it from the list when the delegate closes it. keyPressEvent sends Return to CommitEdit, to
 * edit, or to the next row in display order.
 */
#include "settings/EditGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

void TEditGrid::CommitEdit() {
    if (state() != QAbstractItemView::EditingState)
        return;
    // A QPointer turns null when its editor is deleted, so this clears stale entries before new
    // ones are added.
    m_closedHere.removeAll(nullptr);
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only a shown viewport child is an open editor; hidden ones are left alone.
        if (editor->isHidden())
            continue;
        QTableWidget::commitData(editor);
        QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
        m_closedHere.append(editor);
    }
}

bool TEditGrid::ClosedHere(QWidget* editor) const {
    return std::any_of(m_closedHere.begin(), m_closedHere.end(),
                       [editor](const QPointer<QWidget>& closed) { return closed == editor; });
}

void TEditGrid::commitData(QWidget* editor) {
    if (!ClosedHere(editor))
        QTableWidget::commitData(editor);
}

void TEditGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (ClosedHere(editor)) {
        m_closedHere.removeAll(editor);
        return;
    }
    QTableWidget::closeEditor(editor, hint);
}

void TEditGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QTableWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (Editing()) {
        // Return in the cell editor: its text goes into the cell.
        CommitEdit();
        setFocus(Qt::OtherFocusReason);
        return;
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    if (current.flags() & Qt::ItemIsEditable) {
        edit(current);
        return;
    }
    // Rows are read in the order shown: the next row is the next one shown.
    const int visual = verticalHeader()->visualIndex(current.row());
    // On the last shown row Return leaves the current cell where it is.
    if (visual + 1 < rowCount())
        setCurrentCell(verticalHeader()->logicalIndex(visual + 1), current.column());
}
