/*
 * Turns lines of fields into the bytes of a delimited text file, and reads such text back, without
 * using the application's own reader or writer. Writing runs through quoted, which calls enclosed
 * for each field; line joins the fields and adds the line end, and written joins the lines and
 * passes the text to encoded. The Escape state machine steps over the same characters in both
 * enclosed and read, so a quote taken by a backslash is handled alike on both sides. Reading is
 * decoded for the bytes, then read for the text.
 */
#include "PlainCsv.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace {

// Covers LF, VT, FF, CR, NEL and the Unicode line and paragraph separators; quoted encloses any
// field holding one of them.
bool isLineBreak(QChar ch)
{
    const char16_t unit = ch.unicode();
    return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

// Windows Latin 1 where it differs from ISO Latin 1: bytes 0x80 to 0x9F.
constexpr std::array<char16_t, 32> kWindowsLatin1High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ASCII and 0xA0 to 0xFF keep their value as the byte; any other unit is looked up in the table,
// where index i stands for byte 0x80 + i.
std::optional<char> windowsLatin1Byte(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return char(unit);
    // The five bytes Windows Latin 1 leaves free stand for themselves.
    if (unit >= 0x80 && unit < 0xA0 && kWindowsLatin1High[unit - 0x80] == 0)
        return char(unit);
    // Skipping zero slots keeps free slots from matching; unit 0 has already returned above.
    for (size_t i = 0; i < kWindowsLatin1High.size(); ++i) {
        if (kWindowsLatin1High[i] != 0 && kWindowsLatin1High[i] == unit)
            return char(0x80 + i);
    }
    // A unit above 0xFF that no slot holds gives nothing, and encoded then fails for the whole
    // text.
    return std::nullopt;
}

} // namespace

QString FileSettings::separatorText() const
{
    // Any value other than 1 or 2, including 0, gives a comma.
    return separator == 1 ? QStringLiteral(";") : separator == 2 ? QStringLiteral("\t") : QStringLiteral(",");
}

QString FileSettings::lineEndText() const
{
    // Any value other than 1 or 2, including 0, gives CR LF.
    return lineEnd == 1 ? QStringLiteral("\r") : lineEnd == 2 ? QStringLiteral("\n") : QStringLiteral("\r\n");
}

QString FileSettings::toString() const
{
    // The last three arguments fill %4 to %6 and are empty unless they differ from the defaults;
    // backslashEscapes is noted only when it is off.
    return QStringLiteral("separator %1, line end %2, encoding %3%4%5%6")
        .arg(separator)
        .arg(lineEnd)
        .arg(encoding)
        .arg(titleLine ? QStringLiteral(", title line") : QString(),
             forceQuotes ? QStringLiteral(", quotes forced") : QString(),
             backslashEscapes ? QString() : QStringLiteral(", plain backslashes"));
}

namespace {

// The escape a backslash begins, character by character (CR LF is one).
class Escape
{
public:
    // Steps past the character at `i` and answers its end; `taken` tells
    // whether a pending escape took it.
    qsizetype step(const QString &text, qsizetype i, bool &taken)
    {
        const QChar ch = text.at(i);
        // CR LF is stepped as one unit, so its end is i + 2.
        const qsizetype end = ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n') ? i + 2
                                                                                                                  : i + 1;
        const bool lineBreak = isLineBreak(ch);
        // Only a break that follows no break ends the line. A second break in a row is taken like
        // any other character.
        const bool endsLine = lineBreak && !m_afterBreak;
        m_afterBreak = lineBreak;
        // After a backslash, a line break is not taken and the escape stays pending. For example,
        // backslash, LF, "b" leaves "b" taken.
        taken = m_pending && !endsLine;
        if (m_pending)
            m_pending = endsLine;
        else
            m_pending = ch == QLatin1Char('\\');
        return end;
    }
    bool pending() const { return m_pending; }

private:
    bool m_pending = false;
    bool m_afterBreak = false;
};

} // namespace

