/*
 * Loads "key = text" string tables from Qt resources and serves lookups through a shared,
 * mutex-guarded cache. localizedString() loads each table once, keeps a shared_ptr to it, and
 * looks the key up outside the lock. A missing key falls back to the caller's default, or else to
 * the key itself, with one warning per table and key. parse() skips blank and '#' lines, splits
 * each line at the first " = " and unescapes the text.
 */
#include "tabwright/platform/StringsTable.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <memory>

namespace tabwright {

namespace {

using Table = QHash<QString, QString>;

// Spaces are needed on both sides, so "a=b" is reported as malformed.
const QString Separator = QStringLiteral(" = ");

QString unescaped(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            result.append(c);
            continue;
        }
        switch (text[i + 1].unicode()) {
        case 'n': result.append(QLatin1Char('\n')); ++i; break;
        case 't': result.append(QLatin1Char('\t')); ++i; break;
        case '\\': result.append(QLatin1Char('\\')); ++i; break;
        case '"': result.append(QLatin1Char('"')); ++i; break;
        // An unknown escape keeps its backslash, and the next character is handled on the next
        // pass: "\x" stays "\x".
        default: result.append(c); break;
        }
    }
    return result;
}

struct Cache
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<const Table>> tables;
    QSet<QString> reportedMissing; // "table\nkey", so each is logged once
};

Cache &cache()
{
    // Allocated and never deleted, so the cache is still there for lookups made during static
    // destruction.
    static Cache *const instance = new Cache;
    return *instance;
}

std::shared_ptr<const Table> loadTable(const QString &name)
{
    QFile file(QStringLiteral(":/strings/%1.strings").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Strings table \"%s\" not found", qPrintable(name));
        // A missing file caches an empty table, so the file is not tried again and every key falls
        // back.
        return std::make_shared<const Table>();
    }
    return std::make_shared<const Table>(StringsTable::parse(QString::fromUtf8(file.readAll()), name));
}

} // namespace

QHash<QString, QString> StringsTable::parse(const QString &contents, const QString &tableName)
{
    Table table;
    const QStringList lines = contents.split(QLatin1Char('\n'));
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QStringView line = lines[number];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // Only the first " = " splits, so "a = b = c" gives key "a" and text "b = c".
        qsizetype separator = line.indexOf(Separator);
        qsizetype textStart = separator + Separator.size();
        if (separator < 0 && line.endsWith(QLatin1String(" ="))) {
            // "key =" with the trailing space trimmed by an editor: empty text.
            separator = line.size() - 2;
            // For example, "title =" gives separator at size - 2, key "title" and empty text.
            textStart = line.size();
        }
        // Clamped so that a line with no separator yields an empty key and is reported below.
        const QString key = line.left(qMax<qsizetype>(separator, 0)).trimmed().toString();
        if (separator < 0 || key.isEmpty()) {
            qWarning("Strings table \"%s\", line %lld: expected \"key = text\"", qPrintable(tableName),
                     static_cast<long long>(number + 1));
            continue;
        }
        // The text is not trimmed, so spaces after the separator stay. A repeated key takes the
        // later line's text.
        table.insert(key, unescaped(line.mid(textStart)));
    }
    return table;
}

QString StringsTable::localizedString(const QString &table, const QString &key, const QString &defaultValue)
{
    Cache &shared = cache();
    std::shared_ptr<const Table> entries;
    {
        QMutexLocker lock(&shared.mutex);
        auto found = shared.tables.constFind(table);
        // Loading happens under the lock, so two threads asking for the same new table load it
        // only once.
        if (found == shared.tables.constEnd())
            found = shared.tables.insert(table, loadTable(table));
        entries = found.value();
    }
    const auto text = entries->constFind(key);
    if (text != entries->constEnd())
        return text.value();
    // An empty default counts as no default.
    if (!defaultValue.isEmpty())
        return defaultValue;
    QMutexLocker lock(&shared.mutex);
    const QString reportKey = table + QLatin1Char('\n') + key;
    // The set keeps each missing pair to a single warning.
    if (!shared.reportedMissing.contains(reportKey)) {
        shared.reportedMissing.insert(reportKey);
        qWarning("Strings table \"%s\" has no key \"%s\"", qPrintable(table), qPrintable(key));
    }
    return key;
}

QString localizedString(const QString &key, const QString &table)
{
    // The key comes first and the table second, the reverse of StringsTable::localizedString.
    return StringsTable::localizedString(table, key);
}

} // namespace tabwright
