// The model's own idea of a saved file, written from what the application's
// writer promises and independent of its reader and writer: the bytes that
// lines of fields become with a separator, line ending, encoding and quote
// switch, and the lines such bytes give back. Only what that writer makes
// is read here: fields that are plain or wholly enclosed in quotes.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct FileSettings
{
    int separator = 0; // 0 ",", 1 ";", 2 TAB
    int lineEnd = 0;   // 0 CR LF, 1 CR, 2 LF
    StringEncoding encoding = 4;
    bool titleLine = false;
    bool forceQuotes = false;
    // A backslash escapes the character after it; else it is plain text.
    bool backslashEscapes = true;
    bool operator==(const FileSettings &) const = default;

    QString separatorText() const;
    QString lineEndText() const;
    QString toString() const;
};

namespace PlainCsv {

// The encodings a run writes and reads.
inline constexpr StringEncoding Utf8 = 4;
inline constexpr StringEncoding Latin1 = 5;
inline constexpr StringEncoding Utf16 = 10;
inline constexpr StringEncoding WindowsLatin1 = 12;

// Where a backslash escapes: whether the field's text leaves an escape
// pending at its end (a backslash escapes the next character, unless that is
// a line break after no line break, which leaves it pending). No file can
// hold such a field: the writer refuses it.
bool endsInEscape(const QString &field);
// The field in quotes, each quote doubled but, where a backslash escapes,
// one that an escape takes.
QString enclosed(const QString &field, bool backslashEscapes);
// How one field is written: enclosed in quotes when it holds a quote
// (doubled), a separator of any kind, a space or a line break, when it
// begins its line with "#", or always with forced quotes.
QString quoted(const QString &field, bool firstOfLine, bool forceQuotes, bool backslashEscapes);
// One line with its line end: a line of one empty field is `""`, so that
// it is not taken for a blank line.
QString line(const QStringList &fields, const FileSettings &settings);
// The text in bytes: UTF-8 without a mark, UTF-16 with the mark FF FE and
// little-endian, the two Latin encodings a byte per character. Nothing when a
// character has no form there.
std::optional<QByteArray> encoded(const QString &text, StringEncoding encoding);
// The bytes as text: a UTF-8 mark dropped, UTF-16 in the order its mark
// says (big-endian without one). Nothing when they do not decode.
std::optional<QString> decoded(const QByteArray &bytes, StringEncoding encoding);
// The whole file: every line, then encoded. Nothing when a character has no
// form in the encoding or, where a backslash escapes, a field ends in an
// escape.
std::optional<QByteArray> written(const QList<QStringList> &lines, const FileSettings &settings);
// The lines of such a file: a blank line is none, a line of `""` one empty
// field. Nothing when the text is not what the writer makes.
std::optional<QList<QStringList>> read(const QString &text, int separator, bool backslashEscapes);
// Bytes shown for a message: printable ASCII as it is, the rest escaped.
QString shownBytes(const QByteArray &bytes);

} // namespace PlainCsv
