// Text attributes: named values carried by runs of characters. Each name is
// registered once as a QTextFormat user property, so a QTextDocument's
// character formats carry the same attributes as an AttributedString; the id
// of a name is stable for the life of the process. Values are QVariants;
// object values (pointers, shared pointers) are the same only when they are
// the very same object, plain values when they are equal.
#pragma once

#include "tabwright/platform/IndexSet.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace tabwright {

// A range of UTF-16 units of a text: the same (location, length) pair as
// an index range.
using TextRange = IndexRange;

// Attribute name -> value; a name without a value is absent.
using TextAttributes = QMap<QString, QVariant>;

namespace TextAttribute {

// The names the text model knows how to show. Values: Font QFont,
// ForegroundColor / BackgroundColor / UnderlineColor / StrikethroughColor
// QColor, Link QUrl (or its text), UnderlineStyle / StrikethroughStyle int
// (0 none, 1 single line), Kern and BaselineOffset double (points),
// ToolTip QString. Any other name may be registered and carries any value.
inline const QString Font = QStringLiteral("NSFont");
inline const QString ForegroundColor = QStringLiteral("NSColor");
inline const QString BackgroundColor = QStringLiteral("NSBackgroundColor");
inline const QString Link = QStringLiteral("NSLink");
inline const QString UnderlineStyle = QStringLiteral("NSUnderline");
inline const QString UnderlineColor = QStringLiteral("NSUnderlineColor");
inline const QString StrikethroughStyle = QStringLiteral("NSStrikethrough");
inline const QString StrikethroughColor = QStringLiteral("NSStrikethroughColor");
inline const QString Kern = QStringLiteral("NSKern");
inline const QString BaselineOffset = QStringLiteral("NSBaselineOffset");
inline const QString ParagraphStyle = QStringLiteral("NSParagraphStyle");
inline const QString Attachment = QStringLiteral("NSAttachment");
inline const QString ToolTip = QStringLiteral("NSToolTip");

// The QTextFormat property id of `name`, registered on first use. Safe from
// any thread.
int propertyId(const QString &name);
// The name registered for `propertyId`; empty when there is none.
QString nameForPropertyId(int propertyId);

// Object values by identity, plain values by equality.
bool sameValue(const QVariant &a, const QVariant &b);
bool sameAttributes(const TextAttributes &a, const TextAttributes &b);

} // namespace TextAttribute

} // namespace tabwright
