// Which key presses count as the Delete keys that the table and outline
// views offer to their delegates: Backspace (the key labelled Delete on some
// keyboards) and forward Delete, whatever modifiers are held; and which of
// them delete backwards.
#pragma once

#include <QKeyEvent>

namespace BRTDeleteKey {

inline bool isDeleteKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
}

// The keys that delete backwards: Backspace, or a key whose character is
// Delete (U+007F) or Backspace (U+0008), such as Ctrl+H. The forward Delete
// key, whose character on this desktop is also U+007F, is not one of them.
inline bool isBackwardDeleteKey(const QKeyEvent &event)
{
    if (event.key() == Qt::Key_Backspace)
        return true;
    if (event.key() == Qt::Key_Delete || event.text().isEmpty())
        return false;
    const char16_t first = event.text().at(0).unicode();
    return first == 0x7F || first == 0x08;
}

} // namespace BRTDeleteKey
