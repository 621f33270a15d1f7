/*
 * Computes, from scratch, the trace a correct CSV reader must give. decodeAll turns the whole
 * input into text and notes whether decoding stopped at bad bytes. characters() cuts that text
 * into grapheme clusters, with the delimiter (and, without backslash escapes, the quote) as
 * characters of their own. A Machine takes these characters one at a time and appends events and
 * lines. Its state is 0 between lines, 1 between fields, 2 inside a field and 3 inside a comment
 * line. trace() joins the events and ends with D, or with an X1 failure when decoding stopped;
 * read() hands back the lines and the comment count instead.
 */
#include "CSVReferenceReader.h"

#include "tabwright/platform/StringEncodings.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <vector>

namespace CSVReference {
namespace {

// The two character sets, written out here rather than taken from the
// reader, so that a wrong set in the reader shows as a difference.
bool isLineBreak(char32_t c)
{
    // 0x0A to 0x0D are line feed, vertical tab, form feed and carriage return; next line and the
    // line and paragraph separators complete the set.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhiteSpace(char32_t c)
{
    // Categories Zs, Zl and Zp, plus the controls from tab to carriage return and next line. A
    // no-break space (Zs) counts; a zero width space (Cf) does not.
    const int8_t category = u_charType(UChar32(c));
    return category == U_SPACE_SEPARATOR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR
        || (c >= 0x09 && c <= 0x0D) || c == 0x85;
}

// One code point as UTF-16 (not QString::fromUcs4(), which drops a
// byte-order mark).
void appendCodePoint(QString &text, char32_t c)
{
    // Code points above U+FFFF take a surrogate pair; U+1F600, for example, becomes D83D DE00.
    if (QChar::requiresSurrogates(c)) {
        text += QChar(QChar::highSurrogate(c));
        text += QChar(QChar::lowSurrogate(c));
    } else {
        text += QChar(char16_t(c));
    }
}

// Both ends of `text` without the characters of a set. Both sets lie in the
// basic plane, so no surrogate is ever cut off.
template<typename InSet>
QString trimmed(const QString &text, InSet inSet)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // The `begin < end` bound makes a text made only of set characters come out empty.
    while (begin < end && inSet(text[begin].unicode()))
        ++begin;
    while (end > begin && inSet(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

// Every pair of double quotes as one, left to right.
QString undoubledQuotes(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        result += text[i];
        // The second quote of a pair is skipped; `a""""b` becomes `a""b`, while a single quote
        // stays.
        if (text[i] == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
            ++i;
    }
    return result;
}

struct Decoded
{
    QString text;
    bool failed = false;
};

// The Unicode forms and the single-byte ones by hand (the reader decodes
// them with ICU, in pieces). Decoding stops before the first bad or cut-off
// sequence.
Decoded stopped(Decoded result)
{
    result.failed = true;
    return result;
}

Decoded decodeUtf16(const QByteArray &bytes, bool bigEndian)
{
    Decoded result;
    // A trailing odd byte is left out of the count here and reported as a failure at the end,
    // after every full unit has been decoded.
    const qsizetype units = bytes.size() / 2;
    const auto unitAt = [&](qsizetype i) {
        const auto first = quint8(bytes[2 * i]), second = quint8(bytes[2 * i + 1]);
        return char16_t(bigEndian ? (first << 8 | second) : (second << 8 | first));
    };
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        // A low surrogate may only follow a high one. A high surrogate that is last, or that lacks
        // its partner, stops decoding too.
        if (QChar::isLowSurrogate(unit))
            return stopped(result);
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 >= units || !QChar::isLowSurrogate(unitAt(i + 1)))
                return stopped(result);
            result.text += QChar(unit);
            result.text += QChar(unitAt(++i));
        } else {
            result.text += QChar(unit);
        }
    }
    return bytes.size() % 2 ? stopped(result) : result;
}

Decoded decodeUtf32(const QByteArray &bytes, bool bigEndian)
{
    Decoded result;
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
        char32_t c = 0;
        for (int k = 0; k < 4; ++k)
            c |= char32_t(quint8(bytes[i + k])) << (bigEndian ? 8 * (3 - k) : 8 * k);
        // Anything past U+10FFFF, or in the surrogate range, is no code point.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return stopped(result);
        appendCodePoint(result.text, c);
    }
    return bytes.size() % 4 ? stopped(result) : result;
}

// Each byte its own code point, up to `highest`.
Decoded decodeSingleBytes(const QByteArray &bytes, uint highest)
{
    Decoded result;
    for (const char byte : bytes) {
        // With 0xFF every byte passes (Latin-1); with 0x7F decoding stops at the first byte that
        // has its top bit set.
        if (quint8(byte) > highest)
            return stopped(result);
        result.text += QChar(char16_t(quint8(byte)));
    }
    return result;
}

// The other encodings through ICU in one call over the whole input.
Decoded decodeWithIcu(const QByteArray &bytes, const char *converterName)
{
    Decoded result;
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(converterName, &status);
    // When the converter cannot be opened, empty input still counts as read and any bytes count as
    // a failure.
    if (U_FAILURE(status)) {
        result.failed = !bytes.isEmpty();
        return result;
    }
    // With the stop callback, conversion halts at the first illegal or unmappable sequence instead
    // of putting a substitute in its place.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Room for one UTF-16 unit per input byte, and sixteen more.
    std::vector<UChar> out(bytes.size() + 16);
    UChar *target = out.data();
    const char *source = bytes.constData();
    // `flush` is true because this is the whole input, so a sequence cut off at the end is
    // reported as an error rather than held back.
    ucnv_toUnicode(converter, &target, out.data() + out.size(), &source, source + bytes.size(), nullptr,
                   true, &status);
    // On failure, `target` marks where conversion stopped, so the text keeps everything decoded
    // before the bad bytes.
    result.failed = U_FAILURE(status);
    // Not fromUtf16(): that one drops a leading byte-order mark.
    result.text = QString(reinterpret_cast<const QChar *>(out.data()), target - out.data());
    ucnv_close(converter);
    return result;
}

// Converter names of the encodings the tests use, by their own choice of
// table (a bare alias such as "Shift_JIS" may map 0x5C to the yen sign).
const char *icuName(StringEncoding encoding)
{
    namespace E = StringEncodings;
    // Encodings not listed give null, which decodeAll treats as an encoding that decodes nothing.
    switch (encoding) {
    case E::UTF8: return "UTF-8";
    case E::WindowsCP1252: return "ibm-5348_P100-1997";
    case E::MacOSRoman: return "macos-0_2-10.2";
    case E::ShiftJIS: return "ibm-943_P15A-2003";
    case E::GB18030: return "gb18030";
    default: return nullptr;
    }
}

// UTF-16 and UTF-32 without a stated order look for a mark that states it;
// without one they are big-endian.
Decoded decodeAll(QByteArray bytes, StringEncoding encoding)
{
    namespace E = StringEncodings;
    // Only the forms without a stated order look for a mark; an explicitly ordered form keeps a
    // leading mark as text.
    if (encoding == E::UTF16 || encoding == E::UTF32) {
        struct Mark
        {
            QByteArray bytes;
            StringEncoding encoding;
        };
        // The four-byte UTF-32 little-endian mark must be tried before the UTF-16 one, because FF
        // FE begins both and the loop stops at the first match.
        const Mark marks[] = {{QByteArray("\xFF\xFE\0\0", 4), E::UTF32LittleEndian},
                              {QByteArray("\xFF\xFE"), E::UTF16LittleEndian},
                              {QByteArray("\xFE\xFF"), E::UTF16BigEndian},
                              {QByteArray("\0\0\xFE\xFF", 4), E::UTF32BigEndian}};
        for (const Mark &mark : marks) {
            if (bytes.startsWith(mark.bytes)) {
                encoding = mark.encoding;
                // The mark is removed so that it does not reach the text as U+FEFF.
                bytes.remove(0, mark.bytes.size());
                break;
            }
        }
    }
    switch (encoding) {
    case E::UTF16:
    // With no mark, UTF-16 and UTF-32 are read as big-endian.
    case E::UTF16BigEndian: return decodeUtf16(bytes, true);
    case E::UTF16LittleEndian: return decodeUtf16(bytes, false);
    case E::UTF32:
    case E::UTF32BigEndian: return decodeUtf32(bytes, true);
    case E::UTF32LittleEndian: return decodeUtf32(bytes, false);
    case E::ISOLatin1: return decodeSingleBytes(bytes, 0xFF);
    case E::ASCII: return decodeSingleBytes(bytes, 0x7F);
    default: break;
    }
    if (const char *name = icuName(encoding))
        return decodeWithIcu(bytes, name);
    // An encoding the reader does not know: nothing decodes.
    return Decoded{{}, !bytes.isEmpty()};
}

void appendClusters(const QString &text, std::vector<QString> &result)
{
    if (text.isEmpty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    // A character break iterator on the root locale; each pair of consecutive boundaries gives one
    // grapheme cluster.
    UBreakIterator *breaker = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar *>(text.utf16()),
                                        int32_t(text.size()), &status);
    int32_t start = ubrk_first(breaker);
    for (int32_t end = ubrk_next(breaker); end != UBRK_DONE; start = end, end = ubrk_next(breaker))
        result.push_back(text.mid(start, end - start));
    ubrk_close(breaker);
}

char32_t firstCodePoint(const QString &character)
{
    // An empty string gives 0, which is neither a line break nor a delimiter.
    return character.toUcs4().value(0);
}

class Machine
{
public:
    // The delimiter is the first UTF-16 unit of the option.
    explicit Machine(const CSVTrace::Options &options)
        : m_options(options)
        , m_delimiter(options.delimiter.at(0).unicode())
    {
    }

