/*
 * Turns rows of fields into delimited text, encodes it and writes it to a device. A writer opens
 * with beginRows, feeds each row as startLine, appendField calls and endLine, and closes with
 * finishRows or abortRows. Rows written outside that pair are encoded and written one at a time.
 * Non-UTF-8 lines gather as text in m_lines, each line's end offset kept so a failed conversion
 * can be tied to its row, then become bytes in m_output. UTF-8 lines go straight into m_output
 * through a line formatter, and large UTF-8 batches are formatted in parallel pieces and written
 * in row order.
 */
#include "tabwright/FoundationExtensions/CSV/BRTCSVExport.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVAdditions.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVEscapeSpelling.h"

#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/TextEncoder.h"

#include "tabwright/platform/OrderedPipeline.h"

#include <QThread>

#include <algorithm>

namespace {

// Lines gather before one conversion, and encoded bytes before one write to
// the device: neither the converter nor the device is called per line.
constexpr qsizetype kEncodeThreshold = 32 * 1024;
constexpr qsizetype kFlushThreshold = 64 * 1024;

QString encodingName(StringEncoding encoding)
{
    const QString name = StringEncodings::displayName(encoding);
    // An encoding with no display name is shown by its number.
    return name.isEmpty() ? QStringLiteral("number %1").arg(encoding) : QStringLiteral("“%1”").arg(name);
}

Error makeError(qint64 code, const QString &description, StringEncoding encoding)
{
    // Every error carries the encoding in its user info, whatever its code.
    Error error(QString::fromLatin1(BRTCSVExportErrorDomain), code, description);
    error.setUserInfoValue(QString::fromLatin1(BRTCSVExportEncodingKey), QVariant::fromValue(encoding));
    return error;
}

} // namespace

// Comma and CR stand until beginRows sets both from the separator and line-end types.
BRTCSVExport::BRTCSVExport(QIODevice *filehandle)
    : m_filehandle(filehandle)
    , m_delimiterString(QStringLiteral(","))
    , m_lineEndString(QStringLiteral("\r"))
{
}

BRTCSVExport::~BRTCSVExport() = default;

bool BRTCSVExport::canWriteField(QStringView field, bool firstFieldOfRow) const
{
    if (!m_backslashEscapes)
        return true;
    // A separator type with no single delimiter falls back to a comma, as in beginRows.
    const char16_t delimiter = BRTCSVDelimiterOfSeparatorType(m_separatorType).value_or(u',');
    if (BRTCSVEscapeSpelling::endsInEscape(field, delimiter))
        return false;
    // A field ending in a prepend character can be written only bare: a closing quote after it
    // would join it.
    return !BRTCSVEscapeSpelling::endsInPrepend(field) || quotingOf(field, firstFieldOfRow) == Quoting::None;
}

QString BRTCSVExport::escapeString(const QString &string, bool firstFieldOfRow) const
{
    QString escaped;
    appendEscaped(escaped, string, firstFieldOfRow);
    return escaped;
}

BRTCSVExport::Quoting BRTCSVExport::quotingOf(QStringView text, bool firstFieldOfRow) const
{
    // A leading "#" would turn the line into a comment on reading.
    bool quote = m_forceQuotes || (firstFieldOfRow && text.startsWith(u'#'));
    // The first quote decides at once, since enclosing with doubled quotes covers any other reason
    // to enclose.
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'"')
            return Quoting::EncloseAndDouble;
        if (BRTCSVUtf8LineFormatter::forcesQuotes(unit))
            quote = true;
    }
    return quote ? Quoting::Enclose : Quoting::None;
}

void BRTCSVExport::appendEscaped(QString &out, QStringView text, bool firstFieldOfRow) const
{
    switch (quotingOf(text, firstFieldOfRow)) {
    case Quoting::EncloseAndDouble: {
        // With backslash escapes, a field holding a backslash or a prepend character cannot simply
        // double each quote, since a quote an escape takes must be written once.
        if (m_backslashEscapes && BRTCSVEscapeSpelling::needsSpelling(text)) {
            BRTCSVEscapeSpelling::appendQuoted(out, text, m_delimiterString.at(0).unicode());
            break;
        }
        out += u'"';
        qsizetype start = 0;
        // Each quote is copied and then written again, so a"b becomes "a""b".
        for (qsizetype i = text.indexOf(u'"'); i >= 0; i = text.indexOf(u'"', i + 1)) {
            out += text.mid(start, i + 1 - start);
            out += u'"';
            start = i + 1;
        }
        out += text.mid(start);
        out += u'"';
        break;
    }
    case Quoting::Enclose:
        out += u'"';
        out += text;
        out += u'"';
        break;
    case Quoting::None:
        out += text;
        break;
    }
}

