// The pure text and list operations behind the column content commands:
// case conversion, trimming, the integer a fill series starts from, fill
// values, and shifting or rotating a row's visible fields. No state; every
// function leaves its arguments alone and answers a new value.
#pragma once

#include <QString>
#include <QStringList>

namespace CSVFieldTransforms {

// The conversions of the convert command, by the sender's tag.
enum Conversion : qint64 { Uppercase = 0, Lowercase = 1, Capitalized = 2, Trimmed = 3, Emptied = 99 };

// Every character in upper or lower case, full mappings, the same in every
// locale ("ß" becomes "SS").
QString uppercase(const QString &text);
QString lowercase(const QString &text);
// The first letter of every word in title case, all other letters in
// lower case; words are separated by spaces, tabs and line breaks only, and
// what stands before a word's first letter stays: "o'NEIL hello-WORLD"
// becomes "O'neil Hello-world", "'quoted'" "'Quoted'" and "1ST" "1St".
QString capitalized(const QString &text);
// Without tabs and space separators at both ends; line breaks stay.
QString trimmed(const QString &text);
// The field after conversion `tag`; unknown tags leave it as it is.
QString converted(const QString &text, qint64 tag);

// The integer a text begins with: leading white space skipped, an optional
// sign, ASCII digits up to the first other character; 0 when there are
// none, saturated to the 64-bit range ("007" 7, "A1" 0, " -3x" -3).
qint64 integerValue(QStringView text);

// How a fill value meets the old field.
enum FillMode : qint64 { Replace = 0, Append = 1, Prepend = 2 };
QString filledField(const QString &old, const QString &value, qint64 mode, const QString &separator);

// `fields` moved one place left (`left`) or right. A shift drops the field
// pushed off the end and brings in an empty one; a rotation moves it round.
QStringList shifted(const QStringList &fields, bool left);
QStringList rotated(const QStringList &fields, bool left);

} // namespace CSVFieldTransforms
