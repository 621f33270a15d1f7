#include "tabwright/FoundationExtensions/CSV/BRTCSVEscapeSpelling.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVAdditions.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>

namespace BRTCSVEscapeSpelling {

namespace {

// Calls visit(first code point, begin, end) for each character of `text`
// as the reader takes them. ASCII text is one character a unit (CR LF
// one); anything else is segmented by ICU between the delimiters.
template<typename Visit>
void forEachCharacter(QStringView text, char16_t delimiter, Visit &&visit)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.data());
    const qsizetype size = text.size();
    if (std::all_of(units, units + size, [](char16_t unit) { return unit < 0x80; })) {
        for (qsizetype i = 0; i < size;) {
            const qsizetype end = units[i] == u'\r' && i + 1 < size && units[i + 1] == u'\n' ? i + 2 : i + 1;
            visit(char32_t(units[i]), i, end);
            i = end;
        }
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator *breaker = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    qsizetype segment = 0;
    while (segment <= size) {
        qsizetype segmentEnd = segment;
        while (segmentEnd < size && units[segmentEnd] != delimiter)
            ++segmentEnd;
        if (segmentEnd > segment && U_SUCCESS(status)) {
            ubrk_setText(breaker, reinterpret_cast<const UChar *>(units + segment), int32_t(segmentEnd - segment),
                         &status);
            int32_t start = ubrk_first(breaker);
            for (int32_t end = ubrk_next(breaker); end != UBRK_DONE; start = end, end = ubrk_next(breaker))
                visit(QStringView(units + segment + start, end - start).toUcs4().value(0), segment + start,
                      segment + end);
        }
        if (segmentEnd < size)
            visit(char32_t(delimiter), segmentEnd, segmentEnd + 1);
        segment = segmentEnd + 1;
    }
    ubrk_close(breaker);
}

// The reader's escape inside a field: a backslash begins one; the next
// character takes it, except a line break that ends a line (one not right
// after another), which leaves it pending.
class EscapeState
{
public:
    // Steps past a character; answers whether an escape took it.
    bool step(char32_t first)
    {
        const bool isBreak = first < 0x10000 && BRTCSVAdditions::isLineBreak_csv(char16_t(first));
        const bool endsLine = isBreak && !m_previousIsBreak;
        m_previousIsBreak = isBreak;
        if (m_pending) {
            if (!endsLine)
                m_pending = false;
            return !endsLine;
        }
        m_pending = first == u'\\';
        return false;
    }
    bool pending() const { return m_pending; }

private:
    bool m_pending = false;
    bool m_previousIsBreak = false;
};

bool isPrepend(char32_t codePoint)
{
    return u_getIntPropertyValue(UChar32(codePoint), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_PREPEND;
}

// Every prepend character lies at or past U+0600.
constexpr char16_t kFirstPrependUnit = 0x0600;

} // namespace

bool endsInPrepend(QStringView text)
{
    if (text.isEmpty() || text.back().unicode() < kFirstPrependUnit)
        return false;
    const QList<uint> last = text.right(2).toUcs4();
    return isPrepend(last.back());
}

bool needsSpelling(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == u'\\')
            return true;
        if (unit < kFirstPrependUnit)
            continue;
        char32_t codePoint = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(unit, text[++i].unicode());
        if (isPrepend(codePoint))
            return true;
    }
    return false;
}

bool mayEndInEscape(QStringView text)
{
    qsizetype end = text.size();
    // One line break: a second one would take the escape.
    if (end > 0 && BRTCSVAdditions::isLineBreak_csv(text[end - 1].unicode())) {
        --end;
        if (end > 0 && text[end] == u'\n' && text[end - 1] == u'\r')
            --end;
    }
    // Marks that belong to the backslash, and anything else beyond ASCII
    // (the exact walk tells those apart).
    while (end > 0 && text[end - 1].unicode() >= 0x80)
        --end;
    return end > 0 && text[end - 1] == u'\\';
}

bool endsInEscape(QStringView text, char16_t delimiter)
{
    if (!mayEndInEscape(text))
        return false;
    EscapeState state;
    forEachCharacter(text, delimiter, [&](char32_t first, qsizetype, qsizetype) { state.step(first); });
    return state.pending();
}

void appendQuoted(QString &out, QStringView text, char16_t delimiter)
{
    out += u'"';
    EscapeState state;
    forEachCharacter(text, delimiter, [&](char32_t first, qsizetype begin, qsizetype end) {
        const bool escaped = state.step(first);
        if (first == u'"' && !escaped)
            out += u'"';
        out += text.mid(begin, end - begin);
    });
    out += u'"';
}

} // namespace BRTCSVEscapeSpelling