QByteArray BRTCSVExport::encodeString(const QString &string, Error *error) const
{
    // Uses a converter of its own, so encoding a lone string never touches the row stream's
    // encoder; a failure here names no row.
    TextEncoder encoder(m_encoding);
    if (!encoder.isValid()) {
        reportError(error, unsupportedEncodingError());
        return {};
    }
    QByteArray bytes;
    if (!encoder.encode(string, bytes, true)) {
        reportError(error, unencodableError(encoder.failedCharacter(), -1));
        return {};
    }
    return bytes;
}

bool BRTCSVExport::beginRows(Error *error)
{
    m_delimiterString = QChar(BRTCSVDelimiterOfSeparatorType(m_separatorType).value_or(u','));
    switch (m_lineEndType) {
    case BRTCSVLineEndCR: m_lineEndString = QStringLiteral("\r"); break;
    case BRTCSVLineEndLF: m_lineEndString = QStringLiteral("\n"); break;
    // Any line-end type other than CR or LF gets CR LF.
    default: m_lineEndString = QStringLiteral("\r\n"); break;
    }
    // Every call is a new file: a fresh stream, so a byte-order mark leads it.
    m_encoder.reset();
    m_output.resize(0);
    m_lines.resize(0);
    m_lineEnds.clear();
    m_rowIndex = 0;
    m_firstPendingRow = 0;
    // On failure m_inWriteRows stays false, so later rows take the one-at-a-time path.
    if (!openStream(error))
        return false;
    m_inWriteRows = true;
    return true;
}

bool BRTCSVExport::openStream(Error *error)
{
    if (!m_filehandle || !m_filehandle->isWritable()) {
        reportError(error, makeError(BRTCSVExportWriteError,
                                     QStringLiteral("The file could not be written: it is not open for writing."),
                                     m_encoding));
        return false;
    }
    // Outside beginRows/finishRows the encoder is kept between rows, so a stateful encoding
    // carries on. beginRows has just reset it, so a new one is made there.
    if (m_encoder && m_encoder->encoding() == m_encoding)
        return true;
    m_encoder = std::make_unique<TextEncoder>(m_encoding);
    if (m_encoder->isValid())
        return true;
    m_encoder.reset();
    reportError(error, unsupportedEncodingError());
    return false;
}

bool BRTCSVExport::finishRows(Error *error)
{
    if (!encodePendingLines(error)) {
        // A failed conversion drops all buffered text and bytes; bytes already on the device stay.
        abortRows();
        return false;
    }
    // Ends the stream; every line ends in a line break, so a stateful
    // encoding has already returned to its initial state and this adds no
    // bytes in practice.
    bool ok = m_encoder->encode(QStringView(), m_output, true);
    // m_rowIndex - 1 is the last row written.
    if (!ok)
        reportError(error, unencodableError(m_encoder->failedCharacter(), m_rowIndex - 1));
    ok = ok && flushOutput(error);
    // Releasing the encoder makes the next beginRows start a new stream.
    m_encoder.reset();
    m_output.resize(0);
    m_inWriteRows = false;
    return ok;
}

void BRTCSVExport::abortRows()
{
    m_encoder.reset();
    m_output.resize(0);
    m_lines.resize(0);
    m_lineEnds.clear();
    m_inWriteRows = false;
}

void BRTCSVExport::startLine()
{
    // The first row of an empty buffer is noted, so a failed conversion can count rows from it.
    if (m_lineEnds.empty())
        m_firstPendingRow = m_rowIndex;
    m_fieldCount = 0;
    m_unwritableField = -1;
    m_lineTextStart = m_lines.size();
    // The UTF-8 path is taken only when no text lines wait for conversion; otherwise its bytes
    // would reach m_output ahead of earlier rows.
    m_lineInUtf8 = m_encoding == StringEncodings::UTF8 && m_lineEnds.empty();
    if (m_lineInUtf8) {
        m_utf8LineStart = m_output.size();
        m_utf8Line.emplace(m_delimiterString, m_lineEndString, m_forceQuotes, m_backslashEscapes);
        m_utf8Line->startLine(m_output);
    }
}

void BRTCSVExport::appendField(QStringView text)
{
    if (m_lineInUtf8) {
        m_utf8Line->appendField(text);
        return;
    }
    // Only the first unwritable field is recorded. The row is still built, so endLine can report
    // it and drop the line.
    if (m_unwritableField < 0 && !canWriteField(text, m_fieldCount == 0))
        m_unwritableField = m_fieldCount;
    if (m_fieldCount > 0)
        m_lines += m_delimiterString;
    appendEscaped(m_lines, text, m_fieldCount == 0);
    ++m_fieldCount;
}

