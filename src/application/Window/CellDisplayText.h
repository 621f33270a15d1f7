// What of a cell's text the table draws, measures and fits columns to: at
// most a few thousand characters. Laying out a cell of megabytes would freeze
// the table for every paint and click, and no column shows more anyway;
// editing and copying still see the whole text.
#pragma once

#include <QString>
#include <QStringView>

namespace CellDisplayText {

inline constexpr qsizetype MaximumLength = 4096;

// The text's first MaximumLength units, never ending inside a surrogate pair.
QStringView shownPart(QStringView text);
// shownPart() in one line (line breaks as return signs), with an ellipsis
// when something was cut.
QString shownText(QStringView text);

} // namespace CellDisplayText
