/*
 * Carries the Edit menu's cut, copy, paste and select-all to whichever of QLineEdit, QTextEdit or
 * QPlainTextEdit has the focus, and reports whether each would do anything. Both public functions
 * go through visitTextField, which casts the widget to each type in turn and runs a generic lambda
 * on the match. Overloads of canCopy and canPaste pick the check that fits the type.
 */
#include "tabwright/application/Window/FocusedTextField.h"

#include "tabwright/platform/ClipboardTypes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <utility>

using namespace tabwright;

namespace FocusedTextField {
namespace {

// Calls `visit` with `focus` as the text field type it is; nothing when it
// is no text field. The three types share the edit slots but no base class.
template <typename Visit>
auto visitTextField(QWidget *focus, Visit &&visit) -> std::optional<decltype(visit(std::declval<QLineEdit *>()))>
{
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return visit(line);
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return visit(text);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return visit(plain);
    return std::nullopt;
}

bool canCopy(const QLineEdit *line)
{
    // A password field copies nothing.
    return line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
}

bool canPaste(const QLineEdit *line)
{
    return !line->isReadOnly() && ClipboardTypes::hasText();
}

// Templates for QTextEdit and QPlainTextEdit; a QLineEdit pointer takes the non-template overload
// above, which overload resolution prefers.
template <typename TextView>
bool canCopy(const TextView *view)
{
    return view->textCursor().hasSelection();
}

template <typename TextView>
bool canPaste(const TextView *view)
{
    return view->canPaste();
}

} // namespace

bool perform(QWidget *focus, EditCommand command)
{
    // The lambda always yields true, so has_value() alone tells whether the focus was a text
    // field.
    return visitTextField(focus, [command](auto *field) {
               switch (command) {
               case EditCommand::Cut:
                   field->cut();
                   break;
               case EditCommand::Copy:
                   field->copy();
                   break;
               case EditCommand::Paste:
                   field->paste();
                   break;
               case EditCommand::SelectAll:
                   field->selectAll();
                   break;
               }
               return true;
           })
        .has_value();
}

std::optional<bool> canPerform(QWidget *focus, EditCommand command)
{
    return visitTextField(focus, [command](auto *field) {
        switch (command) {
        case EditCommand::Cut:
            // For a line edit this also refuses a password field, through canCopy.
            return !field->isReadOnly() && canCopy(field);
        case EditCommand::Copy:
            return canCopy(field);
        case EditCommand::Paste:
            return canPaste(field);
        case EditCommand::SelectAll:
            // Select All stays enabled in any text field, even an empty one.
            break;
        }
        return true;
    });
}

} // namespace FocusedTextField
