// A small description of the entities a form edits (entity name, attribute
// names) with the model's localization dictionary, and the lookups that
// turn property names into labels and placeholders. The dictionary's keys:
// "Entity/<e>", "Property/<p>/Entity/<e>", "Property/<p>",
// "Label/Property/<p>/Entity/<e>", "Label/Property/<p>",
// "Placeholder/Property/<p>/Entity/<e>", "Placeholder/Property/<p>";
// a text that is found nowhere reads "missing localization".
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>

class BRTManagedObjectModel;

struct BRTEntityDescription
{
    QString name;
    QStringList attributeNames;
    // The model the entity belongs to; not owned, may be null.
    const BRTManagedObjectModel *managedObjectModel = nullptr;
};

class BRTManagedObjectModel
{
public:
    static inline const QString MissingLocalization = QStringLiteral("missing localization");

    BRTManagedObjectModel() = default;
    BRTManagedObjectModel(QList<BRTEntityDescription> entities, QHash<QString, QString> localizationDictionary);
    // The dictionary from a strings file ("key = text" lines), e.g. a
    // resource; an unreadable file gives an empty dictionary.
    static QHash<QString, QString> localizationDictionaryFromFile(const QString &path);

    const QList<BRTEntityDescription> &entities() const { return m_entities; }
    // Null when the model has no entity of that name.
    const BRTEntityDescription *entityByName(const QString &name) const;
    const QHash<QString, QString> &localizationDictionary() const { return m_localizationDictionary; }
    void setLocalizationDictionary(const QHash<QString, QString> &dictionary) { m_localizationDictionary = dictionary; }

    QString localizedEntityNameOfEntity(const BRTEntityDescription &entity) const;
    QString localizedPropertyNameForPropertyNameOfEntity(const QString &property, const BRTEntityDescription &entity) const;
    // Always ends with ":".
    QString localizedLabelForPropertyNameOfEntity(const QString &property, const BRTEntityDescription &entity) const;
    QString localizedPlaceholderForPropertyNameOfEntity(const QString &property,
                                                        const BRTEntityDescription &entity) const;

private:
    // The text of the first key present, else a null string.
    QString firstOf(std::initializer_list<QString> keys) const;

    QList<BRTEntityDescription> m_entities;
    QHash<QString, QString> m_localizationDictionary;
};
