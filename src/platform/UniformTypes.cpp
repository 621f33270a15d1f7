/*
 * Answers conformance and extension queries from one static hash that maps each identifier to its
 * parents and file extensions. typeConformsTo() walks the parent links upward depth-first, and
 * preferredIdentifierForFilenameExtension() scans every entry for the lowercased extension.
 */
#include "tabwright/platform/UniformTypes.h"

#include <QHash>
#include <QStringList>

namespace tabwright {

namespace {

// One row: the identifiers directly above this type, and its lowercase extensions written without
// the dot.
struct TypeEntry
{
    QStringList parents;
    QStringList extensions;
};

// Kept small: the text formats the application reads and writes, and the
// common kinds a pasteboard or a folder may hold beside them.
const QHash<QString, TypeEntry> &typeTable()
{
    // Built on the first call; C++ initialises a function-local static exactly once, even when the
    // first calls come from several threads.
    static const QHash<QString, TypeEntry> table{
        {QStringLiteral("public.item"), {{}, {}}},
        {QStringLiteral("public.content"), {{QStringLiteral("public.item")}, {}}},
        {UniformTypes::Data, {{QStringLiteral("public.item")}, {}}},
        {UniformTypes::Text, {{UniformTypes::Data, QStringLiteral("public.content")}, {}}},
        {UniformTypes::PlainText, {{UniformTypes::Text}, {QStringLiteral("txt"), QStringLiteral("text")}}},
        {UniformTypes::UTF8PlainText, {{UniformTypes::PlainText}, {}}},
        {QStringLiteral("public.utf16-plain-text"), {{UniformTypes::PlainText}, {}}},
        {UniformTypes::DelimitedValuesText, {{UniformTypes::Text}, {}}},
        {UniformTypes::CommaSeparatedValuesText, {{UniformTypes::DelimitedValuesText}, {QStringLiteral("csv")}}},
        {UniformTypes::TabSeparatedValuesText,
         {{UniformTypes::DelimitedValuesText}, {QStringLiteral("tsv"), QStringLiteral("tab")}}},
        {QStringLiteral("public.utf8-tab-separated-values-text"), {{UniformTypes::TabSeparatedValuesText}, {}}},
        {QStringLiteral("public.rtf"), {{UniformTypes::Text}, {QStringLiteral("rtf")}}},
        {QStringLiteral("public.html"), {{UniformTypes::Text}, {QStringLiteral("html"), QStringLiteral("htm")}}},
        {QStringLiteral("public.xml"), {{UniformTypes::Text}, {QStringLiteral("xml")}}},
        {QStringLiteral("public.image"), {{UniformTypes::Data, QStringLiteral("public.content")}, {}}},
        {QStringLiteral("public.png"), {{QStringLiteral("public.image")}, {QStringLiteral("png")}}},
        {QStringLiteral("public.jpeg"), {{QStringLiteral("public.image")}, {QStringLiteral("jpg"), QStringLiteral("jpeg")}}},
        {QStringLiteral("com.adobe.pdf"), {{UniformTypes::Data, QStringLiteral("public.content")}, {QStringLiteral("pdf")}}},
        {QStringLiteral("public.url"), {{UniformTypes::Data}, {}}},
        {QStringLiteral("public.file-url"), {{QStringLiteral("public.url")}, {}}},
    };
    return table;
}

} // namespace

bool UniformTypes::typeConformsTo(const QString &type, const QString &conformsToType)
{
    // Example: comma-separated text to Text goes CSV, then delimited values, then Text; to
    // public.item it continues through Data. An absent type has no parents, and every chain here
    // ends at public.item, so the recursion stops.
    if (type == conformsToType)
        return true;
    const auto entry = typeTable().constFind(type);
    if (entry == typeTable().cend())
        return false;
    for (const QString &parent : entry->parents)
        if (typeConformsTo(parent, conformsToType))
            return true;
    return false;
}

QString UniformTypes::preferredIdentifierForFilenameExtension(const QString &extension)
{
    // Lowercased so that "CSV" matches; a leading dot is not removed, so ".csv" finds nothing.
    const QString lower = extension.toLower();
    // QHash order is unspecified, but each extension appears in only one row, so the first match
    // is the only one.
    for (auto it = typeTable().cbegin(); it != typeTable().cend(); ++it)
        if (it->extensions.contains(lower))
            return it.key();
    return QString();
}

} // namespace tabwright
