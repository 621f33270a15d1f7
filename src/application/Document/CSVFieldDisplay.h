// How a field's text is shown in one line of a table cell: every line break
// (CR LF, CR, LF, line and paragraph separator) becomes a return sign, so a
// cell stays one line high and still shows where the field breaks. The open
// assistant's preview and the document's table show fields alike.
#pragma once

#include <QString>
#include <QStringView>

namespace CSVFieldDisplay {

inline bool isLineBreak(QChar unit)
{
    return unit == u'\n' || unit == u'\r' || unit == QChar(0x2028) || unit == QChar(0x2029);
}

inline bool containsLineBreak(QStringView text)
{
    for (const QChar unit : text) {
        // One compare rules out nearly every character.
        if ((unit.unicode() <= u'\r' || unit.unicode() >= 0x2028) && isLineBreak(unit))
            return true;
    }
    return false;
}

inline QString singleLineText(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // CR LF is one break
        shown.append(isLineBreak(unit) ? QChar(0x21B5) : unit);
    }
    return shown;
}

} // namespace CSVFieldDisplay
