// Which of the reader's two dialects the first bytes of a file point to:
// the one where a backslash escapes the character after it, or the common
// one (RFC 4180), where a backslash is an ordinary character. The sample is
// read both ways; only where the two readings differ do they decide, and
// then by the shape of the rows, as a person would: the reading whose rows
// agree in their number of fields, or, where both agree, the one that did
// not run lines together at a backslash before a doubled quote.
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVTypes.h"
#include "tabwright/platform/Foundation.h"

#include <QByteArrayView>
#include <QString>

namespace BRTCSVDialectGuess {

// Whether a backslash escapes in the file that `sample` begins: `fallback`
// when the sample holds no backslash, when both readings give the same
// rows, and when their shapes do not tell.
bool backslashEscapesInSample(QByteArrayView sample, StringEncoding encoding, BRTCSVSeparatorType separator,
                              bool truncated, bool fallback);

// The same for the first SampleLength bytes of the file at `path`;
// `fallback` when it cannot be read.
bool backslashEscapesInFile(const QString &path, StringEncoding encoding, BRTCSVSeparatorType separator,
                            bool fallback);
inline constexpr qsizetype SampleLength = 64 * 1024;

} // namespace BRTCSVDialectGuess
