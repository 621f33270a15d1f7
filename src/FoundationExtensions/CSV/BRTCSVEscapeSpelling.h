// How the writer spells a field in the dialect where a backslash escapes
// the character after it (the backslash stays in the field's text). Inside
// quotes the reader makes each doubled quote one, but a quote that a
// backslash escapes neither opens nor closes anything: it is written once,
// and the quotes after it in the same run doubled. An escape still pending
// at the field's end would take the closing quote, or the separator or line
// end after the field: no spelling reads back as such a field, so the
// writer refuses it. The reader's characters are grapheme clusters (the
// delimiter always one of its own); these functions walk the same ones.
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

// Appends `text` enclosed in quotes, each quote doubled but those an escape
// takes. The text must not end in an escape.
void appendQuoted(QString &out, QStringView text, char16_t delimiter);

} // namespace BRTCSVEscapeSpelling
