#include "BRTNSObject_Extension.h"

#include "ProgrammerError.h"

#include <QMetaObject>

namespace BRTNSObject_Extension {

QString bundle()
{
    return QStringLiteral(":/");
}

QString bundleStringsTablePath(const QString &table)
{
    return bundle() + QStringLiteral("strings/") + table + QStringLiteral(".strings");
}

QString bundleImagePath(const QString &name)
{
    return bundle() + QStringLiteral("images/") + name;
}

void raiseUndefinedKey(QStringView className, QStringView key)
{
    ProgrammerError::raise(QStringLiteral("KVO/Undefined Key"),
                           QStringLiteral("%1 KVO/Undefined Key: %2").arg(className, key));
}

QVariant valueForUndefinedKey(const QObject &self, const QString &key)
{
    raiseUndefinedKey(QString::fromLatin1(self.metaObject()->className()), key);
}

} // namespace BRTNSObject_Extension
