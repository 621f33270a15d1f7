/*
 * Keeps a list of content and an index set of selected positions, and lets a companion
 * ArraySelection object read and write keys of the selected objects. Each edit changes the content
 * first, announces one KeyValueChange under both "arrangedObjects" and "content", and only then
 * adjusts the selection. Every selection update goes through changeSelection. It emits
 * selectionChanged, plus a change with an empty key from the selection object, only when the
 * indexes really differ. It emits canRemoveChanged only when removability flips. Out-of-range
 * positions raise "NSRangeException" through ProgrammerError.
 */
#include "tabwright/platform/ArrayController.h"

#include "tabwright/platform/ProgrammerError.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace tabwright {

ArraySelection::ArraySelection(ArrayController *controller)
    : KeyValueObservable(controller)
    , m_controller(controller)
{
}

bool ArraySelection::hasCustomKey(const QString &key) const
{
    // Every key except "self" is answered from the selected objects; "self" is left to the base
    // class.
    return key != u"self";
}

QVariant ArraySelection::customValueForKey(const QString &key) const
{
    const QVariantList selected = m_controller->selectedObjects();
    // One selected object gives its bare value. Any other count gives a list, so an empty
    // selection answers an empty list.
    if (selected.size() == 1)
        return KeyValueCoding::valueForKey(selected.first(), key);
    QVariantList values;
    values.reserve(selected.size());
    for (const QVariant &object : selected)
        values.append(KeyValueCoding::valueForKey(object, key));
    return values;
}

bool ArraySelection::setCustomValueForKey(const QVariant &value, const QString &key)
{
    // The write goes to every selected object even after one fails, since the call comes before
    // `&& taken`. The result is true only if all writes were taken, and true with nothing
    // selected. Values that KeyValue::object turns into no object are skipped.
    bool taken = true;
    for (const QVariant &object : m_controller->selectedObjects()) {
        if (QObject *target = KeyValue::object(object))
            taken = KeyValueCoding::setValueForKey(target, value, key) && taken;
    }
    return taken;
}

void ArraySelection::connectCustomKeyObserver(const QString &key, QObject *receiver, const QMetaMethod &slot,
                                              QList<QMetaObject::Connection> &connections) const
{
    // Connects the receiver to the notify signal of the property named `key` on the objects
    // selected right now. Objects without that property or without a notify signal are passed
    // over. The connections are appended so the caller can drop them later.
    const QByteArray name = key.toUtf8();
    for (const QVariant &value : m_controller->selectedObjects()) {
        QObject *object = KeyValue::object(value);
        if (!object)
            continue;
        const int index = object->metaObject()->indexOfProperty(name.constData());
        if (index < 0)
            continue;
        const QMetaProperty property = object->metaObject()->property(index);
        if (property.hasNotifySignal())
            connections.append(QObject::connect(object, property.notifySignal(), receiver, slot));
    }
}

ArrayController::ArrayController(QObject *parent)
    : KeyValueObservable(parent)
    , m_selection(new ArraySelection(this))
{
}

void ArrayController::setContent(const QVariantList &content)
{
    // The whole list is announced as one change holding the old and the new value, before the
    // selection is trimmed.
    KeyValueChange change;
    change.oldValue = m_content;
    change.newValue = content;
    m_content = content;
    announce(change);
    IndexSet kept = m_selectionIndexes;
    // The range runs from the new size up to NotFound, dropping every index past the end. Example:
    // content shrunk to 3 with selection {1, 4} keeps {1}.
    kept.removeIndexesInRange({m_content.size(), NotFound - m_content.size()});
    changeSelection(kept);
}

QObject *ArrayController::newObject()
{
    if (!m_objectClass)
        return nullptr;
    // The controller becomes the parent, and so the owner. Qt answers null when no Q_INVOKABLE
    // constructor matches that argument.
    return m_objectClass->newInstance(Q_ARG(QObject *, this));
}

void ArrayController::setSelectionIndexes(const IndexSet &indexes)
{
    IndexSet kept = indexes;
    kept.removeIndexesInRange({m_content.size(), NotFound - m_content.size()});
    changeSelection(kept);
}

void ArrayController::setSelectionIndex(qint64 index)
{
    // NotFound clears the selection; any other index selects just that one, trimmed like any set.
    setSelectionIndexes(index == NotFound ? IndexSet() : IndexSet(index));
}

QVariantList ArrayController::selectedObjects() const
{
    QVariantList objects;
    objects.reserve(m_selectionIndexes.count());
    for (qint64 index : m_selectionIndexes)
        objects.append(m_content.at(index));
    return objects;
}