bool BRTCSVExport::endLine(Error *error)
{
    // Counted first, so m_rowIndex - 1 names this row in every error below.
    ++m_rowIndex;
    if (m_lineInUtf8) {
        if (!m_utf8Line->endLine()) {
            reportError(error, m_utf8Line->unwritableField() >= 0
                                   ? unwritableFieldError(m_rowIndex - 1, m_utf8Line->unwritableField())
                                   : unencodableError(m_utf8Line->unencodableCharacter(), m_rowIndex - 1));
            return false;
        }
        m_utf8Line->finish();
        // Outside beginRows/finishRows the stream is opened only now; if that fails, the formatted
        // line is cut back out of m_output.
        if (!m_inWriteRows && !openStream(error)) {
            m_output.truncate(m_utf8LineStart);
            return false;
        }
        if (!m_inWriteRows || m_output.size() >= kFlushThreshold)
            return flushOutput(error);
        return true;
    }
    if (m_unwritableField >= 0) {
        // The row is removed from the buffer, so the rows before it can still be written.
        m_lines.truncate(m_lineTextStart);
        reportError(error, unwritableFieldError(m_rowIndex - 1, m_unwritableField));
        return false;
    }
    // A line of one field that is empty, or white space alone, would read
    // back as a blank line (the second when spaces are trimmed), which is no
    // row: the field is written in quotes.
    const QStringView line = QStringView(m_lines).mid(m_lineTextStart);
    // A row of one empty field is written as "" followed by the line end.
    if (m_fieldCount == 1
        && std::all_of(line.begin(), line.end(), [](QChar c) { return BRTCSVAdditions::isWhiteSpace_csv(c.unicode()); })) {
        m_lines.insert(m_lineTextStart, u'"');
        m_lines += u'"';
    }
    m_lines += m_lineEndString;
    m_lineEnds.push_back(m_lines.size());
    // Outside beginRows/finishRows every line is converted and written at once. Inside, conversion
    // waits for 32 KiB of text and writing for 64 KiB of bytes.
    if (!m_inWriteRows || m_lines.size() >= kEncodeThreshold) {
        if (!encodePendingLines(error))
            return false;
    }
    if (!m_inWriteRows || m_output.size() >= kFlushThreshold)
        return flushOutput(error);
    return true;
}

bool BRTCSVExport::encodePendingLines(Error *error)
{
    if (m_lineEnds.empty())
        return true;
    if (!openStream(error))
        return false;
    const bool encoded = m_encoder->encode(m_lines, m_output);
    if (!encoded) {
        // Name the row whose line holds the character the encoding lacks.
        const auto failedLine = std::upper_bound(m_lineEnds.begin(), m_lineEnds.end(), m_encoder->failedPosition());
        const qint64 rowIndex = m_firstPendingRow + (failedLine - m_lineEnds.begin());
        reportError(error, unencodableError(m_encoder->failedCharacter(), rowIndex));
    }
    // The pending text is dropped whether or not the conversion succeeded.
    m_lines.resize(0);
    m_lineEnds.clear();
    return encoded;
}

bool BRTCSVExport::flushOutput(Error *error)
{
    const bool written = writeToDevice(m_output, error);
    // The buffer is cleared even when the write fails.
    m_output.resize(0);
    return written;
}

bool BRTCSVExport::writeToDevice(const QByteArray &bytes, Error *error)
{
    if (bytes.isEmpty())
        return true;
    const qint64 written = m_filehandle ? m_filehandle->write(bytes) : -1;
    // A short write counts as a failure.
    if (written == bytes.size())
        return true;
    const QString reason = m_filehandle ? m_filehandle->errorString() : QString();
    reportError(error, makeError(BRTCSVExportWriteError,
                                 reason.isEmpty() ? QStringLiteral("The file could not be written.")
                                                  : QStringLiteral("The file could not be written: %1").arg(reason),
                                 m_encoding));
    return false;
}

struct BRTCSVExport::Utf8Piece
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype failedRow = 0; // end when every row has a UTF-8 form and can be written
    QString unencodableCharacter;
    qsizetype unwritableField = -1;
    QByteArray bytes;
};

bool BRTCSVExport::writesUtf8InPieces(qsizetype rowCount, qsizetype unitsPerRow) const
{
    // Pieces are used only for UTF-8 with nothing pending, more than one row, and an estimated
    // size above the piece size.
    return m_encoding == StringEncodings::UTF8 && m_lineEnds.empty() && rowCount > 1
        && rowCount * unitsPerRow > m_pieceSize;
}

