/*
 * Keeps a process-wide, mutex-guarded two-way map between attribute names and QTextFormat property
 * ids, handing out consecutive ids from FirstId in order of first registration. It also compares
 * single attribute values and whole attribute maps.
 */
#include "tabwright/platform/TextAttributes.h"

#include <QHash>
#include <QMetaType>

#include <cstring>
#include <QMutex>
#include <QTextFormat>

namespace tabwright {

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, int> idsByName;
    QHash<int, QString> namesById;
};

Registry &registry()
{
    // Made on first call and never freed, so calls made while other static objects are being
    // destroyed still find the registry.
    static Registry *instance = new Registry; // never destroyed
    return *instance;
}

// Ids start well above QTextFormat::UserProperty so that a hand-set user
// property of a Qt widget never reads as one of ours.
constexpr int FirstId = QTextFormat::UserProperty + 0x1000;

bool isObject(const QMetaType &type)
{
    // True for any pointer-like type, so sameValue compares such values by their stored bytes
    // rather than by QVariant equality.
    return type.flags() & (QMetaType::PointerToQObject | QMetaType::IsPointer | QMetaType::SharedPointerToQObject
                           | QMetaType::WeakPointerToQObject | QMetaType::TrackingPointerToQObject);
}

} // namespace

int TextAttribute::propertyId(const QString &name)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto found = r.idsByName.constFind(name);
    if (found != r.idsByName.constEnd())
        return *found;
    // Names are never removed, so the map's size is the number of ids already handed out and no id
    // repeats: the third name registered gets FirstId + 2.
    const int id = FirstId + int(r.idsByName.size());
    r.idsByName.insert(name, id);
    r.namesById.insert(id, name);
    return id;
}

QString TextAttribute::nameForPropertyId(int propertyId)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.namesById.value(propertyId);
}

bool TextAttribute::sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (isObject(a.metaType())) {
        // Pointers and smart pointers to one object hold the same bytes.
        return a.metaType().sizeOf() == b.metaType().sizeOf()
            && std::memcmp(a.constData(), b.constData(), a.metaType().sizeOf()) == 0;
    }
    return a == b;
}

bool TextAttribute::sameAttributes(const TextAttributes &a, const TextAttributes &b)
{
    if (a.size() != b.size())
        return false;
    // QMap iterates in key order, so the two maps are walked in step and equal maps meet equal
    // keys at the same position; the size check keeps j inside b.
    for (auto i = a.cbegin(), j = b.cbegin(); i != a.cend(); ++i, ++j) {
        if (i.key() != j.key() || !sameValue(i.value(), j.value()))
            return false;
    }
    return true;
}

} // namespace tabwright
