// The clipboard forms of copied rows and columns: the application's own
// archives, which keep the column structure between its documents, and
// tab-separated text for every other program. CSVPasteboardWriter builds all
// of them in one pass over the fields; CSVPasteboardReader takes them apart
// and treats them as outside input (any program may offer our types): what
// fails a check is refused whole, and no count read from the data is
// trusted for an allocation. Both are short-lived values, owned by the
// command that copies or pastes.
//
// The archives are keyed archives: one CBOR map (as KeyedArchive writes and
// reads them), written straight as bytes and read as a stream, so that a
// million rows never exist as a tree of CBOR values.
//   rows:    { "rows": [[field, ...], ...] }
//   columns: { "columns": [{"name": text, "width": float,
//                           "contentAlignment": 0 left | 1 right | 2 centre}, ...],
//              "rows": [[field, ...], ...] }   every row has one field per column
// The text has one line per row, fields joined by TAB, every line ended by
// LF; a TAB or line break inside a field is written as it is.
#pragma once

#include "CSVRow.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QStringView>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <span>

class CSVTableColumn;
class QMimeData;

namespace CSVPasteboardFormat {

// Clipboard (MIME) types.
inline const QString TabwrightRowsPBoardType = QStringLiteral("application/x-tabwright-rows");
inline const QString TabwrightColumnsPBoardType = QStringLiteral("application/x-tabwright-columns");
inline const QString TabularTextType = QStringLiteral("text/tab-separated-values");
inline const QString StringType = QStringLiteral("text/plain");

// At most this many columns are taken from a columns archive (as many as
// the common spreadsheets have).
inline constexpr qsizetype MaximumColumnCount = 16384;
// At most this many fields are made by one paste or one new document from
// the clipboard: a few bytes of data (empty rows, a line of TABs) must not
// turn into gigabytes of padded rows.
inline constexpr qint64 MaximumPastedFieldCount = qint64(1) << 26;

} // namespace CSVPasteboardFormat

// How a copied column looked: its title, width and cell alignment.
struct CSVColumnDescription
{
    QString name;
    double width = 200;
    qint64 contentAlignment = 0;

    static CSVColumnDescription ofColumn(const CSVTableColumn &column);
    // The form the document's "tableColumnsDescription" attribute holds.
    QVariantMap variantMap() const;
    bool operator==(const CSVColumnDescription &) const = default;
};

class CSVPasteboardWriter
{
public:
    // A copy of rows; with descriptions, a copy of those columns.
    CSVPasteboardWriter();
    explicit CSVPasteboardWriter(const QList<CSVColumnDescription> &columns);
    CSVPasteboardWriter(const CSVPasteboardWriter &) = delete;
    CSVPasteboardWriter &operator=(const CSVPasteboardWriter &) = delete;
    ~CSVPasteboardWriter();

    // Optional: room for rows whose fields add up to `textLength` (the sum
    // of textLengthOfField()), so that a large copy is written without
    // moving its bytes as they grow.
    static qsizetype textLengthOfField(QStringView field);
    void reserve(qsizetype textLength, qsizetype fieldCount, qsizetype rowCount);

    // Rows in order. A copy of columns takes exactly one field per column.
    void appendRow(std::span<const QStringView> fields);

    // Ends the archive and answers the clipboard data: the archive under its
    // type, the text under both text types (one shared buffer).
    std::unique_ptr<QMimeData> takeMimeData();
    // Copies of the parts so far, for tests.
    QByteArray archive() const;
    QByteArray text() const;

private:
    class ByteBuffer;

    std::unique_ptr<ByteBuffer> m_archive;
    std::unique_ptr<ByteBuffer> m_text;
    // Stateless: a broken surrogate pair stays within its own field.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QString m_type;
    qsizetype m_columnCount = -1; // -1: a copy of rows, any length
    bool m_finished = false;
};

namespace CSVPasteboardReader {

// Makes a document row from the fields of a source row; null stops the
// decoding (nothing is then answered).
using RowFactory = std::function<CSVRowPointer(std::span<const QStringView> fields)>;

// The rows of a rows archive, or nothing when the bytes fail a check.
std::optional<CSVRowArray> rowsFromRowsArchive(const QByteArray &data, const RowFactory &makeRow);

struct ColumnsArchive
{
    QList<CSVColumnDescription> columns;
    CSVRowArray rows; // one field per column each
};
// The columns archive, or nothing when the bytes fail a check (among them:
// no column, more than MaximumColumnCount, a row of another length).
std::optional<ColumnsArchive> columnsFromColumnsArchive(const QByteArray &data);

// One row per non-empty line: lines end at any of U+000A to U+000D, U+0085,
// U+2028 and U+2029 (so CR LF leaves no empty row), fields end at TAB.
// Nothing when the factory stopped.
std::optional<CSVRowArray> rowsFromText(QStringView text, const RowFactory &makeRow);

// The text to read from clipboard data: the tab-separated text, else the
// plain text; null when there is neither.
QString textOfMimeData(const QMimeData &data);

} // namespace CSVPasteboardReader
