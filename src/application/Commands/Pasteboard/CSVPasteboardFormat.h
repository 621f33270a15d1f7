// The clipboard forms of copied rows and columns: the application's own
// archives, which keep the column structure between its documents, and
// tab-separated text for every other program. CSVPasteboardWriter builds the
// archive and the text in one pass over the fields (a large copy in pieces on
// every core, after a pass that measures them), and CSVPasteboardReader
// takes them apart; a writer is a short-lived value, owned by the command
// that copies.
//
// The archives are keyed archives: one CBOR map (as KeyedArchive writes and
// reads them), written and read straight as bytes, so that a million rows
// never exist as a tree of CBOR values.
//   rows:    { "rows": [[field, ...], ...] }
//   columns: { "columns": [{"name": text, "width": float,
//                           "contentAlignment": 0 left | 1 right | 2 centre}, ...],
//              "rows": [[field, ...], ...] }   every row has one field per column
// The text has one line per row, fields joined by TAB, every line ended by
// LF; a TAB or line break inside a field is written as it is.
#pragma once

#include "tabwright/application/Document/CSVRow.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QStringView>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class CSVTableColumn;
class QMimeData;

namespace CSVPasteboardFormat {

// Clipboard (MIME) types.
inline const QString TabwrightRowsPBoardType = QStringLiteral("application/x-tabwright-rows");
inline const QString TabwrightColumnsPBoardType = QStringLiteral("application/x-tabwright-columns");
inline const QString TabularTextType = QStringLiteral("text/tab-separated-values");
inline const QString StringType = QStringLiteral("text/plain");

// Keys of the archives.
inline constexpr QLatin1StringView RowsKey("rows");
inline constexpr QLatin1StringView ColumnsKey("columns");
inline constexpr QLatin1StringView NameKey("name");
inline constexpr QLatin1StringView WidthKey("width");
inline constexpr QLatin1StringView ContentAlignmentKey("contentAlignment");

// At most this many columns are taken from a columns archive (as many as
// the common spreadsheets have).
inline constexpr qsizetype MaximumColumnCount = 16384;
// At most this many fields are made by one paste or one new document from
// the clipboard: a few bytes of data (empty rows, a line of TABs) must not
// turn into gigabytes of padded rows.
inline constexpr qint64 MaximumPastedFieldCount = qint64(1) << 26;
// At most this many fields in one source row. Checked while the row is
// read, before its fields are collected: a clipboard of nothing but TABs
// would otherwise cost dozens of bytes per byte.
inline constexpr qsizetype MaximumPastedRowLength = qsizetype(1) << 20;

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

    // Optional, before the first appendRow(): the rows to come, measured so
    // that a large copy is written into buffers made once at their full
    // size (a buffer of hundreds of MB that grows is moved).
    void measureRow(std::span<const QStringView> fields);

    // Rows in order. A copy of columns takes exactly one field per column.
    void appendRow(std::span<const QStringView> fields);

    // The fields of row `row` of a large copy; called on several threads at
    // once, each with a `scratch` list of its own to fill when needed.
    using RowFields = std::function<std::span<const QStringView>(qsizetype row, std::vector<QStringView> &scratch)>;
    // Rows 0 to count - 1, written as appendRow() would write them one by
    // one, but measured and then written in pieces on every core, straight
    // into buffers made once at their full size.
    void appendRows(qsizetype count, const RowFields &fieldsOf);

    // Ends the archive and answers the clipboard data: the archive under its
    // type, the text under both text types (one shared buffer).
    std::unique_ptr<QMimeData> takeMimeData();
    // Copies of the parts so far, for tests.
    QByteArray archive() const;
    QByteArray text() const;

private:
    class ByteBuffer;

    // Raises the programmer error of `method` when the data was taken or a
    // copy of columns gets another number of fields.
    void checkRow(const char *method, qsizetype fieldCount) const;

    std::unique_ptr<ByteBuffer> m_archive;
    std::unique_ptr<ByteBuffer> m_text;
    // Stateless: a broken surrogate pair stays within its own field.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QString m_type;
    qsizetype m_columnCount = -1; // -1: a copy of rows, any length
    qsizetype m_measuredText = 0;  // bytes of the rows measured and not yet reserved
    qsizetype m_measuredArchive = 0;
    bool m_finished = false;
};
