// The types a view registers for the drags it takes, as the platform's
// drag destinations do: a drag carrying none of them is refused before the
// view's own handling hears of it.
#pragma once

#include <QMimeData>
#include <QStringList>

namespace tabwright {

namespace DraggedTypes {

inline bool carriesAnyOf(const QMimeData *data, const QStringList &registered)
{
    if (!data)
        return false;
    for (const QString &format : data->formats()) {
        if (registered.contains(format))
            return true;
    }
    return false;
}

} // namespace DraggedTypes

} // namespace tabwright
