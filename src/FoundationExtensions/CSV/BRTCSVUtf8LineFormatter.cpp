#include "BRTCSVUtf8LineFormatter.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

BRTCSVUtf8LineFormatter::BRTCSVUtf8LineFormatter(QStringView delimiter, QStringView lineEnd, bool forceQuotes)
    : m_delimiter(char(delimiter.at(0).unicode()))
    , m_lineEndSize(std::min<qsizetype>(lineEnd.size(), 2))
    , m_forceQuotes(forceQuotes)
{
    for (qsizetype i = 0; i < m_lineEndSize; ++i)
        m_lineEnd[i] = char(lineEnd.at(i).unicode());
}

void BRTCSVUtf8LineFormatter::startLine(QByteArray &bytes)
{
    m_bytes = &bytes;
    m_lineStart = m_end = bytes.size();
    m_fieldCount = 0;
    m_unencodableCharacter = QString();
}

// The field is written as it stands, and written again quoted in the rarer
// case that it turns out to need quotes. The array is grown ahead and cut
// to size when the line ends.
void BRTCSVUtf8LineFormatter::appendField(QStringView text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.data());
    const qsizetype size = text.size();
    // Three bytes per unit at most (a doubled quote takes two, a surrogate
    // pair four), the delimiter and two enclosing quotes; the line end too.
    const qsizetype room = 3 * size + 3 + m_lineEndSize;
    if (m_bytes->size() < m_end + room)
        m_bytes->resize(std::max(m_end + room, 2 * m_bytes->size()));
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
    if (end && (trigger || quote)) {
        out = fieldStart;
        *out++ = '"';
        end = quote ? writeUtf8<true>(units, size, out, trigger, quote) : writeUtf8<false>(units, size, out, trigger, quote);
        *end++ = '"';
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
    if (!m_unencodableCharacter.isNull()) {
        m_bytes->truncate(m_lineStart);
        return false;
    }
    if (m_bytes->size() < m_end + m_lineEndSize)
        m_bytes->resize(m_end + m_lineEndSize);
    std::copy_n(m_lineEnd, m_lineEndSize, m_bytes->data() + m_end);
    m_end += m_lineEndSize;
    m_bytes->truncate(m_end);
    return true;
}
