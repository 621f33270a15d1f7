/*
 * Answers a key's text from a strings table: each table is parsed from the resources on its first
 * request and kept in a static cache after that.
 */
#include "PlatformStrings.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace {

// "key = text" lines in UTF-8; '#' starts a comment line.
QHash<QString, QString> readTable(const QString &table)
{
    QHash<QString, QString> entries;
    QFile file(QStringLiteral(":/strings/%1.strings").arg(table));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // The line is split at its first '=', so "a = b = c" gives key "a" and text "b = c"; a
        // repeated key keeps its last line.
        entries.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return entries;
}

} // namespace

QString PlatformStrings::localizedString(const QString &table, const QString &key)
{
    static QHash<QString, QHash<QString, QString>> tables;
    auto found = tables.constFind(table);
    if (found == tables.constEnd())
        found = tables.insert(table, readTable(table));
    return found->value(key, key);
}
