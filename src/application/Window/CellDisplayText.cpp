/*
 * Trims cell text to MaximumLength units and flattens it into one line, adding an ellipsis after a
 * cut.
 */
#include "tabwright/application/Window/CellDisplayText.h"

#include "tabwright/application/Document/CSVFieldDisplay.h"

QStringView CellDisplayText::shownPart(QStringView text)
{
    if (text.size() <= MaximumLength)
        return text;
    qsizetype length = MaximumLength;
    // A high surrogate at the cut would lose its low half, so it goes too: 4096 units kept become
    // 4095.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.first(length);
}

QString CellDisplayText::shownText(QStringView text)
{
    const QStringView shown = shownPart(text);
    QString line = CSVFieldDisplay::containsLineBreak(shown) ? CSVFieldDisplay::singleLineText(shown) : shown.toString();
    if (shown.size() != text.size())
        line += QChar(0x2026);
    return line;
}
