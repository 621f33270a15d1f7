// Bindings without a binding engine: what an object that exposes bindings
// answers about one of them (BRTBindingInfo), the table of its established
// bindings, value transformers with their process-wide registry by name, and
// the push of an edited value back to the bound model object.
//
// A binding's observed object is a QObject whose property at the key path is
// set, or, for a model that is no QObject, a setter given the key path.
// Neither set (or the QObject gone) counts as no observed object.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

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
    static std::shared_ptr<const BRTValueTransformer> valueTransformerForName(const QString &name);
};

struct BRTBindingInfo
{
    QPointer<QObject> observedObject;
    std::function<void(const QString &keyPath, const QVariant &value)> observedSetter;
    QString observedKeyPath;
    // The transformer object; when null, the one registered under the name.
    std::shared_ptr<const BRTValueTransformer> valueTransformer;
    QString valueTransformerName;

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

// The established bindings of one object, by binding name. Owned by it.
class BRTBindingTable : public BRTBindable
{
public:
    void bind(const QString &binding, BRTBindingInfo info) { m_bindings.insert(binding, std::move(info)); }
    void unbind(const QString &binding) { m_bindings.remove(binding); }
    std::optional<BRTBindingInfo> infoForBinding(const QString &binding) const override;

private:
    QHash<QString, BRTBindingInfo> m_bindings;
};

namespace BRTNSObject_Extension {

// Pushes `value`, edited in a view, back to the model object observed by the
// receiver's `binding`: reverse-transformed first when the binding has a
// transformer that allows it. A null binding name is a programming error;
// an unbound binding does nothing; a binding without observed object or key
// path logs an error and sets nothing.
void propagateValueForBinding(const BRTBindable &self, const QVariant &value, const QString &binding);

// Sets `value` at a dotted key path of `object`: every component but the
// last names a property holding a QObject. An unknown property raises
// "KVO/Undefined Key" on the way and "NSUnknownKeyException" at the end.
void setValueForKeyPath(QObject *object, const QVariant &value, QStringView keyPath);

} // namespace BRTNSObject_Extension
