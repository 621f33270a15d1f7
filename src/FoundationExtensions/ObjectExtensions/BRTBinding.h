// Bindings: what an object that exposes bindings answers about one of them
// (BRTBindingInfo), the table of its established bindings, value transformers
// with their process-wide registry by name, and the push of an edited value
// back to the bound model object.
//
// A component exposes a binding by name for its class
// (BRTBindingTable::exposeBinding) and owns a BRTBindingTable. Binding a name
// to a model object's key path observes that path (KeyValueObservation): each
// model change is transformed and set on the component's property of the
// binding's name (or given to a handler registered for it). An edit goes back
// through propagateValueForBinding(). The table's destruction ends every
// binding.
//
// A binding's observed object is a QObject whose property at the key path is
// set, or, for a model that is no QObject, a setter given the key path.
// Neither set (or the QObject gone) counts as no observed object.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class BRTValueTransformer
{
public:
    virtual ~BRTValueTransformer() = default;

    virtual QVariant transformedValue(const QVariant &value) const = 0;
    // Whether reverseTransformedValue() undoes transformedValue(). When it
    // does not, pushes through a binding pass values on untransformed.
    virtual bool allowsReverseTransformation() const { return false; }
    virtual QVariant reverseTransformedValue(const QVariant &value) const { return value; }

    // The registry of named transformers shared by the whole process; a null
    // transformer removes the name. Safe from any thread.
    static void setValueTransformerForName(std::shared_ptr<const BRTValueTransformer> transformer,
                                           const QString &name);
    // "NSNegateBoolean" is always registered.
    static std::shared_ptr<const BRTValueTransformer> valueTransformerForName(const QString &name);
};

// Turns YES into NO and back, both ways; anything that is not a boolean or a
// number counts as NO before negation.
inline const QString NegateBooleanTransformerName = QStringLiteral("NSNegateBoolean");

// How a binding is made beyond its model and key path.
struct BRTBindingOptions
{
    // The transformer object; when null, the one registered under the name.
    std::shared_ptr<const BRTValueTransformer> valueTransformer;
    QString valueTransformerName;
    // Further options by name, kept for the component to read.
    QVariantMap other;
};

struct BRTBindingInfo
{
    QPointer<QObject> observedObject;
    std::function<void(const QString &keyPath, const QVariant &value)> observedSetter;
    QString observedKeyPath;
    // The transformer object; when null, the one registered under the name.
    std::shared_ptr<const BRTValueTransformer> valueTransformer;
    QString valueTransformerName;
    QVariantMap options;
    // Raised while the table pushes through this binding, so that the model's
    // answering change does not come back.
    std::shared_ptr<int> pushDepth;

    bool hasObservedObject() const { return observedObject || observedSetter; }
};

// Implemented by objects that expose bindings.
class BRTBindable
{
public:
    virtual ~BRTBindable() = default;
    // No value while `binding` is not established.
    virtual std::optional<BRTBindingInfo> infoForBinding(const QString &binding) const = 0;
};

namespace tabwright { class KeyValueObservation; }
namespace tabwright { struct KeyValueChange; }

// The established bindings of one object, by binding name. Owned by it; its
// destruction unbinds all. Main thread.
class BRTBindingTable : public BRTBindable
{
public:
    // Without an owner model changes reach only the handlers.
    explicit BRTBindingTable(QObject *owner = nullptr);
    ~BRTBindingTable() override;
    BRTBindingTable(const BRTBindingTable &) = delete;
    BRTBindingTable &operator=(const BRTBindingTable &) = delete;

    // The binding names a class exposes, set up once per class; a class
    // exposes those of its superclasses too.
    static void exposeBinding(const QMetaObject *cls, const QString &binding);
    static QStringList exposedBindings(const QMetaObject *cls);
    // Those of the owner's class.
    QStringList exposedBindings() const;

    // Where a model change for `binding` goes; by default the owner's
    // property named like the binding. Set it before binding.
    void setBindingHandler(const QString &binding, std::function<void(const QVariant &)> handler);
    // The same for a component that wants to know what changed (a list key
    // announces insertions, removals and replacements); it gets the
    // transformed value and the change. Binding calls it with a setting.
    void setBindingChangeHandler(const QString &binding,
                                 std::function<void(const QVariant &value, const tabwright::KeyValueChange &change)> handler);

    // Binds `binding` to `keyPath` of `object` and sets the component from the
    // model at once. Binding a name again replaces the old binding. An unknown
    // key on the path raises "KVO/Undefined Key"; a binding that has neither
    // handler nor owner property raises "NSUnknownKeyException".
    void bind(const QString &binding, QObject *object, const QString &keyPath,
              const BRTBindingOptions &options = {});
    // Records a binding that nothing observes (a model without properties).
    void bind(const QString &binding, BRTBindingInfo info);
    void unbind(const QString &binding);
    void unbindAll();
    bool isBound(const QString &binding) const { return m_bindings.contains(binding); }
    QStringList boundBindings() const { return m_bindings.keys(); }
    std::optional<BRTBindingInfo> infoForBinding(const QString &binding) const override;

private:
    struct Binding
    {
        BRTBindingInfo info;
        QPointer<tabwright::KeyValueObservation> observation;
    };

    void modelChanged(const QString &binding, const QVariant &value, const tabwright::KeyValueChange &change);
    void endObservation(Binding &binding);

    QPointer<QObject> m_owner;
    // Parent of the observations, so that they end with the table.
    std::unique_ptr<QObject> m_context;
    QHash<QString, Binding> m_bindings;
    QHash<QString, std::function<void(const QVariant &, const tabwright::KeyValueChange &)>> m_handlers;
};

// The value that `info`'s transformer makes of a model value (unchanged
// without transformer).
QVariant transformedValueForBinding(const BRTBindingInfo &info, const QVariant &value);

namespace BRTNSObject_Extension {

// Pushes `value`, edited in a view, back to the model object observed by the
// receiver's `binding`: reverse-transformed first when the binding has a
// transformer that allows it. A null binding name is a programming error;
// an unbound binding does nothing; a binding without observed object or key
// path logs an error and sets nothing.
void propagateValueForBinding(const BRTBindable &self, const QVariant &value, const QString &binding);

// Sets `value` at a dotted key path of `object`: every component but the
// last names a property holding a QObject. An unknown property raises
// "KVO/Undefined Key" on the way and "NSUnknownKeyException" at the end. A
// value that the property cannot take is not written (a line is logged).
void setValueForKeyPath(QObject *object, const QVariant &value, QStringView keyPath);
// The value at a dotted key path of `object` (see KeyValueCoding.h); the key
// "self" is the object itself.
QVariant valueForKeyPath(QObject *object, QStringView keyPath);

} // namespace BRTNSObject_Extension
