// Takes apart what CSVPasteboardWriter puts on the clipboard, and the text
// of other programs, treating all of it as outside input (any program may
// offer our types): what fails a check is refused whole, and no count read
// from the data is trusted for an allocation. Rows are decoded straight from
// the clipboard's bytes into the rows a RowFactory makes, one source row at
// a time, with no decoded copy of the whole paste in between. An archive is
// first checked whole in one quick pass that also finds where its rows
// begin; its rows are then decoded in pieces on every core, each piece by a
// factory of its own, and joined in order. Stateless functions; a
// ColumnsArchive is a short-lived value owned by its caller.
#pragma once

#include "tabwright/application/Commands/Pasteboard/CSVPasteboardFormat.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace CSVPasteboardReader {

// Why data was refused: its form is broken, or it holds more columns or
// fields in a row than are taken.
enum class Refusal { Damaged, TooLarge };

// Makes the document row of the source row at `index` from its fields;
// null stops the decoding (nothing is then answered).
using RowFactory = std::function<CSVRowPointer(qsizetype index, std::span<const QStringView> fields)>;
// Answers a new RowFactory for about `sourceBytes` of the source (it may
// ready its memory for them). An archive is decoded on several threads at
// once, each with a factory of its own that it makes and uses alone: what
// the factories share must be safe to use from several threads.
using RowFactories = std::function<RowFactory(qsizetype sourceBytes)>;

// The rows of a rows archive, or nothing when the bytes fail a check. The
// factories make the rows before the first failure, as if decoding had
// stopped there.
// `refusal` gets why when the bytes failed.
std::optional<CSVRowArray> rowsFromRowsArchive(QByteArrayView data, const RowFactories &factories,
                                               Refusal *refusal = nullptr);

// A columns archive that passed every check, among them: at least one
// column, at most MaximumColumnCount, every row one field per column. Its
// rows stay in the archive's bytes (it shares them) until rows() decodes
// them, so a paste can make its final rows without an intermediate copy.
class ColumnsArchive
{
public:
    // The archive, or nothing (and why in `refusal`) when the bytes fail a
    // check.
    static std::optional<ColumnsArchive> fromData(const QByteArray &data, Refusal *refusal = nullptr);

    const QList<CSVColumnDescription> &columns() const { return m_columns; }
    qsizetype rowCount() const { return m_rowCount; }
    // The rows in order, made by the factories; nothing when one stopped.
    std::optional<CSVRowArray> rows(const RowFactories &factories) const;

    // Where a piece of the rows starts in the archive: the offset of its
    // first row and that row's index.
    struct Piece
    {
        qsizetype offset = 0;
        qsizetype firstRow = 0;
    };

private:
    ColumnsArchive() = default;

    QByteArray m_data;
    qsizetype m_rowCount = 0;
    std::vector<Piece> m_pieces;
    QList<CSVColumnDescription> m_columns;
};

// One row per non-empty line of UTF-8 text: lines end at any of U+000A to
// U+000D, U+0085, U+2028 and U+2029 (so CR LF leaves no empty row), fields
// end at TAB; a U+FEFF is text wherever it stands, the first one too.
// Nothing when a factory stopped or a line holds more than
// MaximumPastedRowLength fields (as for a row of an archive). Large text is
// read in pieces on several threads, as an archive is.
std::optional<CSVRowArray> rowsFromText(QByteArrayView utf8, const RowFactories &factories);

// The UTF-8 text to read from clipboard data: the tab-separated text, else
// the plain text; null when there is neither.
QByteArray textOfMimeData(const QMimeData &data);

} // namespace CSVPasteboardReader
