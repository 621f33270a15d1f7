#include "CellDisplayText.h"

QStringView CellDisplayText::shownPart(QStringView text)
{
    if (text.size() <= MaximumLength)
        return text;
    qsizetype length = MaximumLength;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.first(length);
}

QString CellDisplayText::shownText(QStringView text)
{
    const QStringView shown = shownPart(text);
    if (shown.size() == text.size())
        return text.toString();
    return shown.toString() + QChar(0x2026);
}
