#include "settings/EditGrid.h"

#include <QHeaderView>
#include <QKeyEvent>

void TEditGrid::CommitEdit() {
    if (state() != QAbstractItemView::EditingState)
        return;
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (editor->isHidden())
            continue;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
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
    if (visual + 1 < rowCount())
        setCurrentCell(verticalHeader()->logicalIndex(visual + 1), current.column());
}
