// The texts the user sees, looked up by key in compiled-in strings tables
// (":/strings/<Table>.strings"). A table is read once, on its first lookup,
// and kept for the life of the process; lookups are safe from any thread.
// A missing key answers the key itself and is logged once.
//
// File format, UTF-8, one entry per line:   key = text
// The key is everything before the first " = " (it may hold any other
// characters, backslashes included). In the text, \n \t \\ and \" stand for
// a line break, a tab, a backslash and a quote; any other backslash is kept.
// Lines starting with '#' and blank lines are ignored.
#pragma once

#include <QHash>
#include <QString>

namespace tabwright {

namespace StringsTable {

// The text for `key` in `table`; `defaultValue` when the key is missing and
// a default is given, else the key.
QString localizedString(const QString &table, const QString &key, const QString &defaultValue = {});

// Parses the contents of a strings file; `tableName` only names the table
// in warnings about malformed lines.
QHash<QString, QString> parse(const QString &contents, const QString &tableName);

} // namespace StringsTable

// Shorthand for the application's default table.
QString localizedString(const QString &key, const QString &table = QStringLiteral("Localizable"));

} // namespace tabwright
