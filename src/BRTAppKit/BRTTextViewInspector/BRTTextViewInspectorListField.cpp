/*
 * Keeps a compound field's rows in step with a controller's arrangedObjects.
 * bindToObjectControllerKey observes that key, and arrangedObjectsChanged rebuilds, inserts,
 * removes or replaces rows to match each change. Rows are copies of an entry-field template and
 * are either bound to model objects or given plain values. Rows with a nil value have no arranged
 * position, so arranged indexes map to row indexes by skipping them. Delegates hear of each
 * inserted and removed row, and changes that are settings or touch several indexes are bracketed
 * by rowChangesWillBegin and rowChangesDidEnd.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorListField.h"

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewField.h"
#include "tabwright/platform/KeyValueObservation.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

using namespace tabwright;

BRTTextViewInspectorListField::BRTTextViewInspectorListField(QObject *parent)
    : BRTTextViewInspectorCompoundField(parent)
{
}

BRTTextViewInspectorListField::~BRTTextViewInspectorListField()
{
    // The observation is dropped before the field goes away, so no change callback reaches a
    // destroyed field.
    unbind();
}

void BRTTextViewInspectorListField::setEntryFieldTemplate(const BRTTextViewInspectorField *field)
{
    // A copy is kept, not the caller's field. Null clears the template, and rows then fall back to
    // plain fields.
    m_entryFieldTemplate = field ? field->copyWithZone() : nullptr;
}

std::unique_ptr<BRTTextViewInspectorField> BRTTextViewInspectorListField::newRow() const
{
    if (!m_entryFieldTemplate)
        return std::make_unique<BRTTextViewInspectorField>();
    return m_entryFieldTemplate->copyWithZone();
}

BRTTextViewInspectorField *BRTTextViewInspectorListField::insertRowAtIndexWithLabel(qsizetype index,
                                                                                  const LabelRef &label)
{
    checkIndex(index, rowCount());
    std::unique_ptr<BRTTextViewInspectorField> made = newRow();
    BRTTextViewInspectorField *row = made.get();
    insertField(std::move(made), index);
    row->setLabel(label);
    // The delegate is told only if it says it handles the call, and only after the row is
    // labelled.
    if (BRTTextViewInspectorFieldDelegate *delegate = delegateInterface();
        delegate && delegate->respondsToListFieldDidInsertRowAtIndex())
        delegate->listFieldDidInsertRowAtIndex(this, row, index);
    return row;
}

void BRTTextViewInspectorListField::removeRowAtIndex(qsizetype index)
{
    // The delegate still gets the row pointer, which lives until the deferred delete below.
    std::unique_ptr<BRTTextViewInspectorField> row = removeFieldAtIndex(index);
    if (BRTTextViewInspectorFieldDelegate *delegate = delegateInterface();
        delegate && delegate->respondsToListFieldDidRemoveRowAtIndex())
        delegate->listFieldDidRemoveRowAtIndex(this, row.get(), index);
    // The row's own control may be the one whose edit led here.
    row.release()->deleteLater();
}

void BRTTextViewInspectorListField::removeRow(BRTTextViewInspectorField *row)
{
    const qsizetype index = indexOfField(row);
    if (index != NotFound)
        removeRowAtIndex(index);
}

void BRTTextViewInspectorListField::removeAllRows()
{
    // The list is copied first because removeRow changes the rows as it goes.
    const QList<BRTTextViewInspectorField *> rows = allRows();
    for (BRTTextViewInspectorField *row : rows)
        removeRow(row);
}

bool BRTTextViewInspectorListField::canAdd() const
{
    // canAdd and canRemove are dynamic properties. An object without them gives an invalid
    // QVariant, which reads as false.
    return m_observableObject && m_observableObject->property("canAdd").toBool();
}

bool BRTTextViewInspectorListField::canRemove() const
{
    return m_observableObject && m_observableObject->property("canRemove").toBool();
}

bool BRTTextViewInspectorListField::isEnabled() const
{
    if (!BRTTextViewInspectorCompoundField::isEnabled())
        return false;
    // Only a controller (it answers canAdd) limits the list.
    if (m_observableObject && m_observableObject->property("canAdd").isValid() && !arrangedObjects().isEmpty())
        return canAdd() && canRemove();
    // With no controller, or with no arranged objects, the list stays enabled whatever canAdd and
    // canRemove say.
    return true;
}

void BRTTextViewInspectorListField::setValue(const QVariant &value)
{
    // A value that is not an array is ignored: the rows and the stored value stay as they were.
    if (!KeyValue::isArray(value))
        return;
    removeAllFields();
    const QVariantList elements = KeyValue::elements(value);
    if (!elements.isEmpty()) {
        QVariantList objects = elements;
        // Only the first element is tested. When it is an array, rows are made for the distinct
        // union of all the inner elements, so [[a,b],[b,c]] gives three rows.
        if (KeyValue::isArray(elements.first())) {
            QVariantList all;
            for (const QVariant &element : elements)
                all += KeyValue::elements(element);
            objects = KeyValue::distinctUnion(all);
        }
        // Only the count matters here, and the new rows get no value of their own.
        for (qsizetype index = 0; index < objects.size(); ++index)
            addField(newRow());
    }
    storeValue(value);
}

QVariantList BRTTextViewInspectorListField::arrangedObjects() const
{
    if (!m_observableObject || m_controllerKey.isEmpty())
        return {};
    return KeyValue::elements(KeyValueCoding::valueForKeyPath(m_observableObject.data(), m_controllerKey));
}

// Walks the rows, counts only those with a non-nil value, and returns the row where that count
// reaches arrangedIndex. With no match, exact gives -1. Otherwise it gives the index just past the
// last valued row, or arrangedIndex capped at rowCount when no row has a value. For rows [x, nil,
// y], arrangedIndex 1 gives row 2, and arrangedIndex 2 gives 3 when not exact.
qsizetype BRTTextViewInspectorListField::rowIndexOfArrangedIndex(qsizetype arrangedIndex, bool exact) const
{
    qsizetype valued = 0;
    qsizetype afterLastValued = 0;
    for (qsizetype index = 0; index < rowCount(); ++index) {
        if (KeyValue::isNil(allRows().at(index)->value()))
            continue;
        if (valued++ == arrangedIndex)
            return index;
        afterLastValued = index + 1;
    }
    if (exact)
        return -1;
    return valued == 0 ? std::min(arrangedIndex, rowCount()) : afterLastValued;
}

// Subtracts the nil-valued rows ahead of the row. In [nil, x, nil, y], y is at 3 - 2 = 1. A nil
// row gets the position that the next valued row would have.
qsizetype BRTTextViewInspectorListField::arrangedPositionOfRow(const BRTTextViewInspectorField *row) const
{
    const qsizetype index = indexOfField(row);
    if (index == NotFound)
        return NotFound;
    qsizetype withoutValue = 0;
    for (qsizetype before = 0; before < index; ++before)
        if (KeyValue::isNil(allRows().at(before)->value()))
            ++withoutValue;
    return index - withoutValue;
}

void BRTTextViewInspectorListField::bindToObjectControllerKey(QObject *object, const QString &controllerKey,
                                                              const QString &modelKeyPathForValue,
                                                              const QString &modelKeyPathForLabel)
{
    // Unbinding first means a rebind never leaves an older observation running.
    unbind();
    m_observableObject = object;
    m_controllerKey = controllerKey;
    m_modelKeyPathForValue = modelKeyPathForValue;
    m_modelKeyPathForLabel = modelKeyPathForLabel;
    if (!object)
        return;
    const QVariant context = object->property("managedObjectContext");
    // The managedObjectContext property is passed on only when it holds an object.
    if (QObject *managedContext = KeyValue::object(context))
        setManagedObjectContext(managedContext);
    // This observation is the only caller of arrangedObjectsChanged, and unbind deletes it.
    m_observation = KeyValueObservation::observe(object, QStringLiteral("arrangedObjects"), this,
                                                 [this](const KeyValueChange &change) { arrangedObjectsChanged(change); });
}

void BRTTextViewInspectorListField::unbind()
{
    delete m_observation;
    m_observation = nullptr;
    m_observableObject = nullptr;
    m_controllerKey.clear();
    m_modelKeyPathForValue.clear();
    m_modelKeyPathForLabel.clear();
}

void BRTTextViewInspectorListField::bindRowToObject(BRTTextViewInspectorField *row, const QVariant &object)
{
    // A model object gets a live binding of the row's value to the object itself. Anything else is
    // copied in as a plain value.
    if (QObject *model = KeyValue::object(object))
        row->bind(QStringLiteral("value"), model, QStringLiteral("self"));
    else
        row->setValue(object);
}

void BRTTextViewInspectorListField::flag(BRTTextViewInspectorField *row, bool editable, bool enabled)
{
    row->setEditable(editable);
    row->setEnabled(enabled);
}

void BRTTextViewInspectorListField::arrangedObjectsChanged(const KeyValueChange &change)
{
    // These are read once, before any row changes, so every new row is flagged alike.
    const bool editable = isEditable();
    const bool enabled = isEnabled();
    // No row stays in an edit while its rows change.
    for (BRTTextViewInspectorField *row : allRows()) {
        auto *viewField = qobject_cast<BRTTextViewInspectorViewField *>(row);
        if (viewField && viewField->view() && viewField->view()->hasFocus())
            viewField->view()->clearFocus();
    }
    const QVariantList objects = arrangedObjects();
    // A single insertion, removal or replacement is not bracketed by the begin and end signals.
    const bool batch = change.kind == KeyValueChange::Setting || change.indexes.size() > 1;
    if (batch)
        emit rowChangesWillBegin();
    switch (change.kind) {
    case KeyValueChange::Setting: {
        // A full reset forgets any row that was waiting for its object.
        m_rowAwaitingObject = nullptr;
        // Rows are unbound first because removed rows are only deleted later and would stay bound
        // until then.
        for (BRTTextViewInspectorField *row : allRows())
            row->unbind(QStringLiteral("value"));
        removeAllRows();
        LabelArray labelsLeft = m_defaultLabels;
        if (!objects.isEmpty()) {
            for (const QVariant &object : objects) {
                BRTTextViewInspectorField *row = addRow();
                flag(row, editable, enabled);
                bindRowToObject(row, object);
                // Each default label not taken by an object's row gets a trailing row of its own.
                labelsLeft.removeAll(row->label());
            }
            for (const LabelRef &label : std::as_const(labelsLeft))
                flag(insertRowAtIndexWithLabel(rowCount(), label), editable, enabled);
        } else if (m_defaultLabels.isEmpty()) {
            // With no objects and no default labels, one empty row is added so the list is never
            // empty.
            flag(insertRowAtIndex(0), editable, enabled);
        } else {
            for (const LabelRef &label : std::as_const(m_defaultLabels))
                flag(insertRowAtIndexWithLabel(rowCount(), label), editable, enabled);
        }
        break;
    }
    case KeyValueChange::Insertion:
        for (const qsizetype index : change.indexes) {
            // Indexes outside the current arranged objects are skipped.
            if (index < 0 || index >= objects.size())
                continue;
            BRTTextViewInspectorField *row = m_rowAwaitingObject;
            // A row added ahead of its object is reused when it sits at the inserted position.
            // Otherwise a new row goes where the inexact mapping puts it, which may be after the
            // last valued row.
            if (row && arrangedPositionOfRow(row) == index) {
                m_rowAwaitingObject = nullptr;
            } else {
                row = insertRowAtIndex(rowIndexOfArrangedIndex(index, false));
            }
            flag(row, editable, enabled);
            bindRowToObject(row, objects.at(index));
        }
        break;
    case KeyValueChange::Removal: {
        // Positions before the removal: the highest first, so the others hold.
        QList<qsizetype> indexes = change.indexes;
        std::sort(indexes.begin(), indexes.end(), std::greater<>());
        for (const qsizetype arrangedIndex : std::as_const(indexes)) {
            // Exact mapping means an index with no valued row is skipped, rather than removing a
            // placeholder row.
            const qsizetype index = rowIndexOfArrangedIndex(arrangedIndex, true);
            if (index < 0 || index >= rowCount())
                continue;
            rowAtIndex(index)->unbind(QStringLiteral("value"));
            removeRowAtIndex(index);
        }
        break;
    }
    case KeyValueChange::Replacement:
        for (const qsizetype arrangedIndex : change.indexes) {
            const qsizetype index = rowIndexOfArrangedIndex(arrangedIndex, true);
            if (index < 0 || index >= rowCount() || arrangedIndex >= objects.size())
                continue;
            rowAtIndex(index)->unbind(QStringLiteral("value"));
            // The row is removed and a fresh one inserted at the same index, so nothing from the
            // old row carries over to the new object.
            removeRowAtIndex(index);
            BRTTextViewInspectorField *row = insertRowAtIndex(index);
            flag(row, editable, enabled);
            bindRowToObject(row, objects.at(arrangedIndex));
        }
        break;
    }
    if (batch)
        emit rowChangesDidEnd();
}
