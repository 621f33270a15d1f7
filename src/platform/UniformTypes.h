// Type identifiers ("public.comma-separated-values-text") and which type
// conforms to which, from a small built-in table of the kinds of data this
// application handles. A type conforms to itself and to every type above it
// in the table; an identifier not in the table conforms only to itself.
#pragma once

#include <QString>

namespace tabwright {

namespace UniformTypes {

inline const QString Data = QStringLiteral("public.data");
inline const QString Text = QStringLiteral("public.text");
inline const QString PlainText = QStringLiteral("public.plain-text");
inline const QString UTF8PlainText = QStringLiteral("public.utf8-plain-text");
inline const QString DelimitedValuesText = QStringLiteral("public.delimited-values-text");
inline const QString CommaSeparatedValuesText = QStringLiteral("public.comma-separated-values-text");
inline const QString TabSeparatedValuesText = QStringLiteral("public.tab-separated-values-text");

bool typeConformsTo(const QString &type, const QString &conformsToType);

// The type of files with this extension ("csv", no dot; any case); empty
// when the table has none.
QString preferredIdentifierForFilenameExtension(const QString &extension);

} // namespace UniformTypes

} // namespace tabwright
