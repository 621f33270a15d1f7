// Text editors that take and give back a text of any length. A QLineEdit
// cuts its text to 32,767 characters unless told otherwise, so an editor
// opened over a longer value and closed with nothing typed would hand back a
// shortened value. Every line edit that shows a value goes through here.
#pragma once

#include <QStyledItemDelegate>

class QLineEdit;
class QWidget;

namespace AnyLengthEditors {

// Lifts the line edit's limit; answers `edit`.
QLineEdit *takeAnyLength(QLineEdit *edit);
// The same for an item editor that is, or holds, a line edit (an editable
// combo box); other editors are left alone. Answers `editor`.
QWidget *editorTakingAnyLength(QWidget *editor);

} // namespace AnyLengthEditors

// The stock item delegate, whose editors take a value of any length.
class AnyLengthItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
};
