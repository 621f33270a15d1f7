// Takes apart what CSVPasteboardWriter puts on the clipboard, and the text
// of other programs, treating all of it as outside input (any program may
// offer our types): what fails a check is refused whole, and no count read
// from the data is trusted for an allocation. Rows are decoded straight from
// the clipboard's bytes into the rows a RowFactory makes, one source row at
// a time, with no decoded copy of the whole paste in between. Stateless
// functions; a ColumnsArchive is a short-lived value owned by its caller.
#pragma once

#include "CSVPasteboardFormat.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>
#include <span>

namespace CSVPasteboardReader {

// Makes a document row from the fields of a source row; null stops the
// decoding (nothing is then answered).
using RowFactory = std::function<CSVRowPointer(std::span<const QStringView> fields)>;

// The rows of a rows archive, or nothing when the bytes fail a check.
std::optional<CSVRowArray> rowsFromRowsArchive(QByteArrayView data, const RowFactory &makeRow);

// A columns archive that passed every check, among them: at least one
// column, at most MaximumColumnCount, every row one field per column. Its
// rows stay in the archive's bytes (it shares them) until rows() decodes
// them, so a paste can make its final rows without an intermediate copy.
class ColumnsArchive
{
public:
    // The archive, or nothing when the bytes fail a check.
    static std::optional<ColumnsArchive> fromData(const QByteArray &data);

    const QList<CSVColumnDescription> &columns() const { return m_columns; }
    qsizetype rowCount() const { return m_rowCount; }
    // The rows in order, each made by `makeRow`; nothing when it stopped.
    std::optional<CSVRowArray> rows(const RowFactory &makeRow) const;

private:
    ColumnsArchive() = default;

    QByteArray m_data;
    qsizetype m_rowsOffset = 0; // where the array of rows starts in m_data
    qsizetype m_rowCount = 0;
    QList<CSVColumnDescription> m_columns;
};

// One row per non-empty line of UTF-8 text: lines end at any of U+000A to
// U+000D, U+0085, U+2028 and U+2029 (so CR LF leaves no empty row), fields
// end at TAB; a byte order mark before the first line is not text.
// Nothing when the factory stopped or a line holds more than
// MaximumPastedRowLength fields (as for a row of an archive).
std::optional<CSVRowArray> rowsFromText(QByteArrayView utf8, const RowFactory &makeRow);

// The UTF-8 text to read from clipboard data: the tab-separated text, else
// the plain text; null when there is neither.
QByteArray textOfMimeData(const QMimeData &data);

} // namespace CSVPasteboardReader
