#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTokenLineEdit.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

namespace {

qsizetype firstLineBreak(const QString &text)
{
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        if (character == u'\n' || character == u'\r' || character == QChar::LineSeparator
            || character == QChar::ParagraphSeparator)
            return index;
    }
    return -1;
}

} // namespace

BRTTokenLineEdit::BRTTokenLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    AnyLengthEditors::takeAnyLength(this);
    connect(this, &QLineEdit::textEdited, this, [this] { m_edited = true; });
}

QStringList BRTTokenLineEdit::tokensOfString(const QString &text)
{
    QStringList tokens;
    for (const QString &part : text.split(u';')) {
        const QString token = part.trimmed();
        if (!token.isEmpty())
            tokens.append(token);
    }
    return tokens;
}

void BRTTokenLineEdit::pasteText(const QString &text)
{
    const qsizetype lineBreak = firstLineBreak(text);
    insert(lineBreak < 0 ? text : text.left(lineBreak));
    m_edited = lineBreak < 0;
    if (lineBreak >= 0)
        emit lineBreakEntered();
}

void BRTTokenLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly())
            pasteText(QApplication::clipboard()->text());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (isReadOnly())
            return;
        if (event->modifiers() & Qt::AltModifier) {
            m_edited = false;
            emit lineBreakEntered();
        } else {
            endEditing();
        }
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void BRTTokenLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        endEditing();
}

void BRTTokenLineEdit::endEditing()
{
    if (!m_edited)
        return;
    m_edited = false;
    emit editingEnded();
}
