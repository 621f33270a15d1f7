#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTokenLineEdit.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <optional>
#include <utility>

namespace {

bool isLineBreak(QChar character)
{
    return character == u'\n' || character == u'\r' || character == QChar::LineSeparator
           || character == QChar::ParagraphSeparator;
}

bool isBlank(QChar character)
{
    return character == u' ' || character == u'\t';
}

// The token whose quoted stretch opens at `start` (a quote): the stretch's
// text, a doubled quote in it standing for one, then whatever follows the
// closing quote up to the separator (so text typed after a shown quoted
// value joins it); and the index of that separator (or of the end).
// Nothing when the quote is never closed.
std::optional<std::pair<QString, qsizetype>> quotedToken(const QString &text, qsizetype start)
{
    QString token;
    qsizetype index = start + 1;
    for (;;) {
        if (index >= text.size())
            return std::nullopt;
        if (text.at(index) == u'"') {
            if (index + 1 < text.size() && text.at(index + 1) == u'"') {
                token.append(u'"');
                index += 2;
                continue;
            }
            ++index;
            break;
        }
        token.append(text.at(index++));
    }
    qsizetype end = text.indexOf(u';', index);
    if (end < 0)
        end = text.size();
    QString rest = text.mid(index, end - index);
    while (!rest.isEmpty() && rest.back().isSpace())
        rest.chop(1);
    return std::make_pair(token + rest, end);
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
    qsizetype index = 0;
    while (index <= text.size()) {
        qsizetype start = index;
        while (start < text.size() && isBlank(text.at(start)))
            ++start;
        if (start < text.size() && text.at(start) == u'"') {
            if (const auto quoted = quotedToken(text, start)) {
                if (!quoted->first.isEmpty())
                    tokens.append(quoted->first);
                index = quoted->second + 1;
                continue;
            }
        }
        qsizetype end = text.indexOf(u';', start);
        if (end < 0)
            end = text.size();
        const QString token = text.mid(start, end - start).trimmed();
        if (!token.isEmpty())
            tokens.append(token);
        index = end + 1;
    }
    return tokens;
}

QString BRTTokenLineEdit::textOfToken(const QString &token)
{
    if (token.isEmpty() || tokensOfString(token) == QStringList{token})
        return token;
    QString quoted = token;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void BRTTokenLineEdit::pasteText(const QString &text)
{
    // Each line of a pasted text is a token of its own (or several): the
    // line breaks become separators (empty tokens between two of them are
    // dropped as always), and the row is then ended as a typed line break
    // ends it.
    QString pasted = text;
    bool lineBreak = false;
    for (QChar &character : pasted) {
        if (isLineBreak(character)) {
            character = u';';
            lineBreak = true;
        }
    }
    insert(pasted);
    m_edited = !lineBreak;
    if (lineBreak)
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
