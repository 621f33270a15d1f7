// Reads a preview of a file: runs the CSV reader over the head of the file as
// its delegate and keeps the first rows. Every limit is fixed, so a preview
// costs the same on a file of any size and shape: the reader is cancelled once
// enough rows are in, the head bounds the text read when rows never end (an
// unclosed quote), and only a prefix of each field and the first fields of each
// row are kept. One reader per preview; it lives only inside readPreview().
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVParserDelegate.h"
#include "tabwright/application/OpenAssistant/CSVPreview.h"

class CSVPreviewSource;

class CSVPreviewReader : private BRTCSVParserDelegate
{
public:
    static constexpr qsizetype RowLimit = 51;
    static constexpr qsizetype FieldLimit = 1024;         // fields kept per row
    static constexpr qsizetype FieldLengthLimit = 1000;   // characters kept per field

    static CSVPreview readPreview(const CSVPreviewSource &source, const CSVPreviewOptions &options);

private:
    CSVPreviewReader() = default;

    void parserDidStartDocument(BRTCSVParser *parser, const QString &csvFile) override;
    void parserDidStartLine(BRTCSVParser *parser, quint64 line) override;
    void parserDidReadField(BRTCSVParser *parser, const QString &field) override;
    void parserDidEndLine(BRTCSVParser *parser, quint64 line) override;
    void parserDidEndDocument(BRTCSVParser *parser, const QString &csvFile) override;
    void parserDidFailWithError(BRTCSVParser *parser, const tabwright::Error &error) override;

    QList<QStringList> m_rows;
    QStringList m_parserRow;
};
