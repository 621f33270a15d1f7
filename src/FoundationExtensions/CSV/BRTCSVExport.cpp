#include "BRTCSVExport.h"

#include "BRTCSVAdditions.h"
#include "StringEncodings.h"
#include "TextEncoder.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace BRTCSVAdditions;

namespace {

// Lines gather before one conversion, and encoded bytes before one write to
// the device: neither the converter nor the device is called per line.
constexpr qsizetype kEncodeThreshold = 32 * 1024;
constexpr qsizetype kFlushThreshold = 64 * 1024;

// ASCII characters that force quoting: the three separators whatever the
// delimiter in use, the space, and the ASCII line breaks (a lone CR, VT or
// FF would end the line early on reading).
constexpr std::array<bool, 128> kQuotingTriggers = [] {
    std::array<bool, 128> triggers{};
    for (char16_t c = 0; c < 128; ++c)
        triggers[c] = isLineBreak_csv(c);
    for (char c : {',', ';', '\t', ' '})
        triggers[static_cast<unsigned char>(c)] = true;
    return triggers;
}();

QString encodingName(StringEncoding encoding)
{
    const QString name = StringEncodings::displayName(encoding);
    return name.isEmpty() ? QStringLiteral("number %1").arg(encoding) : QStringLiteral("“%1”").arg(name);
}

Error makeError(qint64 code, const QString &description, StringEncoding encoding)
{
    Error error(QString::fromLatin1(BRTCSVExportErrorDomain), code, description);
    error.setUserInfoValue(QString::fromLatin1(BRTCSVExportEncodingKey), QVariant::fromValue(encoding));
    return error;
}

} // namespace

BRTCSVExport::BRTCSVExport(QIODevice *filehandle)
    : m_filehandle(filehandle)
    , m_delimiterString(QStringLiteral(","))
    , m_lineEndString(QStringLiteral("\r"))
{
}

BRTCSVExport::~BRTCSVExport() = default;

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
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'"')
            return Quoting::EncloseAndDouble;
        if (unit < 128 ? kQuotingTriggers[unit] : isLineBreak_csv(unit))
            quote = true;
    }
    return quote ? Quoting::Enclose : Quoting::None;
}

void BRTCSVExport::appendEscaped(QString &out, QStringView text, bool firstFieldOfRow) const
{
    switch (quotingOf(text, firstFieldOfRow)) {
    case Quoting::EncloseAndDouble: {
        out += u'"';
        qsizetype start = 0;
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

namespace {

// Writes `units` as UTF-8 at `out`, doubling each double quote when asked;
// notes in `trigger` whether a character that forces quoting went by and in
// `quote` whether a double quote did. Answers the end of what was written,
// or null at a lone surrogate, which has no UTF-8 form.
template<bool DoubleQuotes>
uchar *writeUtf8(const char16_t *units, qsizetype size, uchar *out, bool &trigger, bool &quote)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight units at a time while they are ASCII that changes nothing: at
    // least U+0020 ("!" and on but the quote, the comma and the semicolon).
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i limit = _mm_set1_epi16(0x7F);
    const __m128i quoteUnit = _mm_set1_epi16(u'"');
    const __m128i comma = _mm_set1_epi16(u',');
    const __m128i semicolon = _mm_set1_epi16(u';');
    while (i + 8 <= size) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i outside = _mm_or_si128(_mm_cmpgt_epi16(chunk, limit), _mm_cmplt_epi16(chunk, space));
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, space), _mm_cmpeq_epi16(chunk, quoteUnit)),
                                             _mm_or_si128(_mm_cmpeq_epi16(chunk, comma), _mm_cmpeq_epi16(chunk, semicolon)));
        if (_mm_movemask_epi8(_mm_or_si128(outside, special)) != 0)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(chunk, chunk));
        out += 8;
        i += 8;
    }
#endif
    for (; i < size; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            *out++ = uchar(unit);
            if (unit == u'"') {
                quote = true;
                if constexpr (DoubleQuotes)
                    *out++ = '"';
            }
            trigger |= kQuotingTriggers[unit];
        } else if (unit < 0x800) {
            *out++ = uchar(0xC0 | (unit >> 6));
            *out++ = uchar(0x80 | (unit & 0x3F));
            trigger |= unit == 0x85;
        } else if (!QChar::isSurrogate(unit)) {
            *out++ = uchar(0xE0 | (unit >> 12));
            *out++ = uchar(0x80 | ((unit >> 6) & 0x3F));
            *out++ = uchar(0x80 | (unit & 0x3F));
            trigger |= unit == 0x2028 || unit == 0x2029;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            const char32_t codePoint = QChar::surrogateToUcs4(unit, units[++i]);
            *out++ = uchar(0xF0 | (codePoint >> 18));
            *out++ = uchar(0x80 | ((codePoint >> 12) & 0x3F));
            *out++ = uchar(0x80 | ((codePoint >> 6) & 0x3F));
            *out++ = uchar(0x80 | (codePoint & 0x3F));
        } else {
            return nullptr;
        }
    }
    return out;
}

} // namespace

