// Texts of the preference panes, from the strings table "Preferences".
#pragma once

#include "tabwright/platform/StringsTable.h"

inline QString preferencesText(const char *key)
{
    return tabwright::StringsTable::localizedString(QStringLiteral("Preferences"), QString::fromLatin1(key));
}
