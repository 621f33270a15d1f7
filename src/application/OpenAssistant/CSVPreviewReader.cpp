/*
 * Parses the file's head as the CSV parser's delegate, gathering fields line by line into rows.
 * readPreview() configures the parser with the chosen options and runs it to the end or to the row
 * limit. It then copies what the parser noticed and splits off the header row.
 */
#include "tabwright/application/OpenAssistant/CSVPreviewReader.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/application/OpenAssistant/CSVPreviewSource.h"

#include <QBuffer>

#include <algorithm>


CSVPreview CSVPreviewReader::readPreview(const CSVPreviewSource &source, const CSVPreviewOptions &options)
{
    CSVPreview preview;
    if (!source.isReadable())
        return preview;

    auto head = std::make_unique<QBuffer>();
    head->setData(source.headForEncoding(options.encoding));
    std::unique_ptr<BRTCSVParser> parser =
        BRTCSVParser::initWithStreamEncodingError(std::move(head), options.encoding, nullptr);
    if (!parser)
        return preview;
    parser->setSeparatorType(options.separatorType);
    parser->setTrimSpaces(options.trimSpaces);
    parser->setBackslashEscapes(options.backslashEscapes);

    CSVPreviewReader reader;
    parser->setParserDelegate(&reader);
    parser->parse();
    // The reader is destroyed before the parser, so the parser must not keep a pointer to it.
    parser->setParserDelegate(nullptr);

    preview.encodingErrorOccured = parser->encodingErrorOccured();
    preview.detectedLineEnd = parser->detectedLineEnd();
    for (const QStringList &row : std::as_const(reader.m_rows))
        preview.numberOfColumns = std::max(preview.numberOfColumns, row.size());
    preview.rows = std::move(reader.m_rows);
    if (options.firstRowIsHeader && !preview.rows.isEmpty())
        preview.firstRow = preview.rows.takeFirst();
    return preview;
}

void CSVPreviewReader::parserDidStartDocument(BRTCSVParser *, const QString &)
{
    m_rows.clear();
}

void CSVPreviewReader::parserDidStartLine(BRTCSVParser *, quint64)
{
    m_parserRow.clear();
}

void CSVPreviewReader::parserDidReadField(BRTCSVParser *, const QString &field)
{
    // Fields past the 1024th are dropped, and each kept field is cut to 1000 code units without
    // splitting a surrogate pair.
    if (m_parserRow.size() < FieldLimit)
        m_parserRow.append(textPrefix(field, FieldLengthLimit));
}

void CSVPreviewReader::parserDidEndLine(BRTCSVParser *parser, quint64)
{
    // A blank line reads as one empty field; it is no row. `""` alone on a
    // line is one.
    if (!(m_parserRow.size() == 1 && m_parserRow.first().isEmpty()) || parser->lineHadQuotedField())
        m_rows.append(std::exchange(m_parserRow, {}));
    // Parsing is cancelled once 51 rows are in, which leaves 50 data rows when the first row is
    // the header.
    if (m_rows.size() >= RowLimit)
        parser->cancelParsing();
}

void CSVPreviewReader::parserDidEndDocument(BRTCSVParser *, const QString &) {}

// Every long preview ends here through the cancel; a decoding failure is read
// from the reader afterwards.
void CSVPreviewReader::parserDidFailWithError(BRTCSVParser *, const Error &) {}