// The field quoted and converted in one pass straight into m_output: it is
// written as it stands, and written again quoted in the rarer case that it
// turns out to need quotes. m_output is grown ahead and cut to size per line.
void BRTCSVExport::appendFieldAsUtf8(QStringView text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.data());
    const qsizetype size = text.size();
    // Three bytes per unit at most (a doubled quote takes two, a surrogate
    // pair four), the delimiter and two enclosing quotes.
    const qsizetype room = 3 * size + 3;
    if (m_output.size() < m_utf8End + room)
        m_output.resize(std::max(m_utf8End + room, 2 * m_output.size()));
    auto *const start = reinterpret_cast<uchar *>(m_output.data()) + m_utf8End;
    uchar *out = start;
    const bool first = m_fieldCount == 0;
    if (!first)
        *out++ = uchar(m_delimiterString.at(0).unicode());
    uchar *const fieldStart = out;
    // A leading "#" would turn the line into a comment on reading.
    bool trigger = m_forceQuotes || (first && size > 0 && units[0] == u'#');
    bool quote = false;
    uchar *end = writeUtf8<false>(units, size, out, trigger, quote);
    if (end && (trigger || quote)) {
        out = fieldStart;
        *out++ = '"';
        end = quote ? writeUtf8<true>(units, size, out, trigger, quote) : writeUtf8<false>(units, size, out, trigger, quote);
        *end++ = '"';
    }
    if (!end) {
        // No UTF-8 form: the line fails as it would in the converter.
        if (m_unencodedCharacter.isNull()) {
            const auto lone = std::find_if(units, units + size, [&](const char16_t &unit) {
                const qsizetype i = &unit - units;
                return QChar::isLowSurrogate(unit) ? i == 0 || !QChar::isHighSurrogate(units[i - 1])
                                                   : QChar::isHighSurrogate(unit)
                           && (i + 1 == size || !QChar::isLowSurrogate(units[i + 1]));
            });
            m_unencodedCharacter = QString(QChar(*lone));
        }
        end = fieldStart;
    }
    m_utf8End += end - start;
    ++m_fieldCount;
}

QByteArray BRTCSVExport::encodeString(const QString &string, Error *error) const
{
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
    switch (m_separatorType) {
    case BRTCSVSeparatorSemicolon: m_delimiterString = QStringLiteral(";"); break;
    case BRTCSVSeparatorTab: m_delimiterString = QStringLiteral("\t"); break;
    default: m_delimiterString = QStringLiteral(","); break;
    }
    switch (m_lineEndType) {
    case BRTCSVLineEndCR: m_lineEndString = QStringLiteral("\r"); break;
    case BRTCSVLineEndLF: m_lineEndString = QStringLiteral("\n"); break;
    default: m_lineEndString = QStringLiteral("\r\n"); break;
    }
    // Every call is a new file: a fresh stream, so a byte-order mark leads it.
    m_encoder.reset();
    m_output.resize(0);
    m_lines.resize(0);
    m_lineEnds.clear();
    m_rowIndex = 0;
    m_firstPendingRow = 0;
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
        abortRows();
        return false;
    }
    // Ends the stream; every line ends in a line break, so a stateful
    // encoding has already returned to its initial state and this adds no
    // bytes in practice.
    bool ok = m_encoder->encode(QStringView(), m_output, true);
    if (!ok)
        reportError(error, unencodableError(m_encoder->failedCharacter(), m_rowIndex - 1));
    ok = ok && flushOutput(error);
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
    if (m_lineEnds.empty())
        m_firstPendingRow = m_rowIndex;
    m_fieldCount = 0;
    m_lineInUtf8 = m_encoding == StringEncodings::UTF8 && m_lineEnds.empty();
    m_unencodedCharacter = QString();
    m_utf8LineStart = m_utf8End = m_output.size();
}

void BRTCSVExport::appendField(QStringView text)
{
    if (m_lineInUtf8) {
        appendFieldAsUtf8(text);
        return;
    }
    if (m_fieldCount > 0)
        m_lines += m_delimiterString;
    appendEscaped(m_lines, text, m_fieldCount == 0);
    ++m_fieldCount;
}

bool BRTCSVExport::endLine(Error *error)
{
    ++m_rowIndex;
    if (m_lineInUtf8) {
        if (!m_unencodedCharacter.isNull() || (!m_inWriteRows && !openStream(error))) {
            if (!m_unencodedCharacter.isNull())
                reportError(error, unencodableError(m_unencodedCharacter, m_rowIndex - 1));
            m_output.truncate(m_utf8LineStart);
            return false;
        }
        m_output.truncate(m_utf8End);
        for (QChar c : m_lineEndString)
            m_output += char(c.unicode());
        if (!m_inWriteRows || m_output.size() >= kFlushThreshold)
            return flushOutput(error);
        return true;
    }
    m_lines += m_lineEndString;
    m_lineEnds.push_back(m_lines.size());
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
    m_lines.resize(0);
    m_lineEnds.clear();
    return encoded;
}

bool BRTCSVExport::flushOutput(Error *error)
{
    if (m_output.isEmpty())
        return true;
    const qint64 written = m_filehandle ? m_filehandle->write(m_output) : -1;
    if (written != m_output.size()) {
        const QString reason = m_filehandle ? m_filehandle->errorString() : QString();
        reportError(error, makeError(BRTCSVExportWriteError,
                                     reason.isEmpty() ? QStringLiteral("The file could not be written.")
                                                      : QStringLiteral("The file could not be written: %1").arg(reason),
                                     m_encoding));
        m_output.resize(0);
        return false;
    }
    m_output.resize(0);
    return true;
}

Error BRTCSVExport::unencodableError(const QString &character, qint64 rowIndex) const
{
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

Error BRTCSVExport::unsupportedEncodingError() const
{
    return makeError(BRTCSVExportUnsupportedEncodingError,
                     QStringLiteral("No converter exists for the text encoding %1.").arg(encodingName(m_encoding)),
                     m_encoding);
}
