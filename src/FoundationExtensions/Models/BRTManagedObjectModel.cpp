/*
 * Holds a list of entity descriptions and a localization dictionary, and looks up display texts
 * for entities and properties by trying dictionary keys from the most specific to the least
 * specific. Every lookup goes through firstOf, which gives a null string when no key is present.
 * That lets each method tell a missing entry apart from an empty text and fall back: names fall
 * back to MissingLocalization, placeholders to the property name, and labels to the property name
 * before a colon is appended.
 */
#include "tabwright/FoundationExtensions/Models/BRTManagedObjectModel.h"

#include "tabwright/platform/StringsTable.h"

#include <QFile>

using namespace tabwright;

BRTManagedObjectModel::BRTManagedObjectModel(QList<BRTEntityDescription> entities,
                                             QHash<QString, QString> localizationDictionary)
    : m_entities(std::move(entities)), m_localizationDictionary(std::move(localizationDictionary))
{
}

QHash<QString, QString> BRTManagedObjectModel::localizationDictionaryFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Model localization \"%s\" cannot be read: %s", qPrintable(path), qPrintable(file.errorString()));
        // An unreadable file gives an empty dictionary, so later lookups yield MissingLocalization
        // instead of failing.
        return {};
    }
    // The whole file is read and decoded as UTF-8 before parsing, and the path is passed along
    // with the text.
    return StringsTable::parse(QString::fromUtf8(file.readAll()), path);
}

const BRTEntityDescription *BRTManagedObjectModel::entityByName(const QString &name) const
{
    // This is a linear search, and with duplicate names the first entity wins. The pointer refers
    // into m_entities and stays valid only while that list is left unchanged.
    for (const BRTEntityDescription &entity : m_entities) {
        if (entity.name == name)
            return &entity;
    }
    return nullptr;
}

QString BRTManagedObjectModel::firstOf(std::initializer_list<QString> keys) const
{
    // Keys are tried in the given order, and the first present key wins even when its text is
    // empty. For example, with both "Property/title/Entity/Book" and "Property/title" present, the
    // entity-specific text is returned.
    for (const QString &key : keys) {
        const auto found = m_localizationDictionary.constFind(key);
        if (found != m_localizationDictionary.constEnd())
            return found.value();
    }
    return {};
}

QString BRTManagedObjectModel::localizedEntityNameOfEntity(const BRTEntityDescription &entity) const
{
    const QString name = firstOf({QStringLiteral("Entity/%1").arg(entity.name)});
    // The check uses isNull, not isEmpty, so an entry that is present but empty is returned as an
    // empty name.
    return name.isNull() ? MissingLocalization : name;
}

QString BRTManagedObjectModel::localizedPropertyNameForPropertyNameOfEntity(const QString &property,
                                                                           const BRTEntityDescription &entity) const
{
    const QString name = firstOf({QStringLiteral("Property/%1/Entity/%2").arg(property, entity.name),
                                  QStringLiteral("Property/%1").arg(property)});
    return name.isNull() ? MissingLocalization : name;
}

QString BRTManagedObjectModel::localizedLabelForPropertyNameOfEntity(const QString &property,
                                                                    const BRTEntityDescription &entity) const
{
    // Example: for property "title" of entity "Book" with no Label keys, the property name, say
    // "Title", is used and the result is "Title:". With no property key either, the result is
    // "missing localization:".
    QString label = firstOf({QStringLiteral("Label/Property/%1/Entity/%2").arg(property, entity.name),
                             QStringLiteral("Label/Property/%1").arg(property)});
    if (label.isNull())
        label = localizedPropertyNameForPropertyNameOfEntity(property, entity);
    return label + QLatin1Char(':');
}

QString BRTManagedObjectModel::localizedPlaceholderForPropertyNameOfEntity(const QString &property,
                                                                          const BRTEntityDescription &entity) const
{
    const QString placeholder = firstOf({QStringLiteral("Placeholder/Property/%1/Entity/%2").arg(property, entity.name),
                                         QStringLiteral("Placeholder/Property/%1").arg(property)});
    // Unlike the label, the placeholder gets no colon, including when it falls back to the
    // property name.
    return placeholder.isNull() ? localizedPropertyNameForPropertyNameOfEntity(property, entity) : placeholder;
}
