// Writes rows as separated-values text to a device that the caller opened,
// one line per row. Idle between calls; during writeRows() one encoder
// stream runs from the first row to the last, so a byte-order mark appears
// once at the start. The device is not owned, opened or closed here.
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVTypes.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVUtf8LineFormatter.h"
#include "tabwright/platform/Error.h"
#include "tabwright/platform/Foundation.h"
#include "tabwright/platform/StringEncodings.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <type_traits>
#include <vector>

class TextEncoder;

// Rows that answer their count and each row by index: in UTF-8 they are
// formatted in pieces on every core.
template <typename Rows>
concept BRTCSVIndexedRows = requires(const Rows &rows, qsizetype i) {
    qsizetype(rows.size());
    rows[i];
};

// Errors of the writer: domain "net.brightmoor.net" with these codes. The
// description is a complete English sentence; the user info carries the
// 0-based index of the failing row in the rows given to writeRows() under
// BRTCSVExportRowIndexKey and the encoding under BRTCSVExportEncodingKey.
inline constexpr const char *BRTCSVExportErrorDomain = "net.brightmoor.net";
inline constexpr qint64 BRTCSVExportUnsupportedEncodingError = 10; // no converter for the encoding
inline constexpr qint64 BRTCSVExportUnencodableRowError = 11;      // a row holds a character the encoding lacks
inline constexpr qint64 BRTCSVExportWriteError = 12;               // no writable device, or a write failed
inline constexpr qint64 BRTCSVExportUnwritableFieldError = 13;     // a field ends in an escape no spelling keeps
inline constexpr const char *BRTCSVExportRowIndexKey = "BRTCSVExportRowIndex";
inline constexpr const char *BRTCSVExportEncodingKey = "BRTCSVExportEncoding";
// With BRTCSVExportUnencodableRowError: the first character the encoding lacks.
inline constexpr const char *BRTCSVExportCharacterKey = "BRTCSVExportCharacter";
// With BRTCSVExportUnwritableFieldError: the 0-based index of the field in its row.
inline constexpr const char *BRTCSVExportFieldIndexKey = "BRTCSVExportFieldIndex";

class BRTCSVExport
{
public:
    explicit BRTCSVExport(QIODevice *filehandle = nullptr);
    ~BRTCSVExport();
    BRTCSVExport(const BRTCSVExport &) = delete;
    BRTCSVExport &operator=(const BRTCSVExport &) = delete;

    QIODevice *filehandle() const { return m_filehandle; }
    void setFilehandle(QIODevice *filehandle) { m_filehandle = filehandle; }
    StringEncoding encoding() const { return m_encoding; }
    void setEncoding(StringEncoding encoding) { m_encoding = encoding; }
    // The two types take effect at the next writeRows().
    BRTCSVSeparatorType separatorType() const { return m_separatorType; }
    void setSeparatorType(BRTCSVSeparatorType type) { m_separatorType = type; }
    BRTCSVLineEndType lineEndType() const { return m_lineEndType; }
    void setLineEndType(BRTCSVLineEndType type) { m_lineEndType = type; }
    bool forceQuotes() const { return m_forceQuotes; }
    void setForceQuotes(bool force) { m_forceQuotes = force; }
    // The dialect written, as the reader's: whether a backslash escapes the
    // character after it (fields are then spelled so that it escapes only
    // what it did in the field, see BRTCSVEscapeSpelling) or is an ordinary
    // character (exactly RFC 4180).
    bool backslashEscapes() const { return m_backslashEscapes; }
    void setBackslashEscapes(bool backslashEscapes) { m_backslashEscapes = backslashEscapes; }

