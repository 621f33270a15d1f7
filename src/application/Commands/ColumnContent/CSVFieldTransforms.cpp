/*
 * Implements the field conversions, the fill arithmetic and the list moves as free functions with
 * no shared state. Case and trimming work by code point: codePointAt joins a surrogate pair, and
 * the loops step two units for a character outside the basic plane. capitalized splits text into
 * words and hands the rest of each word to appendLettersLowered. converted chooses among the
 * conversions by tag. integerValue parses with saturation.
 */
#include "tabwright/application/Commands/ColumnContent/CSVFieldTransforms.h"

#include <limits>

namespace {

bool separatesWords(char32_t c)
{
    // Spaces, tabs and line breaks; QChar::isSpace() holds the Unicode white
    // space, line and paragraph separators included.
    return QChar::isSpace(c);
}

char32_t codePointAt(QStringView text, qsizetype i)
{
    // A high surrogate at the end, with no partner, is answered as its own unit.
    return text.at(i).isHighSurrogate() && i + 1 < text.size() ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                                               : text.at(i).unicode();
}

// Appends `text` with its letters in lower case and everything else, such
// as a circled letter or a Roman numeral, as it is; one conversion per run
// of letters.
void appendLettersLowered(QString &result, QStringView text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype start = i;
        // The loop groups letters and non-letters into runs, so only letters are lowered. Example:
        // "'NEIL" keeps "'" and lowers "NEIL" to "neil".
        const bool letters = QChar::isLetter(codePointAt(text, i));
        while (i < text.size()) {
            const char32_t c = codePointAt(text, i);
            if (QChar::isLetter(c) != letters)
                break;
            i += QChar::requiresSurrogates(c) ? 2 : 1;
        }
        if (letters)
            result.append(text.mid(start, i - start).toString().toLower());
        else
            result.append(text.mid(start, i - start));
    }
}

bool isTrimmable(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

} // namespace

QString CSVFieldTransforms::uppercase(const QString &text)
{
    return text.toUpper();
}

QString CSVFieldTransforms::lowercase(const QString &text)
{
    return text.toLower();
}

QString CSVFieldTransforms::capitalized(const QString &text)
{
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // Each separator is copied on its own, so runs of spaces or tabs stay as they are.
        if (separatesWords(text.at(i).unicode())) {
            result.append(text.at(i++));
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && !separatesWords(text.at(end).unicode()))
            ++end;
        // A word: its first letter in title case (the upper case a word
        // begins with), every other letter in lower case; what comes before
        // the first letter, such as digits and quotes, stays.
        const QStringView word = QStringView(text).mid(i, end - i);
        qsizetype letter = 0;
        char32_t first = 0;
        while (letter < word.size()) {
            first = codePointAt(word, letter);
            if (QChar::isLetter(first))
                break;
            letter += QChar::requiresSurrogates(first) ? 2 : 1;
        }
        if (letter == word.size()) {
            result.append(word);
        } else {
            result.append(word.left(letter));
            // Title case, not upper case, matters for digraphs: "ǆ" becomes "ǅ", not "Ǆ".
            const char32_t title = QChar::toTitleCase(first);
            // A title-case character outside the basic plane needs two UTF-16 units.
            if (QChar::requiresSurrogates(title)) {
                result.append(QChar::highSurrogate(title));
                result.append(QChar::lowSurrogate(title));
            } else {
                result.append(QChar(char16_t(title)));
            }
            // The rest of the word starts after the first letter, one or two units on depending on
            // its size.
            appendLettersLowered(result, word.mid(letter + (QChar::requiresSurrogates(first) ? 2 : 1)));
        }
        i = end;
    }
    return result;
}

QString CSVFieldTransforms::trimmed(const QString &text)
{
    // Example: "\t a \n" loses the tab and the space at the front. At the back the line break is
    // not trimmable, so the result is "a \n".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const char32_t c = codePointAt(text, begin);
        if (!isTrimmable(c))
            break;
        begin += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    // Every tab and space separator lies in the basic plane.
    while (end > begin && isTrimmable(text.at(end - 1).unicode()))
        --end;
    // When nothing was trimmed, `text` is returned unchanged.
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

QString CSVFieldTransforms::converted(const QString &text, qint64 tag)
{
    switch (tag) {
    case Uppercase:
        return uppercase(text);
    case Lowercase:
        return lowercase(text);
    case Capitalized:
        return capitalized(text);
    case Trimmed:
        return trimmed(text);
    case Emptied:
        return QString(QStringLiteral(""));
    default:
        return text;
    }
}

qint64 CSVFieldTransforms::integerValue(QStringView text)
{
    qsizetype i = 0;
    // Leading white space is tested with QChar::isSpace, which is wider than what trimmed removes.
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The magnitude of the smallest value is one more than the largest.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const quint64 digit = text[i].unicode() - u'0';
        // Once the next digit would pass `limit`, the magnitude sticks at `limit`. Example:
        // "-9223372036854775808" reaches exactly 2^63, which is answered as the minimum; one more
        // digit would saturate the same way.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (!negative)
        return qint64(magnitude);
    // The minimum is returned directly, because negating 2^63 as a qint64 would overflow.
    return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
}

QString CSVFieldTransforms::filledField(const QString &old, const QString &value, qint64 mode, const QString &separator)
{
    switch (mode) {
    // The separator is added even to an empty field: old "", separator ",", value "x" gives ",x".
    case Append:
        return old + separator + value;
    case Prepend:
        return value + separator + old;
    // Replace, and any unknown mode, ignore the old field.
    default:
        return value;
    }
}

QStringList CSVFieldTransforms::shifted(const QStringList &fields, bool left)
{
    // Both moves keep the list's length; an empty list is returned as it is.
    if (fields.isEmpty())
        return fields;
    QStringList result = fields;
    if (left) {
        result.removeFirst();
        result.append(QString(QStringLiteral("")));
    } else {
        result.removeLast();
        result.prepend(QString(QStringLiteral("")));
    }
    return result;
}

QStringList CSVFieldTransforms::rotated(const QStringList &fields, bool left)
{
    if (fields.size() < 2)
        return fields;
    QStringList result = fields;
    // Example: ["a","b","c"] rotated left gives ["b","c","a"], and rotated right gives
    // ["c","a","b"].
    if (left)
        result.move(0, result.size() - 1);
    else
        result.move(result.size() - 1, 0);
    return result;
}
