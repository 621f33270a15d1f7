/*
 * Builds a font's display name from the family and face it resolves to, keeping the face only when
 * the database lists it, and gives UTF-16 as every font's encoding.
 */
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSFontExtension.h"

#include "tabwright/platform/StringEncodings.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

using namespace tabwright;

namespace BRTNSFont_Extension {

QString fullDisplayName(const QFont &self)
{
    const QFontInfo info(self);
    return fullDisplayName(info.family(), info.styleName(), QFontDatabase::styles(info.family()));
}

QString fullDisplayName(const QString &family, const QString &face, const QStringList &listedFaces)
{
    // A face not in the list, empty included, is dropped and trimmed() removes the trailing space:
    // ("Arial", "Foo") gives "Arial".
    const QString listed = listedFaces.contains(face) ? face : QString();
    return (family + QLatin1Char(' ') + listed).trimmed();
}

QString localizedNameOfMostCompatibleStringEncoding(const QFont &)
{
    return StringEncodings::displayName(StringEncodings::UTF16);
}

} // namespace BRTNSFont_Extension