    // Whether `field` can be written with these settings so that it reads
    // back as it is: where a backslash escapes, not when it ends in an
    // escape, nor when it is written in quotes and ends in a prepend
    // character (BRTCSVEscapeSpelling).
    bool canWriteField(QStringView field, bool firstFieldOfRow) const;
    // About how many bytes of UTF-8 one thread formats at a time when a
    // large write goes on every core; a few times the number of cores such
    // pieces are in memory at once.
    static constexpr qsizetype DefaultPieceSize = 1 << 20;
    qsizetype pieceSize() const { return m_pieceSize; }
    void setPieceSize(qsizetype bytes) { m_pieceSize = std::max<qsizetype>(1, bytes); }

    // The delimiter and line ending in use: "," and CR until writeRows()
    // sets them from the two types.
    QString delimiterString() const { return m_delimiterString; }
    QString lineEndString() const { return m_lineEndString; }

    // Writes every row in order and answers true, or stops at the first row
    // the encoding cannot represent, the first field that cannot be written
    // in the dialect (canWriteField()) or the first failed write and answers
    // false with the error. Bytes may already have reached the device then,
    // so callers write through a QSaveFile and cancel it on failure.
    // A row is a range of strings, or of values with toString() (QVariant),
    // or a pointer to such a range. UTF-8 rows given by index are formatted
    // in pieces on every core and written in order; the rows must not change
    // meanwhile.
    template <typename Rows>
    bool writeRows(const Rows &rows, Error *error = nullptr);
    bool writeRows(const QList<QStringList> &rows, Error *error = nullptr)
    {
        return writeRows<QList<QStringList>>(rows, error);
    }

    // Writes one line; a row of one empty field is written as `""`, which
    // reads back as that row rather than as a blank line. Inside writeRows()
    // it joins that call's stream; on its own it continues the writer's
    // stream and hands the bytes to the device at once.
    template <typename Row>
    bool writeRow(const Row &row, Error *error = nullptr);

    // One field as written: quoted when it holds a double quote (doubled,
    // but for one a backslash escapes), a separator of any kind, a space or
    // a line break, when it is the first field of a row and begins with "#",
    // or always with forceQuotes(). A field canWriteField() refuses comes out
    // as if it could be written.
    QString escapeString(const QString &string, bool firstFieldOfRow = false) const;

    // `string` converted on its own with encoding(), never lossy: on failure
    // an empty array and the error.
    QByteArray encodeString(const QString &string, Error *error = nullptr) const;

private:
    template <typename Row>
    static const auto &valuesOf(const Row &row)
    {
        if constexpr (std::ranges::range<Row>)
            return row;
        else
            return *row;
    }
    template <typename Value>
    static decltype(auto) textOf(const Value &value)
    {
        if constexpr (std::is_convertible_v<const Value &, QStringView>)
            return QStringView(value);
        else
            return value.toString();
    }

    // Appends rows [begin, end) to the bytes, or stops at the first row
    // without a UTF-8 form and answers its index; end when all were written.
    using Utf8PieceFormatter = std::function<qsizetype(qsizetype begin, qsizetype end, BRTCSVUtf8LineFormatter &line,
                                                       QByteArray &bytes)>;
    struct Utf8Piece;
    // The UTF-8 characters and delimiters of a few rows spread over `rows`,
    // per row: how many rows make a piece.
    template <typename Rows>
    static qsizetype sampledUnitsPerRow(const Rows &rows);
    bool writesUtf8InPieces(qsizetype rowCount, qsizetype unitsPerRow) const;
    bool writeUtf8Pieces(qsizetype rowCount, qsizetype unitsPerRow, const Utf8PieceFormatter &format, Error *error);
    bool writePiece(const Utf8Piece &piece, Error *error);
    bool writeToDevice(const QByteArray &bytes, Error *error);
    bool beginRows(Error *error);
    bool openStream(Error *error);
    bool finishRows(Error *error);
    void abortRows();
    void startLine();
    void appendField(QStringView text);
    bool endLine(Error *error);
    bool encodePendingLines(Error *error);
    bool flushOutput(Error *error);
    enum class Quoting { None, Enclose, EncloseAndDouble };
    Quoting quotingOf(QStringView text, bool firstFieldOfRow) const;
    void appendEscaped(QString &out, QStringView text, bool firstFieldOfRow) const;
    // rowIndex < 0: the text of encodeString(), not a row.
    Error unencodableError(const QString &character, qint64 rowIndex) const;
    Error unwritableFieldError(qint64 rowIndex, qsizetype fieldIndex) const;
    Error unsupportedEncodingError() const;

