#include "BRTBinding.h"

#include "BRTNSObject_Extension.h"
#include "ProgrammerError.h"

#include <QDebug>
#include <QMutex>

namespace {

struct TransformerRegistry
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<const BRTValueTransformer>> transformers;
};

TransformerRegistry &transformerRegistry()
{
    static TransformerRegistry registry;
    return registry;
}

// The function's name as the log lines give it.
constexpr QLatin1StringView PropagateFunctionName("BRTNSObject_Extension::propagateValueForBinding");

bool hasProperty(const QObject *object, const QByteArray &name)
{
    return object->metaObject()->indexOfProperty(name.constData()) >= 0
        || object->dynamicPropertyNames().contains(name);
}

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

std::optional<BRTBindingInfo> BRTBindingTable::infoForBinding(const QString &binding) const
{
    const auto found = m_bindings.constFind(binding);
    if (found == m_bindings.constEnd())
        return std::nullopt;
    return *found;
}

namespace BRTNSObject_Extension {

void propagateValueForBinding(const BRTBindable &self, const QVariant &value, const QString &binding)
{
    if (binding.isNull()) {
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("Invalid parameter not satisfying: %1").arg(u"binding != nil"));
    }
    const std::optional<BRTBindingInfo> info = self.infoForBinding(binding);
    if (!info)
        return;

    std::shared_ptr<const BRTValueTransformer> transformer = info->valueTransformer;
    if (!transformer && !info->valueTransformerName.isEmpty())
        transformer = BRTValueTransformer::valueTransformerForName(info->valueTransformerName);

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

    if (info->observedObject)
        setValueForKeyPath(info->observedObject, pushed, info->observedKeyPath);
    else
        info->observedSetter(info->observedKeyPath, pushed);
}

void setValueForKeyPath(QObject *object, const QVariant &value, QStringView keyPath)
{
    const QList<QStringView> keys = keyPath.split(u'.');
    for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
        const QByteArray name = keys[i].toUtf8();
        if (!hasProperty(object, name))
            valueForUndefinedKey(*object, keys[i].toString());
        QObject *next = object->property(name.constData()).value<QObject *>();
        if (!next)
            return; // setting through a nil object does nothing
        object = next;
    }
    const QByteArray name = keys.last().toUtf8();
    if (!hasProperty(object, name)) {
        ProgrammerError::raise(QStringLiteral("NSUnknownKeyException"),
                               QStringLiteral("%1 is not key value coding-compliant for the key %2")
                                   .arg(QLatin1StringView(object->metaObject()->className()), keys.last()));
    }
    object->setProperty(name.constData(), value);
}

} // namespace BRTNSObject_Extension
