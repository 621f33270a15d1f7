#include "BRTNSFontExtension.h"

#include "StringEncodings.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace BRTNSFont_Extension {

QString fullDisplayName(const QFont &self)
{
    const QFontInfo info(self);
    const QString family = info.family();
    QString face = info.styleName();
    if (!QFontDatabase::styles(family).contains(face))
        face.clear();
    return (family + QLatin1Char(' ') + face).trimmed();
}

QString localizedNameOfMostCompatibleStringEncoding(const QFont &)
{
    return StringEncodings::displayName(StringEncodings::UTF16);
}

} // namespace BRTNSFont_Extension