    // Every trace starts with S; readAll then only appends to it.
    QStringList events{QStringLiteral("S")};
    QList<Line> lines;
    quint64 commentLines = 0;

    void handle(const QString &character, char32_t previous)
    {
        const char32_t c = firstCodePoint(character);
        // A line break right after another line break ends no line. Between lines it starts a
        // field of its own, and finishField trims it off the ends.
        const bool endsLine = isLineBreak(c) && !isLineBreak(previous);
        if (m_state == 0) {
            // A `#` cluster at the start of a line begins a comment line, which is counted but
            // gives no events. Any other character opens the line, and the same character is then
            // handled in state 1.
            if (character == u"#") {
                ++commentLines;
                m_state = 3;
                return;
            }
            beginLine();
        }
        if (m_state == 1) {
            // A quote opens a field with the quotes open; a delimiter gives an empty field; an
            // escape opens a field with the escape pending. A line end gives an empty field and
            // ends the line, so a blank line reads as one empty field.
            if (c == u'"') {
                beginField();
                m_balancedQuotes = false;
            } else if (c == m_delimiter) {
                beginField();
                finishField();
            } else if (isEscape(c)) {
                beginField();
                m_balancedEscapes = false;
            } else if (endsLine) {
                if (m_balancedQuotes && m_balancedEscapes) {
                    beginField();
                    finishField();
                    finishLine();
                }
            } else {
                beginField();
            }
        } else if (m_state == 2) {
            // A pending escape takes the quote as text. Otherwise each quote flips the balance, so
            // a doubled quote leaves it unchanged.
            if (c == u'"') {
                if (!m_balancedEscapes)
                    m_balancedEscapes = true;
                else
                    m_balancedQuotes = !m_balancedQuotes;
            } else if (c == m_delimiter) {
                // An escaped delimiter is text, and so is a delimiter inside quotes; only one
                // outside both ends the field.
                if (!m_balancedEscapes) {
                    m_balancedEscapes = true;
                } else if (m_balancedQuotes) {
                    finishField();
                }
            } else if (isEscape(c)) {
                m_balancedEscapes = !m_balancedEscapes;
            } else if (endsLine) {
                // Inside open quotes or after an escape, a line end stays text in the field.
                if (m_balancedQuotes && m_balancedEscapes) {
                    finishField();
                    finishLine();
                }
            } else if (!m_balancedEscapes) {
                m_balancedEscapes = true;
            }
        } else if (m_state == 3) {
            if (endsLine && m_balancedQuotes && m_balancedEscapes)
                m_state = 0;
        }
        // The character is appended after its state has been handled, so the opening quote or
        // escape of a new field is kept. A character that finished the field left the state at 1
        // or 0, so it is not kept.
        if (m_state == 2)
            m_field += character;
    }