namespace PlainCsv {

bool endsInEscape(const QString &field)
{
    Escape escape;
    bool taken = false;
    for (qsizetype i = 0; i < field.size();)
        i = escape.step(field, i, taken);
    // For example, "a\" or "a\" followed by LF leaves an escape pending, so the result is true.
    return escape.pending();
}

QString enclosed(const QString &field, bool backslashEscapes)
{
    QString text(QLatin1Char('"'));
    Escape escape;
    bool taken = false;
    for (qsizetype i = 0; i < field.size();) {
        const qsizetype end = escape.step(field, i, taken);
        // For example, a"b becomes "a""b", while with escapes on, a\"b stays "a\"b" because the
        // escape takes that quote.
        if (field.at(i) == QLatin1Char('"') && !(backslashEscapes && taken))
            text += QLatin1Char('"');
        // The chunk runs from i to end, so CR LF is copied whole.
        text += field.mid(i, end - i);
        i = end;
    }
    return text + QLatin1Char('"');
}

QString quoted(const QString &field, bool firstOfLine, bool forceQuotes, bool backslashEscapes)
{
    // A field holding a quote is always enclosed, whatever the other switches.
    if (field.contains(QLatin1Char('"')))
        return enclosed(field, backslashEscapes);
    bool enclose = forceQuotes || (firstOfLine && field.startsWith(QLatin1Char('#')));
    for (const QChar ch : field) {
        // All three separators enclose, not just the one in use.
        if (ch == QLatin1Char(',') || ch == QLatin1Char(';') || ch == QLatin1Char('\t') || ch == QLatin1Char(' ')
            || isLineBreak(ch))
            enclose = true;
    }
    return enclose ? enclosed(field, backslashEscapes) : field;
}

QString line(const QStringList &fields, const FileSettings &settings)
{
    QString text;
    // A single empty field would otherwise be bare text that read drops as blank. A list of no
    // fields still gives a blank line.
    if (fields.size() == 1 && fields.first().isEmpty()) {
        text = QStringLiteral("\"\"");
    } else {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += settings.separatorText();
            text += quoted(fields.at(i), i == 0, settings.forceQuotes, settings.backslashEscapes);
        }
    }
    return text + settings.lineEndText();
}

std::optional<QByteArray> encoded(const QString &text, StringEncoding encoding)
{
    QByteArray bytes;
    switch (encoding) {
    case Utf8:
    case Utf16: {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text.at(i);
            // A lone half of a surrogate pair has no form in either.
            if (ch.isHighSurrogate() ? i + 1 == text.size() || !text.at(i + 1).isLowSurrogate()
                                     : ch.isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate()))
                return std::nullopt;
        }
        // Nothing to write, not even a mark.
        if (encoding == Utf8 || text.isEmpty())
            return text.toUtf8();
        // Each unit goes low byte first, so "A" (0x0041) becomes 41 00.
        bytes.append(char(0xFF)).append(char(0xFE));
        for (const QChar ch : text)
            bytes.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
        return bytes;
    }
    case Latin1:
        for (const QChar ch : text) {
            if (ch.unicode() > 0xFF)
                return std::nullopt;
            bytes.append(char(ch.unicode()));
        }
        return bytes;
    case WindowsLatin1:
        for (const QChar ch : text) {
            const std::optional<char> byte = windowsLatin1Byte(ch.unicode());
            if (!byte)
                return std::nullopt;
            bytes.append(*byte);
        }
        return bytes;
    // Any encoding other than these four gives nothing.
    default:
        return std::nullopt;
    }
}

