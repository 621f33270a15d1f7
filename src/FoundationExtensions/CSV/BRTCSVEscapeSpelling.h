// How the writer spells a field in the dialect where a backslash escapes
// the character after it (the backslash stays in the field's text). Inside
// quotes the reader makes each doubled quote one, but a quote that a
// backslash escapes neither opens nor closes anything: it is written once,
// and the quotes after it in the same run doubled. An escape still pending
// at the field's end would take the closing quote, or the separator or line
// end after the field: no spelling reads back as such a field, so the
// writer refuses it. The reader's characters are grapheme clusters (the
// delimiter always one of its own); these functions walk the same ones. So
// a quote right after a prepend character (one that joins what follows it,
// as U+0600) is no quote to the reader either: it is written once, and a
// field in quotes that ends in such a character cannot be written (its
// closing quote would join it).
#pragma once

#include <QString>
#include <QStringView>

namespace BRTCSVEscapeSpelling {

// Cheap: false when the field surely ends with no escape pending; true when
// endsInEscape() must tell (the field ends in a backslash, perhaps with
// marks and one line break after it).
bool mayEndInEscape(QStringView text);

// Whether reading `text` leaves an escape pending at its end.
bool endsInEscape(QStringView text, char16_t delimiter);

// Whether the last character of `text` is a prepend one.
bool endsInPrepend(QStringView text);

// Whether `text`, written in quotes, needs appendQuoted() rather than every
// quote doubled: it holds a backslash or a prepend character.
bool needsSpelling(QStringView text);

// Appends `text` enclosed in quotes, each quote doubled but those an escape
// takes. The text must not end in an escape.
void appendQuoted(QString &out, QStringView text, char16_t delimiter);

} // namespace BRTCSVEscapeSpelling
