// Extensions every object of the library shares: where a component's
// resources live, the refusal of keys an object does not know (rows answer
// their two row keys instead), binding pushes (BRTBinding.h) and running a
// block later or elsewhere (BRTPerformBlock.h). Stateless free functions.
#pragma once

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTRowKey.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace BRTNSObject_Extension {

// The bundle of a class: the root of the compiled-in resources, which hold
// every component's strings tables, images and interface files. All classes
// share it, so the receiver is only there for symmetry with the class form.
QString bundle();
inline QString bundle(const QObject *) { return bundle(); }

// Where a component finds its strings table named `table`.
QString bundleStringsTablePath(const QString &table);
// Where a component finds its image named `name` (with its file suffix).
QString bundleImagePath(const QString &name);

// Raises "KVO/Undefined Key" with the reason "<className> KVO/Undefined Key: <key>".
[[noreturn]] void raiseUndefinedKey(QStringView className, QStringView key);

// An object asked for a key it does not know: always refused, naming the
// object's class.
[[noreturn]] QVariant valueForUndefinedKey(const QObject &self, const QString &key);

// A row asked for a key: it answers the two row keys and refuses the rest.
template<BRTNSMutableArray_Extension::FieldRow Row>
QString valueForUndefinedKey(const Row &self, const QString &key)
{
    return BRTNSMutableArray_Extension::valueForKey(self, key);
}

} // namespace BRTNSObject_Extension
