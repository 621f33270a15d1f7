/*
 * A list field whose rows are token-entry items, all made from one template that has this field as
 * delegate. When a row ends editing or gets a line break, writeRowBack moves the row's tokens into
 * the ArrayController behind the field. The first token replaces or fills the row's object, each
 * further token is inserted after it, and a row left without tokens removes its object. After a
 * line break, a new row is inserted after the last row written.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTokenListField.h"

#include "tabwright/platform/ArrayController.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTokenListFieldItem.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTokenLineEdit.h"

using namespace tabwright;

BRTTextViewInspectorTokenListField::BRTTextViewInspectorTokenListField(QObject *parent)
    : BRTTextViewInspectorListField(parent)
{
}

void BRTTextViewInspectorTokenListField::initWithIdentifierPlaceholderAndLabel(const QString &identifier,
                                                                              const QString &placeholder,
                                                                              const LabelRef &label)
{
    BRTTextViewInspectorListField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    // The rows' template has no identifier or label and shares the list's placeholder. The
    // delegate receives its end-of-editing and line-break events.
    auto rowTemplate = makeWithIdentifierPlaceholderAndLabel<BRTTextViewInspectorTokenListFieldItem>(
        QString(), placeholder, nullptr);
    rowTemplate->setDelegate(this);
    setEntryFieldTemplate(rowTemplate.get());
    setEditable(true);
}

QVariant BRTTextViewInspectorTokenListField::objectToInsertWithProposedObject(const QVariant &proposedObject,
                                                                              BRTTextViewInspectorField *,
                                                                              qsizetype, const LabelRef &)
{
    // Each token is inserted as the string that was typed.
    return proposedObject;
}

bool BRTTextViewInspectorTokenListField::controlTextShouldEndEditing(BRTTextViewInspectorTokenListFieldItem *row)
{
    // Editing always ends; the index that writeRowBack returns is not used here.
    writeRowBack(row);
    return true;
}

qsizetype BRTTextViewInspectorTokenListField::writeRowBack(BRTTextViewInspectorTokenListFieldItem *row)
{
    BRTTokenLineEdit *tokenField = row ? row->tokenField() : nullptr;
    if (!tokenField)
        return -1;
    // An empty row loses its tool tip.
    if (tokenField->text().trimmed().isEmpty())
        tokenField->setToolTip(QString());
    const qsizetype index = indexOfField(row);
    if (index == NotFound)
        return -1;
    auto *controller = qobject_cast<ArrayController *>(observableController());
    const QStringList tokens = tokenField->tokens();
    // Returns -1 when the row has no token field, is not in the list, or when adding is not
    // allowed or there is no controller. Otherwise it returns the row index of the last token
    // written.
    if (!tokens.isEmpty()) {
        const qsizetype position = arrangedPositionOfRow(row);
        const LabelRef label = row->label();
        const QVariant object = objectToInsertWithProposedObject(tokens.first(), row, position, label);
        if (!controller || !canAdd())
            return -1;
        // An unchanged first token writes nothing, but further tokens are still inserted.
        if (!KeyValue::isEqual(row->value(), object)) {
            if (!KeyValue::isNil(row->value())) {
                // One replacement, so the row keeps its place among rows
                // without value.
                controller->replaceObjectAtArrangedObjectIndex(position, object);
            } else {
                // The row is marked while the insert runs and unmarked right after it.
                setRowAwaitingObject(row);
                controller->insertObjectAtArrangedObjectIndex(object, position);
                setRowAwaitingObject(nullptr);
            }
        }
        // Every further token is an object of its own, in rows following
        // this one: nothing typed is dropped.
        for (qsizetype next = 1; next < tokens.size(); ++next) {
            // With tokens "a", "b", "c" at position 4, "a" goes to 4, "b" to 5 and "c" to 6, and
            // the row at arranged index 6 is returned.
            controller->insertObjectAtArrangedObjectIndex(
                objectToInsertWithProposedObject(tokens.at(next), row, position + next, label), position + next);
        }
        return rowIndexOfArrangedIndex(position + tokens.size() - 1, true);
    }
    if (controller && canRemove()) {
        // Without tokens, the row's object is removed only if it is a QObject of the controller's
        // object class; a plain value such as a string stays.
        QObject *object = KeyValue::object(row->value());
        const QMetaObject *objectClass = controller->objectClass();
        if (object && objectClass && object->metaObject()->inherits(objectClass))
            controller->removeObject(row->value());
    }
    return -1;
}

void BRTTextViewInspectorTokenListField::controlTextDidChangeWithLineBreak(BRTTextViewInspectorTokenListFieldItem *row)
{
    const qsizetype lastWritten = writeRowBack(row);
    // Found after the write-back, which may have moved, replaced or removed
    // the row: the new row follows the last one written, else the row.
    const qsizetype index = lastWritten >= 0 ? lastWritten : indexOfField(row);
    // With last row written 2 out of 5 rows, the new row goes to 3. A negative or NotFound index
    // appends at rowCount, and min keeps the position at or below rowCount.
    const qsizetype position = index < 0 || index == NotFound ? rowCount() : std::min(index + 1, rowCount());
    insertRowAtIndex(position);
}