std::optional<QString> decoded(const QByteArray &bytes, StringEncoding encoding)
{
    switch (encoding) {
    case Utf8: {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        // Bytes that are not valid UTF-8 give nothing.
        if (decoder.hasError())
            return std::nullopt;
        // Only one leading mark is dropped.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    case Utf16: {
        if (bytes.size() % 2 != 0)
            return std::nullopt;
        bool little = false;
        qsizetype start = 0;
        // FF FE means little-endian and FE FF big-endian; both are skipped. With no mark, decoding
        // is big-endian from byte 0, so 00 41 gives "A".
        if (bytes.startsWith("\xFF\xFE")) {
            little = true;
            start = 2;
        } else if (bytes.startsWith("\xFE\xFF")) {
            start = 2;
        }
        QString text;
        for (qsizetype i = start; i < bytes.size(); i += 2) {
            const auto first = uchar(bytes.at(i));
            const auto second = uchar(bytes.at(i + 1));
            text.append(QChar(char16_t(little ? first | (second << 8) : (first << 8) | second)));
        }
        return text;
    }
    case Latin1:
        return QString::fromLatin1(bytes);
    case WindowsLatin1: {
        QString text;
        for (const char byte : bytes) {
            const auto value = uchar(byte);
            // A zero slot falls back to the byte's own value, which mirrors windowsLatin1Byte.
            const char16_t unit = value >= 0x80 && value < 0xA0 ? kWindowsLatin1High[value - 0x80] : value;
            text.append(QChar(unit ? unit : value));
        }
        return text;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> written(const QList<QStringList> &lines, const FileSettings &settings)
{
    QString text;
    for (const QStringList &fields : lines) {
        // This check runs before any text is built, so one such field anywhere fails the whole
        // file.
        if (settings.backslashEscapes && std::any_of(fields.begin(), fields.end(), endsInEscape))
            return std::nullopt;
        text += line(fields, settings);
    }
    return encoded(text, settings.encoding);
}

std::optional<QList<QStringList>> read(const QString &text, int separator, bool backslashEscapes)
{
    const QChar delimiter = separator == 1 ? QLatin1Char(';') : separator == 2 ? QLatin1Char('\t') : QLatin1Char(',');
    // Only CR and LF split lines here. Other breaks only appear inside quotes, because quoted
    // encloses them.
    const auto endsLine = [](QChar ch) { return ch == QLatin1Char('\r') || ch == QLatin1Char('\n'); };
    QList<QStringList> lines;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        QStringList fields;
        bool quotedField = false;
        for (;;) {
            QString field;
            quotedField = i < size && text.at(i) == QLatin1Char('"');
            if (quotedField) {
                Escape escape;
                // Each quoted field starts a fresh Escape after its opening quote, as enclosed
                // does.
                for (++i;;) {
                    if (i >= size)
                        return std::nullopt; // a quote never closed
                    bool taken = false;
                    const qsizetype end = escape.step(text, i, taken);
                    // A quote not taken by an escape either pairs with the next one or closes the
                    // field.
                    if (text.at(i) == QLatin1Char('"') && !(backslashEscapes && taken)) {
                        if (i + 1 < size && text.at(i + 1) == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            // The second quote of the pair is no character of its own.
                            escape.step(text, i + 1, taken);
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += text.mid(i, end - i);
                    i = end;
                }
            } else {
                // A plain field runs to the delimiter or to CR or LF.
                while (i < size && text.at(i) != delimiter && !endsLine(text.at(i))) {
                    if (text.at(i) == QLatin1Char('"'))
                        return std::nullopt; // a quote inside a plain field
                    field += text.at(i++);
                }
            }
            fields.append(field);
            // After a delimiter another field always follows, so a trailing "a," gives the fields
            // "a" and "".
            if (i < size && text.at(i) == delimiter) {
                ++i;
                continue;
            }
            // For example, "a"b fails here.
            if (i < size && !endsLine(text.at(i)))
                return std::nullopt; // text after a closing quote
            break;
        }
        // CR LF is taken as one line end.
        if (i < size && text.at(i) == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        ++i;
        // Only an unquoted lone empty field is blank; "" gives one empty field and is kept.
        const bool blank = fields.size() == 1 && fields.first().isEmpty() && !quotedField;
        if (!blank)
            lines.append(fields);
    }
    return lines;
}

QString shownBytes(const QByteArray &bytes)
{
    QString shown;
    for (const char byte : bytes) {
        const auto value = uchar(byte);
        // The backslash itself is written in hex, so every escape in the output is unambiguous.
        // For example, 0x0D shows as \r and 0xFF as \xff.
        if (value >= 0x20 && value < 0x7F && value != '\\')
            shown += QLatin1Char(byte);
        else if (value == '\r')
            shown += QStringLiteral("\\r");
        else if (value == '\n')
            shown += QStringLiteral("\\n");
        else if (value == '\t')
            shown += QStringLiteral("\\t");
        else
            shown += QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    return shown;
}

} // namespace PlainCsv