    void finishInput()
    {
        // At the end an open field is finished even inside open quotes. State 1 means a delimiter
        // came last, so `a,` ends with an empty field; states 0 and 3 add nothing.
        if (m_state == 2) {
            finishField();
            finishLine();
        } else if (m_state == 1) {
            beginField();
            finishField();
            finishLine();
        }
    }

private:
    // In the common dialect a backslash is a character like any other.
    bool isEscape(char32_t c) const { return m_options.backslashEscapes && c == u'\\'; }

    void beginLine()
    {
        ++m_line;
        m_lineFields.clear();
        m_lineHadQuotedField = false;
        events << QStringLiteral("L%1").arg(m_line);
        m_state = 1;
    }

    void beginField()
    {
        m_field.clear();
        m_balancedQuotes = true;
        m_balancedEscapes = true;
        m_state = 2;
    }

    void finishField()
    {
        // Line breaks go first, then the enclosing quotes, then spaces inside them, then doubled
        // quotes. With trimming, `" x ""y"" "` gives `x "y"`.
        QString field = trimmed(m_field, isLineBreak);
        if (field.startsWith(u'"') && field.endsWith(u'"')) {
            m_lineHadQuotedField = true;
            // A lone `"` both starts and ends the field, and reads as empty.
            field = field.size() == 1 ? QString() : field.mid(1, field.size() - 2);
        }
        if (m_options.trimSpaces)
            field = trimmed(field, isWhiteSpace);
        field = undoubledQuotes(field);
        events << QStringLiteral("F:") + CSVTrace::escapeField(field);
        m_lineFields << field;
        m_field.clear();
        m_state = 1;
    }

