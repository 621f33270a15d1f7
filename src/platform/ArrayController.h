// A controller over a list of objects: its content, arranged as they stand
// (arrangedObjects is the content itself), a selection by indexes, and edits
// at an arranged index that announce themselves under "arrangedObjects" and
// "content" as insertions, removals and replacements. Its key "selection"
// reads and writes a key of the selected objects: one object answers its
// value, several answer the list of their values, none an empty list; a
// write goes to every selected object. Stands in for array and object
// controllers (an object controller is one with a single object).
#pragma once

#include "tabwright/platform/IndexSet.h"
#include "tabwright/platform/KeyValueCoding.h"

#include <QMetaObject>
#include <QVariantList>

namespace tabwright {


class ArrayController;

// The object behind a controller's key "selection".
class ArraySelection : public KeyValueObservable
{
    Q_OBJECT

public:
    explicit ArraySelection(ArrayController *controller);

    bool hasCustomKey(const QString &key) const override;
    QVariant customValueForKey(const QString &key) const override;
    bool setCustomValueForKey(const QVariant &value, const QString &key) override;
    void connectCustomKeyObserver(const QString &key, QObject *receiver, const QMetaMethod &slot,
                                  QList<QMetaObject::Connection> &connections) const override;

private:
    ArrayController *m_controller;
};

class ArrayController : public KeyValueObservable
{
    Q_OBJECT
    Q_PROPERTY(QVariantList content READ content WRITE setContent)
    Q_PROPERTY(QVariantList arrangedObjects READ arrangedObjects)
    Q_PROPERTY(IndexSet selectionIndexes READ selectionIndexes WRITE setSelectionIndexes NOTIFY selectionChanged)
    Q_PROPERTY(qint64 selectionIndex READ selectionIndex WRITE setSelectionIndex NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList selectedObjects READ selectedObjects NOTIFY selectionChanged)
    Q_PROPERTY(QObject *selection READ selection CONSTANT)
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable NOTIFY editableChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY canAddChanged)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY canRemoveChanged)

public:
    explicit ArrayController(QObject *parent = nullptr);

    QVariantList content() const { return m_content; }
    void setContent(const QVariantList &content);
    QVariantList arrangedObjects() const { return m_content; }
    qsizetype count() const { return m_content.size(); }

    // The class of the objects add() makes; it needs a Q_INVOKABLE
    // constructor taking a QObject * parent.
    const QMetaObject *objectClass() const { return m_objectClass; }
    void setObjectClass(const QMetaObject *objectClass) { m_objectClass = objectClass; }
    // A new object of the object class, owned by the controller; null
    // without an object class.
    QObject *newObject();

    IndexSet selectionIndexes() const { return m_selectionIndexes; }
    // Indexes beyond the arranged objects are dropped.
    void setSelectionIndexes(const IndexSet &indexes);
    // The first selected index, NotFound when nothing is selected.
    qint64 selectionIndex() const { return m_selectionIndexes.firstIndex(); }
    void setSelectionIndex(qint64 index);
    QVariantList selectedObjects() const;
    bool setSelectedObjects(const QVariantList &objects);
    QObject *selection() const { return m_selection; }

    // Whether inserted objects become the selection (yes by default).
    bool selectsInsertedObjects() const { return m_selectsInsertedObjects; }
    void setSelectsInsertedObjects(bool selects) { m_selectsInsertedObjects = selects; }

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    bool canAdd() const { return m_editable; }
    bool canRemove() const { return m_editable && !m_selectionIndexes.isEmpty(); }

    // Edits at an arranged index; an index out of range raises
    // "NSRangeException".
    void insertObjectAtArrangedObjectIndex(const QVariant &object, qsizetype index);
    void removeObjectAtArrangedObjectIndex(qsizetype index);
    void replaceObjectAtArrangedObjectIndex(qsizetype index, const QVariant &object);
    // Removes the first arranged object equal to `object`; nothing when none is.
    void removeObject(const QVariant &object);
    // Appends a new object of the object class; answers it.
    QObject *add();
    // Removes the selected objects in one change.
    void remove();

signals:
    void selectionChanged();
    void editableChanged();
    void canAddChanged();
    void canRemoveChanged();

private:
    void checkIndex(qsizetype index, qsizetype limit) const;
    void announce(const KeyValueChange &change);
    void changeSelection(const IndexSet &indexes);

    QVariantList m_content;
    IndexSet m_selectionIndexes;
    const QMetaObject *m_objectClass = nullptr;
    ArraySelection *m_selection;
    bool m_editable = true;
    bool m_selectsInsertedObjects = true;
};

} // namespace tabwright

Q_DECLARE_METATYPE(tabwright::IndexSet)
