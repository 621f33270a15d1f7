// Names of a font as a user reads them.
#pragma once

#include <QString>
#include <QStringList>

class QFont;

namespace BRTNSFont_Extension {

// The family, a space and the face ("DejaVu Sans Bold"); the family alone
// when the font database does not list the face the font resolves to.
QString fullDisplayName(const QFont &self);
// The same from the family, the face the font resolves to and the faces the
// database lists for the family.
QString fullDisplayName(const QString &family, const QString &face, const QStringList &listedFaces);

// The display name of the text encoding that suits a font best. Every font
// here maps Unicode, so that is UTF-16.
QString localizedNameOfMostCompatibleStringEncoding(const QFont &self);

} // namespace BRTNSFont_Extension