    void finishLine()
    {
        events << CSVTrace::lineEndEvent(m_line, m_lineFields, m_lineHadQuotedField);
        lines.append({m_lineFields, m_lineHadQuotedField});
        m_state = 0;
    }

    CSVTrace::Options m_options;
    char16_t m_delimiter;
    int m_state = 0;
    quint64 m_line = 0;
    QString m_field;
    QStringList m_lineFields;
    bool m_lineHadQuotedField = false;
    bool m_balancedQuotes = true;
    bool m_balancedEscapes = true;
};

Machine readAll(const QByteArray &bytes, const CSVTrace::Options &options, bool *failed)
{
    Decoded decoded = decodeAll(bytes, options.encoding);
    // Only for UTF-8 is a leading U+FEFF dropped here; the unmarked UTF-16 and UTF-32 forms lost
    // theirs in decodeAll.
    if (options.encoding == StringEncodings::UTF8 && decoded.text.startsWith(QChar(0xFEFF)))
        decoded.text.remove(0, 1);
    Machine machine(options);
    // Starting from 0, which is no line break, lets a line break at the very start end a blank
    // first line.
    char32_t previous = 0;
    for (const QString &character :
         characters(decoded.text, options.delimiter.at(0).unicode(), !options.backslashEscapes)) {
        machine.handle(character, previous);
        previous = firstCodePoint(character);
    }
    // Whatever was decoded before the bad bytes is read and finished anyway, so its events come
    // before the X1.
    machine.finishInput();
    *failed = decoded.failed;
    return machine;
}

} // namespace

std::vector<QString> characters(const QString &text, char16_t delimiter, bool quoteAlone)
{
    std::vector<QString> result;
    QString segment;
    for (const QChar c : text) {
        // A delimiter that is itself a surrogate unit stays in the segment. Each character that
        // stands alone flushes the segment before it, so no cluster spans one: `a,e` plus U+0301
        // gives `a`, `,` and the accented `e`.
        const bool alone = (c == QChar(delimiter) && !QChar::isSurrogate(delimiter)) || (quoteAlone && c == u'"');
        if (!alone) {
            segment += c;
            continue;
        }
        appendClusters(segment, result);
        segment.clear();
        result.push_back(QString(c));
    }
    appendClusters(segment, result);
    return result;
}

QString trace(const QByteArray &bytes, const CSVTrace::Options &options)
{
    bool failed = false;
    Machine machine = readAll(bytes, options, &failed);
    // A failed decoding ends the trace with X1 in place of D.
    if (failed)
        machine.events << QStringLiteral("X1:unable to interpret current chunk as a string");
    else
        machine.events << QStringLiteral("D");
    return machine.events.join(u'|');
}

Reading read(const QByteArray &bytes, const CSVTrace::Options &options)
{
    Reading reading;
    // The events are not used here; only the lines, the comment count and the failure flag are
    // returned.
    const Machine machine = readAll(bytes, options, &reading.failed);
    reading.lines = machine.lines;
    reading.commentLines = machine.commentLines;
    return reading;
}

} // namespace CSVReference
