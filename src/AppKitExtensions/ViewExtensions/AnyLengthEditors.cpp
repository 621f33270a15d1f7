/*
 * Lifts a line edit's length limit, directly or through the line edit an editable combo box holds,
 * and the delegate passes each stock editor through this before the view gets it.
 */
#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"

#include <QComboBox>
#include <QLineEdit>

#include <limits>

namespace AnyLengthEditors {

QLineEdit *takeAnyLength(QLineEdit *edit)
{
    if (edit)
        edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QWidget *editorTakingAnyLength(QWidget *editor)
{
    // A combo box that is not editable has no line edit, so takeAnyLength() gets null and changes
    // nothing.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        takeAnyLength(line);
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
        takeAnyLength(combo->lineEdit());
    return editor;
}

} // namespace AnyLengthEditors

QWidget *AnyLengthItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    return AnyLengthEditors::editorTakingAnyLength(QStyledItemDelegate::createEditor(parent, option, index));
}
