#pragma once

#include <QListWidget>

// The device list box: one line selected at a time, and, as in a Windows single-selection
// list box, the user cannot leave it without a selection: Ctrl+click on the selected line,
// Ctrl+Space and a click below the last line keep it selected instead of clearing it.
class CListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit CListBox(QWidget* parent = nullptr);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};
