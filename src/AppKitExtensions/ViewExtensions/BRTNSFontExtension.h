// Names of a font as a user reads them.
#pragma once

#include <QString>

class QFont;

namespace BRTNSFont_Extension {

// The family, a space and the face ("DejaVu Sans Bold"); the family alone
// when the font database does not list the face the font resolves to.
QString fullDisplayName(const QFont &self);

// The display name of the text encoding that suits a font best. Every font
// here maps Unicode, so that is UTF-16.
QString localizedNameOfMostCompatibleStringEncoding(const QFont &self);

} // namespace BRTNSFont_Extension
