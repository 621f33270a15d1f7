/*
 * Lets the stock delegate build each editor, then lifts a QLineEdit's length cap to the int
 * maximum; other editor types pass through unchanged.
 */
#include "tabwright/application/Window/CSVCellEditorDelegate.h"

#include <QLineEdit>

#include <limits>

QWidget *CSVCellEditorDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setMaxLength(std::numeric_limits<int>::max());
    return editor;
}
