#include "tabwright/BRTAppKit/BRTAutoCompleteTextField/BRTAutoCompleteTextField.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>

BRTAutoCompleteTextField::BRTAutoCompleteTextField(QWidget *parent)
    : QLineEdit(parent), m_completions(new QStringListModel(this)), m_completer(new QCompleter(m_completions, this))
{
    // The delegate has already chosen what matches.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Not the field's own completer: that one would also pop up after a
    // Backspace. The list only shows when complete() asks for it.
    m_completer->setWidget(this);
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this, &QLineEdit::setText);
}

void BRTAutoCompleteTextField::complete()
{
    if (!m_delegate)
        return;
    m_completions->setStringList(m_delegate->completionsForText(this, text()));
    m_completer->complete();
}

void BRTAutoCompleteTextField::keyReleaseEvent(QKeyEvent *event)
{
    static const QList<int> quietKeys{Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter,
                                      Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right};
    const bool hasCharacters = !event->text().isEmpty() || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (hasCharacters && !quietKeys.contains(event->key()))
        complete();
    QLineEdit::keyReleaseEvent(event);
}