    QPointer<QIODevice> m_filehandle;
    StringEncoding m_encoding = 0;
    BRTCSVSeparatorType m_separatorType = 0;
    BRTCSVLineEndType m_lineEndType = 0;
    bool m_forceQuotes = false;
    bool m_backslashEscapes = true;
    qsizetype m_pieceSize = DefaultPieceSize;
    QString m_delimiterString;
    QString m_lineEndString;

    std::unique_ptr<TextEncoder> m_encoder; // the open stream, or null
    bool m_inWriteRows = false;
    qint64 m_rowIndex = 0;
    qsizetype m_fieldCount = 0;
    qsizetype m_unwritableField = -1;    // of the open line
    QString m_lines;                     // lines not yet encoded, reused
    qsizetype m_lineTextStart = 0;       // where the open line begins in m_lines
    std::vector<qsizetype> m_lineEnds;   // where each of those lines ends in m_lines
    qint64 m_firstPendingRow = 0;        // row index of the first of them
    QByteArray m_output;                 // encoded bytes not yet handed to the device
    // UTF-8 lines skip the UTF-16 text and the converter: fields go into
    // m_output as bytes. A lone surrogate stops the line like the converter would.
    bool m_lineInUtf8 = false;
    std::optional<BRTCSVUtf8LineFormatter> m_utf8Line;
    qsizetype m_utf8LineStart = 0;
};

template <typename Rows>
bool BRTCSVExport::writeRows(const Rows &rows, Error *error)
{
    if (!beginRows(error))
        return false;
    if constexpr (BRTCSVIndexedRows<Rows>) {
        const qsizetype unitsPerRow = m_encoding == StringEncodings::UTF8 ? sampledUnitsPerRow(rows) : 0;
        if (writesUtf8InPieces(qsizetype(rows.size()), unitsPerRow)) {
            const auto format = [&rows](qsizetype begin, qsizetype end, BRTCSVUtf8LineFormatter &line, QByteArray &bytes) {
                for (qsizetype i = begin; i < end; ++i) {
                    const auto &row = rows[i];
                    line.startLine(bytes);
                    for (const auto &value : valuesOf(row))
                        line.appendField(textOf(value));
                    if (!line.endLine())
                        return i;
                }
                return end;
            };
            if (!writeUtf8Pieces(qsizetype(rows.size()), unitsPerRow, format, error)) {
                abortRows();
                return false;
            }
            return finishRows(error);
        }
    }
    for (const auto &row : rows) {
        if (!writeRow(row, error)) {
            abortRows();
            return false;
        }
    }
    return finishRows(error);
}

template <typename Rows>
qsizetype BRTCSVExport::sampledUnitsPerRow(const Rows &rows)
{
    const qsizetype rowCount = qsizetype(rows.size());
    const qsizetype samples = std::min<qsizetype>(rowCount, 16);
    qsizetype units = 0;
    for (qsizetype sample = 0; sample < samples; ++sample) {
        const auto &row = rows[sample * rowCount / samples];
        for (const auto &value : valuesOf(row))
            units += QStringView(textOf(value)).size() + 1;
    }
    return samples > 0 ? std::max<qsizetype>(1, units / samples) : 1;
}

template <typename Row>
bool BRTCSVExport::writeRow(const Row &row, Error *error)
{
    startLine();
    for (const auto &value : valuesOf(row))
        appendField(textOf(value));
    return endLine(error);
}
