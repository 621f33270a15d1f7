// Reading a file on one thread, the reference that reading it in pieces is
// held to (by the differential test and the fuzz target alike).
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVTypes.h"
#include "tabwright/application/Document/CSVPieceReading.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace CSVOneThreadRead {

struct Read
{
    QList<QStringList> rows;
    std::optional<Error> failure;
    BRTCSVLineEndType lineEnd = NotFound;
    quint64 commentLines = 0;
};

// The rows as the reader gives them on one thread, blank lines dropped as
// the document drops them (`""` alone on a line is a row).
Read read(const QString &path, const QString &delimiter, bool trimSpaces, bool backslashEscapes = true);

QList<QStringList> fieldsOf(const CSVRowArray &rows);

// What the piece read gets wrong against the one-thread read: the rows (and
// so the column count), the failure, the line end or the comment count.
// Empty when they agree.
QString differenceOf(const CSVPieceReading::Result &pieces, const Read &expected);

} // namespace CSVOneThreadRead
