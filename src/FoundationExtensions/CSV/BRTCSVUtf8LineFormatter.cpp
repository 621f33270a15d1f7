#include "tabwright/FoundationExtensions/CSV/BRTCSVUtf8LineFormatter.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVEscapeSpelling.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Writes one unit or surrogate pair at units[i] as UTF-8 at `out` (a double
// quote doubled when asked), advancing both; notes what forces quotes as
// writeUtf8() does. Answers false at a lone surrogate.
template<bool DoubleQuotes>
inline bool writeUnit(const char16_t *units, qsizetype size, qsizetype &i, uchar *&out, bool &trigger, bool &quote)
{
    const char16_t unit = units[i++];
    if (unit < 0x80) {
        *out++ = uchar(unit);
        if (unit == u'"') {
            quote = true;
            if constexpr (DoubleQuotes)
                *out++ = '"';
        }
        trigger |= BRTCSVUtf8LineFormatter::kAsciiQuotingTriggers[unit];
    } else if (unit < 0x800) {
        *out++ = uchar(0xC0 | (unit >> 6));
        *out++ = uchar(0x80 | (unit & 0x3F));
        trigger |= unit == 0x85;
    } else if (!QChar::isSurrogate(unit)) {
        *out++ = uchar(0xE0 | (unit >> 12));
        *out++ = uchar(0x80 | ((unit >> 6) & 0x3F));
        *out++ = uchar(0x80 | (unit & 0x3F));
        trigger |= unit == 0x2028 || unit == 0x2029;
    } else if (QChar::isHighSurrogate(unit) && i < size && QChar::isLowSurrogate(units[i])) {
        const char32_t codePoint = QChar::surrogateToUcs4(unit, units[i++]);
        *out++ = uchar(0xF0 | (codePoint >> 18));
        *out++ = uchar(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = uchar(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = uchar(0x80 | (codePoint & 0x3F));
    } else {
        return false;
    }
    return true;
}

#if defined(__SSE2__)
// For eight ASCII units (or four in the low half): a mask of those that
// force quotes (U+0009 to U+000D, the space, the comma and the semicolon)
// and one of the double quotes.
struct AsciiClasses
{
    int triggers;
    int quotes;
};

inline AsciiClasses classifyAscii(__m128i chunk)
{
    const __m128i lineBreaks = _mm_and_si128(_mm_cmpgt_epi16(chunk, _mm_set1_epi16(0x08)),
                                             _mm_cmplt_epi16(chunk, _mm_set1_epi16(0x0E)));
    const __m128i separators = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, _mm_set1_epi16(u' ')),
                                                         _mm_cmpeq_epi16(chunk, _mm_set1_epi16(u','))),
                                            _mm_cmpeq_epi16(chunk, _mm_set1_epi16(u';')));
    return {_mm_movemask_epi8(_mm_or_si128(lineBreaks, separators)),
            _mm_movemask_epi8(_mm_cmpeq_epi16(chunk, _mm_set1_epi16(u'"')))};
}

// Units U+0080 and above (the signed compare takes U+8000 and above as
// negative, hence the second test).
inline int nonAsciiMask(__m128i chunk)
{
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi16(chunk, _mm_set1_epi16(0x7F)),
                                          _mm_cmplt_epi16(chunk, _mm_setzero_si128())));
}
#endif

// Writes `units` as UTF-8 at `out`, doubling each double quote when asked;
// notes in `trigger` whether a character that forces quoting went by and in
// `quote` whether a double quote did. Answers the end of what was written,
// or null at a lone surrogate, which has no UTF-8 form.
template<bool DoubleQuotes>
uchar *writeUtf8(const char16_t *units, qsizetype size, uchar *out, bool &trigger, bool &quote)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // ASCII eight units at a time, narrowed to bytes while their classes are
    // noted; a block that holds anything else goes unit by unit. Quotes that
    // must be doubled go unit by unit too (a rare second pass).
    while (i + 8 <= size) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const AsciiClasses classes = classifyAscii(chunk);
        if (nonAsciiMask(chunk) != 0 || (DoubleQuotes && classes.quotes != 0)) {
            for (const qsizetype blockEnd = i + 8; i < blockEnd;) {
                if (!writeUnit<DoubleQuotes>(units, size, i, out, trigger, quote))
                    return nullptr;
            }
            continue;
        }
        trigger |= classes.triggers != 0;
        quote |= classes.quotes != 0;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(chunk, chunk));
        out += 8;
        i += 8;
    }
    if (i + 4 <= size) {
        const __m128i chunk = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(units + i));
        const AsciiClasses classes = classifyAscii(chunk);
        // The upper half is zero: ASCII that forces nothing.
        if (nonAsciiMask(chunk) == 0 && !(DoubleQuotes && classes.quotes != 0)) {
            trigger |= classes.triggers != 0;
            quote |= classes.quotes != 0;
            const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(chunk, chunk));
            std::memcpy(out, &bytes, 4);
            out += 4;
            i += 4;
        }
    }
#endif
    while (i < size) {
        if (!writeUnit<DoubleQuotes>(units, size, i, out, trigger, quote))
            return nullptr;
    }
    return out;
}

