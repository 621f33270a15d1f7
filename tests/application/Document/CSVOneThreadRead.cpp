/*
 * Reads a CSV file on one thread through BRTCSVParser, with a delegate collecting each line's
 * fields into rows. It then holds a piece read's result against that reference and stops at the
 * first mismatch. Rows come first, then column count, the row lengths noted during reading,
 * failure, line end and comment lines. It returns that mismatch as readable text.
 */
#include "CSVOneThreadRead.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/platform/StringEncodings.h"

#include <algorithm>

namespace CSVOneThreadRead {

namespace {

// The column count as the document takes it: the longest row's size.
template<typename Rows, typename Size>
qsizetype columnCountOf(const Rows &rows, Size sizeOf)
{
    // Starting at zero means an empty row list gives zero columns.
    qsizetype longest = 0;
    for (const auto &row : rows)
        longest = std::max(longest, sizeOf(row));
    return longest;
}

// Turns a failure into comparable text by its domain, code and description, with no failure
// reading as "none".
QString describe(const std::optional<Error> &failure)
{
    if (!failure)
        return QStringLiteral("none");
    return QStringLiteral("%1 %2: %3").arg(failure->domain()).arg(failure->code()).arg(failure->localizedDescription());
}

} // namespace

Read read(const QString &path, const QString &delimiter, bool trimSpaces, bool backslashEscapes)
{
    // The row is cleared at each line start and filled field by field, so it holds exactly one
    // line when that line ends. A parse error is stored as the read's failure.
    struct Collector : BRTCSVParserDelegate
    {
        Read read;
        QStringList row;
        void parserDidStartDocument(BRTCSVParser *, const QString &) override {}
        void parserDidStartLine(BRTCSVParser *, quint64) override { row.clear(); }
        void parserDidReadField(BRTCSVParser *, const QString &field) override { row << field; }
        void parserDidEndLine(BRTCSVParser *parser, quint64) override
        {
            // A line whose only field is empty is a blank line and is dropped. If that field was
            // quoted, `""` alone still yields a one-field row.
            if (row != QStringList{QString()} || parser->lineHadQuotedField())
                read.rows << row;
        }
        void parserDidEndDocument(BRTCSVParser *, const QString &) override {}
        void parserDidFailWithError(BRTCSVParser *, const Error &error) override { read.failure = error; }
    } collector;
    // Delimiter, trimming, escapes and delegate are all set before parse(), so the read uses them.
    auto parser = BRTCSVParser::initWithContentsOfCSVFileEncodingError(path, StringEncodings::UTF8, nullptr);
    parser->setDelimiter(delimiter);
    parser->setTrimSpaces(trimSpaces);
    parser->setBackslashEscapes(backslashEscapes);
    parser->setParserDelegate(&collector);
    parser->parse();
    // Line end and comment count are taken from the parser only after parse() has returned.
    collector.read.lineEnd = parser->detectedLineEnd();
    collector.read.commentLines = parser->commentLineCount();
    return collector.read;
}

QList<QStringList> fieldsOf(const CSVRowArray &rows)
{
    QList<QStringList> result;
    for (const CSVRowPointer &row : rows)
        result << row->fields();
    return result;
}

QString differenceOf(const CSVPieceReading::Result &pieces, const Read &expected)
{
    const QList<QStringList> rows = fieldsOf(pieces.rows);
    if (rows != expected.rows) {
        // first stops at the first differing row, or at the shorter list's size when one is a
        // prefix of the other. For example, [a],[b] against [a],[c] gives 1.
        qsizetype first = 0;
        while (first < rows.size() && first < expected.rows.size() && rows[first] == expected.rows[first])
            ++first;
        return QStringLiteral("rows differ from row %1 on (%2 rows, one thread %3): [%4] against [%5]")
            .arg(first)
            .arg(rows.size())
            .arg(expected.rows.size())
            .arg(first < rows.size() ? rows[first].join(u'|') : QString(),
                 first < expected.rows.size() ? expected.rows[first].join(u'|') : QString());
    }
    // Piece rows are measured by row->size(), the expected rows by their field count.
    const qsizetype columns = columnCountOf(pieces.rows, [](const CSVRowPointer &row) { return row->size(); });
    const qsizetype expectedColumns = columnCountOf(expected.rows, [](const QStringList &row) { return row.size(); });
    if (columns != expectedColumns)
        return QStringLiteral("%1 columns, one thread %2").arg(columns).arg(expectedColumns);
    // What the pieces noted of their rows as they read them.
    const CSVRowLengths rowLengths = CSVRowLengths::of(pieces.rows);
    // The lengths the pieces recorded must equal those recomputed from their final rows. hasRows
    // is compared but not shown in the message.
    if (pieces.lengths.shortest != rowLengths.shortest || pieces.lengths.longest != rowLengths.longest
        || pieces.lengths.hasRows != rowLengths.hasRows)
        return QStringLiteral("row lengths noted %1 to %2, the rows' %3 to %4")
            .arg(pieces.lengths.shortest)
            .arg(pieces.lengths.longest)
            .arg(rowLengths.shortest)
            .arg(rowLengths.longest);
    // Comparing through describe makes two failures match when their domain, code and description
    // read the same.
    if (describe(pieces.failure) != describe(expected.failure))
        return QStringLiteral("failure %1, one thread %2").arg(describe(pieces.failure), describe(expected.failure));
    if (pieces.detectedLineEnd != expected.lineEnd)
        return QStringLiteral("line end %1, one thread %2").arg(pieces.detectedLineEnd).arg(expected.lineEnd);
    if (pieces.commentLines != expected.commentLines)
        return QStringLiteral("%1 comment lines, one thread %2").arg(pieces.commentLines).arg(expected.commentLines);
    return {};
}

} // namespace CSVOneThreadRead
