// A compound field whose sub-fields are rows: copies of a template field,
// made from a list value or from the arranged objects of an observed
// controller (usually an ArrayController under "arrangedObjects"). Rows
// follow the controller's settings, insertions, removals and replacements;
// every row inserted or removed through the row operations is told to the
// delegate (the inspector, which updates its text in place). Rows bound to
// the controller's objects have a value; rows offered for default labels or
// added by the user have none until written back.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorCompoundField.h"

#include <QPointer>

namespace tabwright { class KeyValueObservation; }
namespace tabwright { struct KeyValueChange; }

class BRTTextViewInspectorListField : public BRTTextViewInspectorCompoundField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorListField(QObject *parent = nullptr);
    ~BRTTextViewInspectorListField() override;

    const QList<BRTTextViewInspectorField *> &allRows() const { return allFields(); }
    BRTTextViewInspectorField *rowAtIndex(qsizetype index) const { return fieldAtIndex(index); }
    qsizetype rowCount() const { return allFields().size(); }
    // A copy of the template at `index`, given `label`; told to the delegate.
    BRTTextViewInspectorField *insertRowAtIndexWithLabel(qsizetype index, const LabelRef &label);
    BRTTextViewInspectorField *insertRowAtIndex(qsizetype index) { return insertRowAtIndexWithLabel(index, nullptr); }
    BRTTextViewInspectorField *addRow() { return insertRowAtIndex(rowCount()); }
    // Told to the delegate; the row is deleted once control returns to the
    // event loop (its control may be the sender of the edit that removed it).
    void removeRowAtIndex(qsizetype index);
    void removeRow(BRTTextViewInspectorField *row);
    void removeAllRows();

    // The observed controller's answers; no without one.
    bool canAdd() const;
    bool canRemove() const;
    // Also no while the observed collection is not empty and the controller
    // cannot both add and remove.
    bool isEnabled() const override;
    // A list value rebuilds the rows (one per distinct element of a list of
    // lists), without values and without telling the delegate; anything
    // else is ignored.
    void setValue(const QVariant &value) override;

    // Observes `object`'s "arrangedObjects" (no initial call: the rows come
    // with the next change or setValue()).
    void bindToObjectControllerKey(QObject *object, const QString &controllerKey, const QString &modelKeyPathForValue,
                                   const QString &modelKeyPathForLabel);
    void unbind();
    using BRTTextViewInspectorField::unbind;

    QObject *observableController() const { return m_observableObject; }
    // The arranged objects under the controller key; empty without controller.
    QVariantList arrangedObjects() const;
    // Where a row's object stands among the arranged objects: its row index
    // less the rows before it without value.
    qsizetype arrangedPositionOfRow(const BRTTextViewInspectorField *row) const;
    // The row that shows the arranged object at `arrangedIndex` (rows
    // without value skipped); for an index beyond, -1 when `exact`, else the
    // row index just past the last row with a value.
    // The controller's changes name arranged indexes, which are row
    // indexes only while every row shows an object.
    qsizetype rowIndexOfArrangedIndex(qsizetype arrangedIndex, bool exact) const;

    BRTTextViewInspectorField *entryFieldTemplate() const { return m_entryFieldTemplate.get(); }
    void setEntryFieldTemplate(const BRTTextViewInspectorField *field);
    LabelArray defaultLabels() const { return m_defaultLabels; }
    void setDefaultLabels(const LabelArray &labels) { m_defaultLabels = labels; }
    QString controllerKey() const { return m_controllerKey; }
    void setControllerKey(const QString &key) { m_controllerKey = key; }
    QString modelKeyPathForValue() const { return m_modelKeyPathForValue; }
    void setModelKeyPathForValue(const QString &keyPath) { m_modelKeyPathForValue = keyPath; }
    QString modelKeyPathForLabel() const { return m_modelKeyPathForLabel; }
    void setModelKeyPathForLabel(const QString &keyPath) { m_modelKeyPathForLabel = keyPath; }

signals:
    // Around a controller change that touches many rows (a setting, or
    // several indexes at once), so that a form can show it with one rebuild
    // instead of row by row.
    void rowChangesWillBegin();
    void rowChangesDidEnd();

protected:
    std::unique_ptr<BRTTextViewInspectorField> newRow() const;
    // Binds a row to one arranged object (its "value" at "self").
    void bindRowToObject(BRTTextViewInspectorField *row, const QVariant &object);
    // A row without value that the next insertion at its index binds
    // instead of adding another row (set while a row is written back).
    void setRowAwaitingObject(BRTTextViewInspectorField *row) { m_rowAwaitingObject = row; }

private:
    void arrangedObjectsChanged(const tabwright::KeyValueChange &change);
    void flag(BRTTextViewInspectorField *row, bool editable, bool enabled);

    std::unique_ptr<BRTTextViewInspectorField> m_entryFieldTemplate;
    LabelArray m_defaultLabels;
    QPointer<QObject> m_observableObject;
    QString m_controllerKey;
    QString m_modelKeyPathForValue;
    QString m_modelKeyPathForLabel;
    tabwright::KeyValueObservation *m_observation = nullptr;
    QPointer<BRTTextViewInspectorField> m_rowAwaitingObject;
};
