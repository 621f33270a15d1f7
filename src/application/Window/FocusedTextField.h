// The Edit menu's text commands for the text field that has the keyboard
// focus (an open cell editor, the search field, a text view). Their
// shortcuts reach such a field by themselves, because it takes the keys
// first; a menu item chosen with the mouse goes through here, so that it
// acts on the field's text like its shortcut, and on rows only when no text
// field has the focus.
#pragma once

#include <optional>

class QWidget;

namespace FocusedTextField {

enum class EditCommand { Cut, Copy, Paste, SelectAll };

// Runs `command` on `focus` when it is a text field (QLineEdit, QTextEdit,
// QPlainTextEdit); false, doing nothing, when it is not.
bool perform(QWidget *focus, EditCommand command);
// Whether `command` would change anything in the text field `focus`: cut
// and copy need selected text, cut and paste an editable field, paste text
// on the clipboard. Nothing when `focus` is not a text field.
std::optional<bool> canPerform(QWidget *focus, EditCommand command);

} // namespace FocusedTextField
