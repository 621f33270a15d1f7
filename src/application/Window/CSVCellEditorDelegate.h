// The table's item delegate: the stock one, with a cell editor that takes a
// field of any length. A line edit cuts its text to 32,767 characters by
// default, which would shorten a longer field as soon as its editor opened
// and closed, even with nothing typed.
#pragma once

#include <QStyledItemDelegate>

class CSVCellEditorDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
};
