/*
 * Implements the binding table, the registry of named value transformers and the push of view
 * edits back to the model. Each binding observes its model key path. A change is ignored while the
 * binding's shared pushDepth counter is raised; otherwise it is transformed and handed to the
 * registered handler, or else set on the owner's property of the binding's name.
 * propagateValueForBinding goes the other way: it reverse-transforms when the transformer allows
 * it, raises pushDepth for the duration of the write so the model's answering notification is
 * dropped, and writes through the observed QObject or the setter. Both registries are
 * function-local statics guarded by their own mutex.
 */
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTBinding.h"

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTNSObject_Extension.h"
#include "tabwright/platform/KeyValueCoding.h"
#include "tabwright/platform/KeyValueObservation.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutex>

using namespace tabwright;

namespace {

class NegateBooleanTransformer : public BRTValueTransformer
{
public:
    // Negation is its own inverse, so the forward and reverse directions do the same thing and
    // reverse transformation is allowed.
    QVariant transformedValue(const QVariant &value) const override { return !isTrue(value); }
    bool allowsReverseTransformation() const override { return true; }
    QVariant reverseTransformedValue(const QVariant &value) const override { return !isTrue(value); }

private:
    // A bool counts as itself. An enum, or any type convertible to double other than QString,
    // counts as true when nonzero. Everything else, strings included, counts as false. Example:
    // int 3 gives true, so the transformed value is false; the QString "1" gives false, so it
    // becomes true.
    static bool isTrue(const QVariant &value)
    {
        const QMetaType type = value.metaType();
        if (type == QMetaType::fromType<bool>())
            return value.toBool();
        if (type.flags().testFlag(QMetaType::IsEnumeration) || QMetaType::canConvert(type, QMetaType::fromType<double>()))
            return type != QMetaType::fromType<QString>() && value.toDouble() != 0;
        return false;
    }
};

struct TransformerRegistry
{
    TransformerRegistry()
    {
        // The negation transformer is registered under its name when the registry is first
        // constructed, so a lookup by that name finds it without any set-up call.
        transformers.insert(NegateBooleanTransformerName, std::make_shared<NegateBooleanTransformer>());
    }

    QMutex mutex;
    QHash<QString, std::shared_ptr<const BRTValueTransformer>> transformers;
};

// The classes' exposed binding names, filled at class set-up.
struct ExposedBindings
{
    QMutex mutex;
    QHash<const QMetaObject *, QStringList> byClass;
};

ExposedBindings &exposedBindingRegistry()
{
    // Constructed on first use; C++ guarantees that initialization of a function-local static
    // happens only once, even across threads.
    static ExposedBindings registry;
    return registry;
}

// An explicit transformer object takes precedence over a name. A name that is not registered
// yields null, and the value then passes through unchanged.
std::shared_ptr<const BRTValueTransformer> transformerOf(const BRTBindingInfo &info)
{
    if (info.valueTransformer)
        return info.valueTransformer;
    if (!info.valueTransformerName.isEmpty())
        return BRTValueTransformer::valueTransformerForName(info.valueTransformerName);
    return nullptr;
}

TransformerRegistry &transformerRegistry()
{
    static TransformerRegistry registry;
    return registry;
}

// The function's name as the log lines give it.
constexpr QLatin1StringView PropagateFunctionName("BRTNSObject_Extension::propagateValueForBinding");

} // namespace

void BRTValueTransformer::setValueTransformerForName(std::shared_ptr<const BRTValueTransformer> transformer,
                                                     const QString &name)
{
    TransformerRegistry &registry = transformerRegistry();
    QMutexLocker lock(&registry.mutex);
    if (transformer)
        registry.transformers.insert(name, std::move(transformer));
    else
        registry.transformers.remove(name);
}

std::shared_ptr<const BRTValueTransformer> BRTValueTransformer::valueTransformerForName(const QString &name)
{
    TransformerRegistry &registry = transformerRegistry();
    QMutexLocker lock(&registry.mutex);
    return registry.transformers.value(name);
}

QVariant transformedValueForBinding(const BRTBindingInfo &info, const QVariant &value)
{
    const std::shared_ptr<const BRTValueTransformer> transformer = transformerOf(info);
    return transformer ? transformer->transformedValue(value) : value;
}

BRTBindingTable::BRTBindingTable(QObject *owner)
    : m_owner(owner)
    , m_context(std::make_unique<QObject>())
{
}

