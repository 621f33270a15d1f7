// Which key presses count as the Delete keys that the table and outline
// views offer to their delegates: Backspace (the key labelled Delete on some
// keyboards) and forward Delete, whatever modifiers are held.
#pragma once

#include <QKeyEvent>

namespace BRTDeleteKey {

inline bool isDeleteKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
}

} // namespace BRTDeleteKey