bool ArrayController::setSelectedObjects(const QVariantList &objects)
{
    IndexSet indexes;
    // Objects not in the content are ignored; for duplicates indexOf picks the first equal entry.
    // The answer is false only when objects were given and none was found.
    for (const QVariant &object : objects) {
        const qsizetype index = m_content.indexOf(object);
        if (index >= 0)
            indexes.addIndex(index);
    }
    changeSelection(indexes);
    return !indexes.isEmpty() || objects.isEmpty();
}

void ArrayController::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    const bool couldRemove = canRemove();
    m_editable = editable;
    emit editableChanged();
    // canAdd always equals editable, so it is announced on every change; canRemove also depends on
    // the selection.
    emit canAddChanged();
    if (couldRemove != canRemove())
        emit canRemoveChanged();
}

void ArrayController::checkIndex(qsizetype index, qsizetype limit) const
{
    // The limit is inclusive. Inserting allows the size itself (an append), while removing and
    // replacing pass size - 1. Example: with 3 objects, insert at 3 passes, remove at 3 raises.
    if (index < 0 || index > limit) {
        ProgrammerError::raise(QStringLiteral("NSRangeException"),
                               QStringLiteral("index %1 beyond bounds [0 .. %2]").arg(index).arg(limit));
    }
}

void ArrayController::insertObjectAtArrangedObjectIndex(const QVariant &object, qsizetype index)
{
    checkIndex(index, m_content.size());
    m_content.insert(index, object);
    announce({KeyValueChange::Insertion, {index}, {}, QVariantList{object}});
    IndexSet shifted = m_selectionIndexes;
    // Selected indexes at or after the insertion point move up by one. When inserted objects are
    // selected, the selection becomes the new index alone.
    shifted.shiftIndexesStartingAtIndexBy(index, 1);
    changeSelection(m_selectsInsertedObjects ? IndexSet(index) : shifted);
}

void ArrayController::removeObjectAtArrangedObjectIndex(qsizetype index)
{
    checkIndex(index, m_content.size() - 1);
    const QVariant removed = m_content.takeAt(index);
    announce({KeyValueChange::Removal, {index}, QVariantList{removed}, {}});
    IndexSet shifted = m_selectionIndexes;
    // Selected indexes after the removed one move down by one.
    shifted.shiftIndexesStartingAtIndexBy(index + 1, -1);
    changeSelection(shifted);
}

void ArrayController::replaceObjectAtArrangedObjectIndex(qsizetype index, const QVariant &object)
{
    checkIndex(index, m_content.size() - 1);
    const QVariant old = m_content.at(index);
    m_content[index] = object;
    announce({KeyValueChange::Replacement, {index}, QVariantList{old}, QVariantList{object}});
    // Indexes stay the same on replacement, so selectionChanged is not sent. Observers of
    // "selection" still hear a change when the replaced object was selected.
    if (m_selectionIndexes.containsIndex(index))
        emit m_selection->keyValueChanged(QString(), {});
}

void ArrayController::removeObject(const QVariant &object)
{
    const qsizetype index = m_content.indexOf(object);
    if (index >= 0)
        removeObjectAtArrangedObjectIndex(index);
}

QObject *ArrayController::add()
{
    QObject *object = newObject();
    // The new object is appended at the end and, by default, becomes the selection.
    if (object)
        insertObjectAtArrangedObjectIndex(KeyValue::fromObject(object), m_content.size());
    return object;
}

void ArrayController::remove()
{
    if (m_selectionIndexes.isEmpty())
        return;
    KeyValueChange change{KeyValueChange::Removal, {}, QVariantList(), {}};
    QVariantList removed;
    for (qint64 index : m_selectionIndexes) {
        change.indexes.append(index);
        removed.append(m_content.at(index));
    }
    // Removing from the back keeps each still-unremoved collected index pointing at its object
    // when the indexes rise. Example: {1, 3} removes 3 first, then 1.
    for (auto it = change.indexes.crbegin(); it != change.indexes.crend(); ++it)
        m_content.removeAt(*it);
    change.oldValue = removed;
    announce(change);
    changeSelection(IndexSet());
}

void ArrayController::announce(const KeyValueChange &change)
{
    // Both keys are announced because the arranged objects are the content itself.
    emit keyValueChanged(QStringLiteral("arrangedObjects"), change);
    emit keyValueChanged(QStringLiteral("content"), change);
}

void ArrayController::changeSelection(const IndexSet &indexes)
{
    // canRemove is read before the change, so a flip caused by the new selection can be detected.
    const bool couldRemove = canRemove();
    const bool changed = indexes != m_selectionIndexes;
    m_selectionIndexes = indexes;
    if (changed) {
        emit selectionChanged();
        emit m_selection->keyValueChanged(QString(), {});
    }
    if (couldRemove != canRemove())
        emit canRemoveChanged();
}

} // namespace tabwright
