// Folds text for the search filter, which ignores case and accents:
// 'MÜLLER', 'Müller' and 'muller' fold alike, 'ß' folds to 'ss'. Each
// character is full-case-folded, decomposed and stripped of its combining
// marks; the folding of every character of the Basic Multilingual Plane is
// worked out once per process (on first use, from ICU), so folding a field
// afterwards is one table look-up per character and allocates nothing once
// the output buffer is large enough. Thread-safe after first use.
#pragma once

#include <QString>
#include <QStringView>

namespace SearchFolding {

// Appends the folded `text` to `out`.
void appendFolded(QStringView text, QString &out);
QString folded(QStringView text);

} // namespace SearchFolding