// Pieces are formatted on every core and written in order by the calling
// thread, the only one that touches the device; two pieces per core are in
// flight. A failure in a piece shows when it is written, so nothing after
// the failing row reaches the device. The sampled size of a row sizes the
// first pieces, the bytes per row written so far the later ones.
bool BRTCSVExport::writeUtf8Pieces(qsizetype rowCount, qsizetype unitsPerRow, const Utf8PieceFormatter &format,
                                   Error *error)
{
    std::vector<Utf8Piece> pieces(size_t(2 * std::max(1, QThread::idealThreadCount())));
    const BRTCSVUtf8LineFormatter lineFormat(m_delimiterString, m_lineEndString, m_forceQuotes, m_backslashEscapes);
    const qsizetype pieceSize = m_pieceSize;
    // With a piece size of 65536 and 100 units a row, the first pieces hold 655 rows.
    qsizetype rowsPerPiece = std::max<qsizetype>(1, pieceSize / std::max<qsizetype>(1, unitsPerRow));
    qsizetype next = 0;
    qsizetype writtenRows = 0;
    qsizetype writtenBytes = 0;
    const auto prepare = [&](int slot) {
        if (next == rowCount)
            return false;
        Utf8Piece &piece = pieces[size_t(slot)];
        piece.begin = next;
        next = std::min(rowCount, next + rowsPerPiece);
        piece.end = next;
        return true;
    };
    // The formatting step captures none of the counters that prepare and consume change, so worker
    // threads never read next or rowsPerPiece. Each piece copies the line formatter to keep its
    // own state, and reserves room a quarter above the piece size.
    const auto make = [&pieces, &lineFormat, &format, pieceSize](int slot) {
        Utf8Piece &piece = pieces[size_t(slot)];
        piece.bytes.resize(0);
        piece.bytes.reserve(pieceSize + pieceSize / 4);
        BRTCSVUtf8LineFormatter line = lineFormat;
        piece.failedRow = format(piece.begin, piece.end, line, piece.bytes);
        line.finish();
        piece.unencodableCharacter = line.unencodableCharacter();
        piece.unwritableField = line.unwritableField();
    };
    const auto consume = [&](int slot) {
        const Utf8Piece &piece = pieces[size_t(slot)];
        if (!writePiece(piece, error))
            return false;
        writtenRows += piece.end - piece.begin;
        writtenBytes += piece.bytes.size();
        // After 655 rows in 98250 bytes, a piece size of 65536 gives 65536 × 655 / 98250 = 436
        // rows a piece.
        rowsPerPiece = std::max<qsizetype>(1, pieceSize * writtenRows / std::max<qsizetype>(1, writtenBytes));
        return true;
    };
    if (!OrderedPipeline::run(int(pieces.size()), prepare, make, consume))
        return false;
    m_rowIndex = rowCount;
    return true;
}

bool BRTCSVExport::writePiece(const Utf8Piece &piece, Error *error)
{
    if (!writeToDevice(piece.bytes, error))
        return false;
    // The bytes are written before the failure is reported, so rows formatted ahead of the failing
    // one reach the device.
    if (piece.failedRow == piece.end)
        return true;
    reportError(error, piece.unwritableField >= 0 ? unwritableFieldError(piece.failedRow, piece.unwritableField)
                                                  : unencodableError(piece.unencodableCharacter, piece.failedRow));
    return false;
}

Error BRTCSVExport::unencodableError(const QString &character, qint64 rowIndex) const
{
    // The message counts rows from 1 and the user info from 0; a row index of -1 means no row and
    // leaves the row key out.
    const QString subject = rowIndex >= 0 ? QStringLiteral("Row %1").arg(rowIndex + 1) : QStringLiteral("The text");
    Error error = makeError(BRTCSVExportUnencodableRowError,
                            QStringLiteral("%1 cannot be saved in the encoding %2: it holds %3, "
                                           "which that encoding cannot represent.")
                                .arg(subject, encodingName(m_encoding), TextEncoder::describeCharacter(character)),
                            m_encoding);
    if (rowIndex >= 0)
        error.setUserInfoValue(QString::fromLatin1(BRTCSVExportRowIndexKey), rowIndex);
    error.setUserInfoValue(QString::fromLatin1(BRTCSVExportCharacterKey), character);
    return error;
}

Error BRTCSVExport::unwritableFieldError(qint64 rowIndex, qsizetype fieldIndex) const
{
    // Row and field are counted from 1 in the message and from 0 in the user info.
    Error error = makeError(BRTCSVExportUnwritableFieldError,
                            QStringLiteral("Row %1 cannot be saved with backslash escapes: its field %2 ends in a "
                                           "character that would take what follows it (a backslash escapes it, a "
                                           "prepend character joins it).")
                                .arg(rowIndex + 1)
                                .arg(fieldIndex + 1),
                            m_encoding);
    error.setUserInfoValue(QString::fromLatin1(BRTCSVExportRowIndexKey), rowIndex);
    error.setUserInfoValue(QString::fromLatin1(BRTCSVExportFieldIndexKey), fieldIndex);
    return error;
}

Error BRTCSVExport::unsupportedEncodingError() const
{
    return makeError(BRTCSVExportUnsupportedEncodingError,
                     QStringLiteral("No converter exists for the text encoding %1.").arg(encodingName(m_encoding)),
                     m_encoding);
}
