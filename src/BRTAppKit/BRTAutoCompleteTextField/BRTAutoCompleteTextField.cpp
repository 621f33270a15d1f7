#include "tabwright/BRTAppKit/BRTAutoCompleteTextField/BRTAutoCompleteTextField.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>

BRTAutoCompleteTextField::BRTAutoCompleteTextField(QWidget *parent)
    : QLineEdit(parent), m_completions(new QStringListModel(this)), m_completer(new QCompleter(m_completions, this))
{
    AnyLengthEditors::takeAnyLength(this);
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

namespace {

// Whether a key gives characters: text, or a key of the function-key set
// that the keyboard reports as a character of its own (arrows, the
// navigation and editing keys, F1 to F35); modifiers and dead keys do not.
bool hasCharacters(const QKeyEvent &event)
{
    if (!event.text().isEmpty())
        return true;
    const int key = event.key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return true;
    static const QList<int> functionKeys{Qt::Key_Up,       Qt::Key_Down,   Qt::Key_Left,  Qt::Key_Right,
                                         Qt::Key_Home,     Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                                         Qt::Key_Insert,   Qt::Key_Delete, Qt::Key_Print, Qt::Key_ScrollLock,
                                         Qt::Key_Pause,    Qt::Key_SysReq, Qt::Key_Menu,  Qt::Key_Clear,
                                         Qt::Key_Help,     Qt::Key_Select, Qt::Key_Execute, Qt::Key_Undo,
                                         Qt::Key_Redo,     Qt::Key_Find};
    return functionKeys.contains(key);
}

} // namespace

void BRTAutoCompleteTextField::keyReleaseEvent(QKeyEvent *event)
{
    static const QList<int> quietKeys{Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter,
                                      Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right};
    if (hasCharacters(*event) && !quietKeys.contains(event->key()))
        complete();
    QLineEdit::keyReleaseEvent(event);
}
