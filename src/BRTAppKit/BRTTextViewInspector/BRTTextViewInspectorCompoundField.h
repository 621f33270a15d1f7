// A field made of sub-fields that the inspector lays out one after the
// other in place of an entry of its own. The compound field owns its
// sub-fields; each points back to it (weakly) as its compound field, which
// makes it invisible with the compound and lets it inherit the compound's
// label array.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorField.h"

#include <QVariantMap>

#include <limits>

class QWidget;

class BRTTextViewInspectorCompoundField : public BRTTextViewInspectorField
{
    Q_OBJECT
public:
    // What indexOfField() answers for a field that is not a sub-field.
    static constexpr qsizetype NotFound = std::numeric_limits<qint64>::max();

    Q_INVOKABLE explicit BRTTextViewInspectorCompoundField(QObject *parent = nullptr);
    ~BRTTextViewInspectorCompoundField() override;

    void initWithPropertyMappingForEntity(const QVariantMap &mapping, const BRTEntityDescription &entity);
    // A new compound field of `Field` made with the initialiser above.
    template<class Field = BRTTextViewInspectorCompoundField>
    static std::unique_ptr<Field> fieldWithPropertyMappingForEntity(const QVariantMap &mapping,
                                                                    const BRTEntityDescription &entity)
    {
        auto field = std::make_unique<Field>();
        field->initWithPropertyMappingForEntity(mapping, entity);
        return field;
    }

    BRTTextViewInspectorField *fieldAtIndex(qsizetype index) const;
    qsizetype indexOfField(const BRTTextViewInspectorField *field) const;
    void addField(std::unique_ptr<BRTTextViewInspectorField> field);
    void insertField(std::unique_ptr<BRTTextViewInspectorField> field, qsizetype index);
    // Answers the removed field, no longer pointing back.
    std::unique_ptr<BRTTextViewInspectorField> removeFieldAtIndex(qsizetype index);
    void removeAllFields();
    // The live ordered list.
    const QList<BRTTextViewInspectorField *> &allFields() const { return m_subFields; }
    Q_INVOKABLE QList<QObject *> allFieldObjects() const;
    BRTTextViewInspectorField *fieldWithIdentifier(const QString &identifier) const;
    BRTTextViewInspectorField *fieldWithView(const QWidget *view) const;
    qsizetype indexOfFieldWithView(const QWidget *view) const;
    void setValueOfFieldWithIdentifier(const QVariant &value, const QString &identifier);
    // A hook for subclasses; nothing here.
    virtual void updateReplacementString() {}

    // Stored for the application; not read here.
    QVariantMap propertyMapping() const { return m_propertyMapping; }
    void setPropertyMapping(const QVariantMap &mapping) { m_propertyMapping = mapping; }
    QStringList createReplacementFromFieldsWithIdentifiers() const { return m_createReplacementFromFieldsWithIdentifiers; }
    void setCreateReplacementFromFieldsWithIdentifiers(const QStringList &identifiers)
    {
        m_createReplacementFromFieldsWithIdentifiers = identifiers;
    }

    // Range check for row and sub-field operations ("NSRangeException").
    void checkIndex(qsizetype index, qsizetype limit) const;

private:
    QList<BRTTextViewInspectorField *> m_subFields;
    QVariantMap m_propertyMapping;
    QStringList m_createReplacementFromFieldsWithIdentifiers;
};