BRTBindingTable::~BRTBindingTable()
{
    // Observations are deleted before the members go away. Their callbacks capture this, so none
    // of them can reach a table that is being destroyed.
    unbindAll();
}

void BRTBindingTable::exposeBinding(const QMetaObject *cls, const QString &binding)
{
    ExposedBindings &registry = exposedBindingRegistry();
    QMutexLocker lock(&registry.mutex);
    // operator[] creates an empty list the first time a class is seen, and a name that is already
    // listed is not added again.
    QStringList &names = registry.byClass[cls];
    if (!names.contains(binding))
        names.append(binding);
}

QStringList BRTBindingTable::exposedBindings(const QMetaObject *cls)
{
    ExposedBindings &registry = exposedBindingRegistry();
    QMutexLocker lock(&registry.mutex);
    QStringList names;
    // The walk goes from the class up through its superclasses, so a subclass's names come first
    // and each name appears once. Example: a class exposing "enabled" and "title" under a base
    // exposing "enabled" and "hidden" gives enabled, title, hidden.
    for (const QMetaObject *meta = cls; meta; meta = meta->superClass()) {
        for (const QString &name : registry.byClass.value(meta)) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

QStringList BRTBindingTable::exposedBindings() const
{
    return m_owner ? exposedBindings(m_owner->metaObject()) : QStringList();
}

void BRTBindingTable::setBindingHandler(const QString &binding, std::function<void(const QVariant &)> handler)
{
    // Adapts a value-only handler to the change-handler form by discarding the change.
    setBindingChangeHandler(binding, [handler = std::move(handler)](const QVariant &value, const KeyValueChange &) {
        handler(value);
    });
}

void BRTBindingTable::setBindingChangeHandler(
    const QString &binding, std::function<void(const QVariant &value, const KeyValueChange &change)> handler)
{
    // This replaces any earlier handler for the name. modelChanged looks the handler up on every
    // change, but bind checks for its presence only when it is called.
    m_handlers.insert(binding, std::move(handler));
}

void BRTBindingTable::bind(const QString &binding, QObject *object, const QString &keyPath,
                           const BRTBindingOptions &options)
{
    // A model change must have somewhere to go: a handler or the owner's property.
    if (m_owner && !m_handlers.contains(binding) && !KeyValueCoding::hasKey(m_owner, binding))
        KeyValueCoding::raiseUnknownKey(QString::fromLatin1(m_owner->metaObject()->className()), binding);
    BRTBindingInfo info;
    info.observedObject = object;
    info.observedKeyPath = keyPath;
    info.valueTransformer = options.valueTransformer;
    info.valueTransformerName = options.valueTransformerName;
    info.options = options.other;
    // Each bind gets a fresh counter. The stored info, the copies returned by infoForBinding and
    // the observation lambda all share it through the shared_ptr, so a push raises the same int
    // that the callback reads.
    info.pushDepth = std::make_shared<int>(0);
    // Unbinding first deletes the previous observation, so it cannot deliver changes into the new
    // entry for this name.
    unbind(binding);
    // Observing first raises on an unknown key before the binding is recorded.
    const std::shared_ptr<int> pushDepth = info.pushDepth;
    KeyValueObservation *observation = nullptr;
    if (object) {
        observation = KeyValueObservation::observe(
            object, keyPath, m_context.get(),
            [this, binding, pushDepth](const KeyValueChange &change) {
                if (*pushDepth > 0)
                    return; // the model answering our own push
                // The binding is looked up by name when the notification arrives, and the current
                // value is read from the observation rather than taken from the change.
                const auto found = m_bindings.constFind(binding);
                if (found != m_bindings.constEnd() && found->observation)
                    modelChanged(binding, found->observation->value(), change);
            });
    }
    // With a null object the binding is still recorded, but it has no observation and gets no
    // initial update.
    m_bindings.insert(binding, Binding{std::move(info), observation});
    if (observation) {
        // The initial call carries only a new value, which a change handler sees as a setting.
        KeyValueChange initial;
        initial.newValue = observation->value();
        modelChanged(binding, observation->value(), initial);
    }
}

void BRTBindingTable::bind(const QString &binding, BRTBindingInfo info)
{
    // The info is stored as given, with no observation and no initial update. Its pushDepth may be
    // null, which PushGuard tolerates.
    unbind(binding);
    m_bindings.insert(binding, Binding{std::move(info), nullptr});
}

void BRTBindingTable::unbind(const QString &binding)
{
    auto found = m_bindings.find(binding);
    if (found == m_bindings.end())
        return;
    endObservation(*found);
    m_bindings.erase(found);
}

void BRTBindingTable::unbindAll()
{
    // Every observation is ended before the hash is cleared.
    for (Binding &binding : m_bindings)
        endObservation(binding);
    m_bindings.clear();
}

void BRTBindingTable::endObservation(Binding &binding)
{
    // The QPointer gives null if the observation is already destroyed, and deleting null does
    // nothing.
    delete binding.observation.data();
    binding.observation = nullptr;
}

std::optional<BRTBindingInfo> BRTBindingTable::infoForBinding(const QString &binding) const
{
    const auto found = m_bindings.constFind(binding);
    if (found == m_bindings.constEnd())
        return std::nullopt;
    // Returns a copy of the info, but the pushDepth counter inside it is still shared with the
    // table.
    return found->info;
}

void BRTBindingTable::modelChanged(const QString &binding, const QVariant &value, const KeyValueChange &change)
{
    const auto found = m_bindings.constFind(binding);
    if (found == m_bindings.constEnd())
        return;
    // The transformation happens before the handler or the property sees the value, whichever one
    // receives it.
    const QVariant transformed = transformedValueForBinding(found->info, value);
    // A handler takes precedence, and the owner's property is then left untouched.
    if (const auto handler = m_handlers.constFind(binding); handler != m_handlers.constEnd()) {
        (*handler)(transformed, change);
        return;
    }
    // If the owner is gone, or there never was one, the change is dropped.
    if (m_owner)
        KeyValueCoding::setValueForKey(m_owner, transformed, binding);
}

namespace BRTNSObject_Extension {

void propagateValueForBinding(const BRTBindable &self, const QVariant &value, const QString &binding)
{
    // Only a null name raises. An empty but non-null name falls through and finds no binding.
    if (binding.isNull()) {
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("Invalid parameter not satisfying: %1").arg(u"binding != nil"));
    }
    const std::optional<BRTBindingInfo> info = self.infoForBinding(binding);
    if (!info)
        return;

    const std::shared_ptr<const BRTValueTransformer> transformer = transformerOf(*info);

    // Without a transformer, or with one that cannot reverse, the value is pushed exactly as
    // given.
    QVariant pushed = value;
    if (transformer) {
        if (transformer->allowsReverseTransformation()) {
            pushed = transformer->reverseTransformedValue(value);
        } else {
            qWarning().noquote() << QStringLiteral("WARNING: binding \"%1\" has value transformer, but it "
                                                   "doesn't allow reverse transformations in %2")
                                        .arg(binding, PropagateFunctionName);
        }
    }

    // These checks run after the transformer step, so the non-reversible warning can appear before
    // the error for a binding without a model.
    if (!info->hasObservedObject()) {
        qWarning().noquote() << QStringLiteral("ERROR: NSObservedObjectKey was nil for binding \"%1\" in %2")
                                    .arg(binding, PropagateFunctionName);
        return;
    }
    if (info->observedKeyPath.isEmpty()) {
        qWarning().noquote() << QStringLiteral("ERROR: NSObservedKeyPathKey was nil for binding \"%1\" in %2")
                                    .arg(binding, PropagateFunctionName);
        return;
    }

    // The guard raises the shared counter for its scope and lowers it in its destructor, even if
    // the write throws. Example: the depth goes from 0 to 1 during the set, the observation
    // callback sees 1 and returns, and the depth then returns to 0.
    struct PushGuard
    {
        std::shared_ptr<int> depth;
        explicit PushGuard(std::shared_ptr<int> d) : depth(std::move(d)) { if (depth) ++*depth; }
        ~PushGuard() { if (depth) --*depth; }
    } guard(info->pushDepth);
    // A live QObject is preferred over the setter. When the QObject is gone but a setter exists,
    // the setter receives the value.
    if (info->observedObject)
        setValueForKeyPath(info->observedObject, pushed, info->observedKeyPath);
    else
        info->observedSetter(info->observedKeyPath, pushed);
}

void setValueForKeyPath(QObject *object, const QVariant &value, QStringView keyPath)
{
    KeyValueCoding::setValueForKeyPath(object, value, keyPath);
}

QVariant valueForKeyPath(QObject *object, QStringView keyPath)
{
    return KeyValueCoding::valueForKeyPath(object, keyPath);
}

} // namespace BRTNSObject_Extension
