#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTokenListField.h"

#include "tabwright/platform/ArrayController.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTokenListFieldItem.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTokenLineEdit.h"

BRTTextViewInspectorTokenListField::BRTTextViewInspectorTokenListField(QObject *parent)
    : BRTTextViewInspectorListField(parent)
{
}

void BRTTextViewInspectorTokenListField::initWithIdentifierPlaceholderAndLabel(const QString &identifier,
                                                                              const QString &placeholder,
                                                                              const LabelRef &label)
{
    BRTTextViewInspectorListField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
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
    return proposedObject;
}

bool BRTTextViewInspectorTokenListField::controlTextShouldEndEditing(BRTTextViewInspectorTokenListFieldItem *row)
{
    BRTTokenLineEdit *tokenField = row ? row->tokenField() : nullptr;
    if (!tokenField)
        return true;
    if (tokenField->text().trimmed().isEmpty())
        tokenField->setToolTip(QString());
    const qsizetype index = indexOfField(row);
    if (index == NotFound)
        return true;
    auto *controller = qobject_cast<ArrayController *>(observableController());
    const QStringList tokens = tokenField->tokens();
    if (!tokens.isEmpty()) {
        const qsizetype position = arrangedPositionOfRow(row);
        const QVariant object = objectToInsertWithProposedObject(tokens.first(), row, position, row->label());
        if (controller && canAdd() && !KeyValue::isEqual(row->value(), object)) {
            if (!KeyValue::isNil(row->value())) {
                // One replacement, so the row keeps its place among rows
                // without value.
                controller->replaceObjectAtArrangedObjectIndex(position, object);
            } else {
                setRowAwaitingObject(row);
                controller->insertObjectAtArrangedObjectIndex(object, position);
                setRowAwaitingObject(nullptr);
            }
        }
    } else if (controller && canRemove()) {
        QObject *object = KeyValue::object(row->value());
        const QMetaObject *objectClass = controller->objectClass();
        if (object && objectClass && object->metaObject()->inherits(objectClass))
            controller->removeObject(row->value());
    }
    return true;
}

void BRTTextViewInspectorTokenListField::controlTextDidChangeWithLineBreak(BRTTextViewInspectorTokenListFieldItem *row)
{
    controlTextShouldEndEditing(row);
    // Found after the write-back, which may have moved or removed the row.
    const qsizetype index = indexOfField(row);
    const qsizetype position = index == NotFound ? rowCount() : std::min(index + 1, rowCount());
    insertRowAtIndex(position);
}
