// The tag of a control or menu action: the integer a command reads from the
// button or menu item that sent it (and the code a sheet ends with when the
// button is pressed). Kept as the dynamic property "tag" of the QObject, so
// .ui files can set it too.
#pragma once

#include <QObject>
#include <QVariant>

namespace tabwright {

namespace Tag {

inline constexpr char PropertyName[] = "tag";

inline void setTag(QObject *object, qint64 tag)
{
    object->setProperty(PropertyName, QVariant::fromValue(tag));
}

// `fallback` when the object is null or carries no tag.
inline qint64 tag(const QObject *object, qint64 fallback = 0)
{
    if (!object)
        return fallback;
    const QVariant value = object->property(PropertyName);
    return value.isValid() ? value.toLongLong() : fallback;
}

} // namespace Tag

} // namespace tabwright