// The first unit of `units` that is half of no surrogate pair.
QChar firstLoneSurrogate(const char16_t *units, qsizetype size)
{
    const auto lone = std::find_if(units, units + size, [&](const char16_t &unit) {
        const qsizetype i = &unit - units;
        return QChar::isLowSurrogate(unit) ? i == 0 || !QChar::isHighSurrogate(units[i - 1])
                                           : QChar::isHighSurrogate(unit)
                   && (i + 1 == size || !QChar::isLowSurrogate(units[i + 1]));
    });
    return QChar(*lone);
}

} // namespace

BRTCSVUtf8LineFormatter::BRTCSVUtf8LineFormatter(QStringView delimiter, QStringView lineEnd, bool forceQuotes,
                                                 bool backslashEscapes)
    : m_delimiter(char(delimiter.at(0).unicode()))
    , m_lineEndSize(std::min<qsizetype>(lineEnd.size(), 2))
    , m_forceQuotes(forceQuotes)
    , m_backslashEscapes(backslashEscapes)
{
    for (qsizetype i = 0; i < m_lineEndSize; ++i)
        m_lineEnd[i] = char(lineEnd.at(i).unicode());
}

void BRTCSVUtf8LineFormatter::startLine(QByteArray &bytes)
{
    if (m_bytes != &bytes) {
        m_bytes = &bytes;
        m_end = bytes.size();
    }
    m_lineStart = m_end;
    m_fieldCount = 0;
    m_unencodableCharacter = QString();
    m_unwritableField = -1;
}

// The field is written as it stands; when it turns out to need quotes it
// moves up by one for the opening quote, or, in the rare case that it holds
// a double quote, is written again with the quotes doubled. The array runs
// ahead of the bytes written, so that growing it is rare.
void BRTCSVUtf8LineFormatter::appendField(QStringView text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.data());
    const qsizetype size = text.size();
    // Three bytes per unit at most (a doubled quote takes two, a surrogate
    // pair four), the delimiter and two enclosing quotes; the line end too.
    const qsizetype room = 3 * size + 3 + m_lineEndSize;
    if (m_bytes->size() - m_end < room)
        m_bytes->resize(m_end + std::max<qsizetype>(room, 4096));
    auto *const start = reinterpret_cast<uchar *>(m_bytes->data()) + m_end;
    uchar *out = start;
    const bool first = m_fieldCount == 0;
    if (!first)
        *out++ = uchar(m_delimiter);
    uchar *const fieldStart = out;
    // A leading "#" would turn the line into a comment on reading.
    bool trigger = m_forceQuotes || (first && size > 0 && units[0] == u'#');
    bool quote = false;
    uchar *end = writeUtf8<false>(units, size, out, trigger, quote);
    const char16_t delimiter = uchar(m_delimiter);
    if (m_backslashEscapes && m_unwritableField < 0
        && (BRTCSVEscapeSpelling::endsInEscape(text, delimiter)
            || ((quote || trigger) && BRTCSVEscapeSpelling::endsInPrepend(text))))
        m_unwritableField = m_fieldCount;
    if (end && quote && m_backslashEscapes && BRTCSVEscapeSpelling::needsSpelling(text)) {
        // A quote that a backslash escapes is written once: the field is
        // spelled as text first, which takes no more bytes than with every
        // quote doubled.
        QString spelled;
        BRTCSVEscapeSpelling::appendQuoted(spelled, text, delimiter);
        bool ignored = false;
        end = writeUtf8<false>(reinterpret_cast<const char16_t *>(spelled.constData()), spelled.size(), fieldStart,
                               ignored, ignored);
    } else if (end && quote) {
        *fieldStart = '"';
        end = writeUtf8<true>(units, size, fieldStart + 1, trigger, quote);
        *end++ = '"';
    } else if (end && trigger) {
        std::memmove(fieldStart + 1, fieldStart, size_t(end - fieldStart));
        *fieldStart = '"';
        end[1] = '"';
        end += 2;
    }
    if (first) {
        // Unquoted and white space alone (or nothing), it would read back as
        // a blank line when it is the line's only field.
        m_firstFieldBlank = end && !quote && !trigger
                            && std::all_of(units, units + size, BRTCSVAdditions::isWhiteSpace_csv);
    }
    if (!end) {
        // No UTF-8 form: the line fails as it would in a converter.
        if (m_unencodableCharacter.isNull())
            m_unencodableCharacter = QString(firstLoneSurrogate(units, size));
        end = fieldStart;
    }
    m_end += end - start;
    ++m_fieldCount;
}

bool BRTCSVUtf8LineFormatter::endLine()
{
    if (!m_unencodableCharacter.isNull() || m_unwritableField >= 0) {
        m_end = m_lineStart;
        finish();
        return false;
    }
    // A line of one empty field would read back as a blank line, which is
    // no row, and so would one of white space alone when spaces are
    // trimmed: the field is written in quotes.
    const bool loneBlankField = m_fieldCount == 1 && m_firstFieldBlank;
    const qsizetype size = (loneBlankField ? 2 : 0) + m_lineEndSize;
    if (m_bytes->size() - m_end < size)
        m_bytes->resize(m_end + size);
    if (loneBlankField) {
        char *line = m_bytes->data() + m_lineStart;
        std::memmove(line + 1, line, size_t(m_end - m_lineStart));
        *line = '"';
        ++m_end;
        m_bytes->data()[m_end++] = '"';
    }
    std::copy_n(m_lineEnd, m_lineEndSize, m_bytes->data() + m_end);
    m_end += m_lineEndSize;
    return true;
}

void BRTCSVUtf8LineFormatter::finish()
{
    if (m_bytes)
        m_bytes->truncate(m_end);
}
