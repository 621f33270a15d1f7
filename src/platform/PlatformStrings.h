// Texts of the platform stand-ins (undo menu titles, document alerts), looked
// up by key in the compiled-in strings tables ":/strings/<table>.strings".
// Tables are parsed once and kept for the life of the process.
#pragma once

#include <QString>

namespace PlatformStrings {

// The text of `key` in `table`; the key itself when the table lacks it, so a
// missing entry shows up on screen instead of an empty label.
QString localizedString(const QString &table, const QString &key);

} // namespace PlatformStrings
