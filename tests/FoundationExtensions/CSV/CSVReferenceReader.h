// A deliberately plain CSV reader for tests: it decodes the whole input at
// once, splits it into grapheme clusters and applies the reader's rules one
// character at a time with ordinary string operations. The real reader must
// give the same trace on every input; no speed, no streaming, no cancelling.
// It shares nothing with the reader it checks: its character sets, trimming
// and decoding are its own (the Unicode forms, Latin-1 and ASCII by hand;
// UTF-8, Windows Latin 1, Mac Roman, Shift JIS and GB 18030 by ICU at once;
// any other encoding counts as one that decodes nothing).
#pragma once

#include "CSVTrace.h"

#include <vector>

namespace CSVReference {

QString trace(const QByteArray &bytes, const CSVTrace::Options &options = {});

// The reader's characters: grapheme clusters, except that the delimiter is
// a character of its own (the text between two delimiters is segmented on
// its own), and so is the quote when `quoteAlone` (where a backslash
// escapes nothing).
std::vector<QString> characters(const QString &text, char16_t delimiter, bool quoteAlone);

// The same reading as lines of fields: each line, blank ones too, with
// whether a field of it was in quotes; the comment lines passed over; and
// whether the decoding stopped at bytes it could not read.
struct Line
{
    QStringList fields;
    bool hadQuotedField = false;
};
struct Reading
{
    QList<Line> lines;
    quint64 commentLines = 0;
    bool failed = false;
};
Reading read(const QByteArray &bytes, const CSVTrace::Options &options = {});

} // namespace CSVReference
