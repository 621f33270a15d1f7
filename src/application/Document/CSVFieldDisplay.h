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
    // No early exit and plain integer arithmetic: the compiler turns the
    // loop into vector instructions (fitting a million rows looks at every
    // cell).
    const char16_t *units = text.utf16();
    unsigned found = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned c = units[i];
        found |= unsigned(c == u'\n') | unsigned(c == u'\r') | unsigned((c & 0xFFFEu) == 0x2028u);
    }
    return found != 0;
}

inline QString singleLineText(QStringView text)
{
    QString shown(text.size(), Qt::Uninitialized);
    QChar *out = shown.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // CR LF is one break
        *out++ = isLineBreak(unit) ? QChar(0x21B5) : unit;
    }
    shown.truncate(out - shown.constData());
    return shown;
}

} // namespace CSVFieldDisplay
