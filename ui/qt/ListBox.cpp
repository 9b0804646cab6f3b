#include "ui/qt/ListBox.h"

CListBox::CListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QItemSelectionModel::SelectionFlags CListBox::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    // Qt lets Ctrl, or a click below the lines, take the selected line out of a single
    // selection; a list box keeps it.
    if (selectionMode() == QAbstractItemView::SingleSelection &&
        (!index.isValid() ||
         (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))))
        return QItemSelectionModel::NoUpdate;
    return flags;
}
