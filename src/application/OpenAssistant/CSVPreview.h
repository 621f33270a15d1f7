// What the open assistant shows of a file: the first rows as the CSV reader
// splits them with the chosen settings, and what the reader noticed on the
// way. A plain value; CSVPreviewReader makes it, the preview model shows it.
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVTypes.h"
#include "tabwright/platform/Foundation.h"
#include "tabwright/platform/StringEncodings.h"

#include <QList>
#include <QStringList>

#include <optional>

// The settings a preview is read with.
struct CSVPreviewOptions
{
    StringEncoding encoding = StringEncodings::UTF8;
    BRTCSVSeparatorType separatorType = BRTCSVSeparatorComma;
    bool trimSpaces = false;
    bool backslashEscapes = true;
    bool firstRowIsHeader = false;
};

struct CSVPreview
{
    QList<QStringList> rows;              // without the header row
    std::optional<QStringList> firstRow;  // the header row, when asked for and the file has a row
    qsizetype numberOfColumns = 0;        // the longest row read, header included
    bool encodingErrorOccured = false;    // bytes that the encoding cannot decode ended the read
    BRTCSVLineEndType detectedLineEnd = NotFound;
};

// At most `length` code units of `text`, never half of a surrogate pair.
inline QString textPrefix(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}
