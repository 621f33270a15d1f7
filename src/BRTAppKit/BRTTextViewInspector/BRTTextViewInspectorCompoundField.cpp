/*
 * Keeps an ordered, owned list of sub-fields with range-checked access. Inserting takes ownership
 * from a unique_ptr and makes the compound both QObject parent and compound field of the
 * sub-field; removing one undoes both and hands ownership back. Lookups search the list in order
 * by identifier or by a view field's widget.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorCompoundField.h"

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewField.h"
#include "tabwright/platform/ProgrammerError.h"

using namespace tabwright;

BRTTextViewInspectorCompoundField::BRTTextViewInspectorCompoundField(QObject *parent)
    : BRTTextViewInspectorField(parent)
{
}

BRTTextViewInspectorCompoundField::~BRTTextViewInspectorCompoundField()
{
    removeAllFields();
}

void BRTTextViewInspectorCompoundField::initWithPropertyMappingForEntity(const QVariantMap &mapping,
                                                                       const BRTEntityDescription &)
{
    m_propertyMapping = mapping;
}

void BRTTextViewInspectorCompoundField::checkIndex(qsizetype index, qsizetype limit) const
{
    // The limit is inclusive: reading passes size − 1, so on an empty list even index 0 raises,
    // while insertion passes size so index == size appends.
    if (index < 0 || index > limit)
        ProgrammerError::raise(QStringLiteral("NSRangeException"),
                               QStringLiteral("index %1 beyond bounds [0 .. %2]").arg(index).arg(limit));
}

BRTTextViewInspectorField *BRTTextViewInspectorCompoundField::fieldAtIndex(qsizetype index) const
{
    checkIndex(index, m_subFields.size() - 1);
    return m_subFields.at(index);
}

qsizetype BRTTextViewInspectorCompoundField::indexOfField(const BRTTextViewInspectorField *field) const
{
    const qsizetype index = m_subFields.indexOf(field);
    // QList answers −1 for an absent field; callers compare against NotFound instead.
    return index < 0 ? NotFound : index;
}

void BRTTextViewInspectorCompoundField::addField(std::unique_ptr<BRTTextViewInspectorField> field)
{
    insertField(std::move(field), m_subFields.size());
}

void BRTTextViewInspectorCompoundField::insertField(std::unique_ptr<BRTTextViewInspectorField> field, qsizetype index)
{
    checkIndex(index, m_subFields.size());
    BRTTextViewInspectorField *subField = field.release();
    // Parenting makes the field a QObject child, so it is deleted with the compound unless removed
    // first.
    subField->setParent(this);
    subField->setCompoundField(this);
    m_subFields.insert(index, subField);
}

std::unique_ptr<BRTTextViewInspectorField> BRTTextViewInspectorCompoundField::removeFieldAtIndex(qsizetype index)
{
    checkIndex(index, m_subFields.size() - 1);
    std::unique_ptr<BRTTextViewInspectorField> field(m_subFields.takeAt(index));
    field->setCompoundField(nullptr);
    // Dropping the parent keeps the compound's destruction from deleting a field the caller now
    // owns.
    field->setParent(nullptr);
    return field;
}

void BRTTextViewInspectorCompoundField::removeAllFields()
{
    // Emptying the member before deleting means anything reached during a deletion sees no
    // sub-fields rather than half-deleted ones; deleting a QObject child also takes it off the
    // compound's child list, so no second delete follows.
    const QList<BRTTextViewInspectorField *> fields = std::exchange(m_subFields, {});
    for (BRTTextViewInspectorField *field : fields) {
        field->setCompoundField(nullptr);
        delete field;
    }
}

QList<QObject *> BRTTextViewInspectorCompoundField::allFieldObjects() const
{
    return QList<QObject *>(m_subFields.cbegin(), m_subFields.cend());
}

BRTTextViewInspectorField *BRTTextViewInspectorCompoundField::fieldWithIdentifier(const QString &identifier) const
{
    // Identifiers are compared in order, so with duplicates the earliest sub-field answers.
    for (BRTTextViewInspectorField *field : m_subFields)
        if (field->identifier() == identifier)
            return field;
    return nullptr;
}

BRTTextViewInspectorField *BRTTextViewInspectorCompoundField::fieldWithView(const QWidget *view) const
{
    const qsizetype index = indexOfFieldWithView(view);
    return index == NotFound ? nullptr : m_subFields.at(index);
}

qsizetype BRTTextViewInspectorCompoundField::indexOfFieldWithView(const QWidget *view) const
{
    for (qsizetype index = 0; index < m_subFields.size(); ++index) {
        const auto *viewField = qobject_cast<const BRTTextViewInspectorViewField *>(m_subFields.at(index));
        if (viewField && viewField->view() == view)
            return index;
    }
    return NotFound;
}

void BRTTextViewInspectorCompoundField::setValueOfFieldWithIdentifier(const QVariant &value, const QString &identifier)
{
    if (BRTTextViewInspectorField *field = fieldWithIdentifier(identifier))
        field->setValue(value);
}
