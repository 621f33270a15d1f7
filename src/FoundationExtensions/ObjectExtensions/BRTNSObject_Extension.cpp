/*
 * Builds resource paths under one shared root, which every helper prefixes, and turns a request
 * for an unknown key into the key-value coding error, naming the receiver's class.
 */
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTNSObject_Extension.h"

#include "tabwright/platform/KeyValueCoding.h"

#include <QMetaObject>

using namespace tabwright;

namespace BRTNSObject_Extension {

QString bundle()
{
    return QStringLiteral(":/");
}

QString bundleStringsTablePath(const QString &table)
{
    // For the table "Main" this gives ":/strings/Main.strings".
    return bundle() + QStringLiteral("strings/") + table + QStringLiteral(".strings");
}

QString bundleImagePath(const QString &name)
{
    return bundle() + QStringLiteral("images/") + name;
}

void raiseUndefinedKey(QStringView className, QStringView key)
{
    KeyValueCoding::raiseUndefinedKey(className, key);
}

QVariant valueForUndefinedKey(const QObject &self, const QString &key)
{
    // The class name comes from the virtual metaObject(), so it is that of the most derived class
    // declaring Q_OBJECT, not of QObject.
    raiseUndefinedKey(QString::fromLatin1(self.metaObject()->className()), key);
}

} // namespace BRTNSObject_Extension
