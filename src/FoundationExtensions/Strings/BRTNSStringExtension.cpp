/*
 * Free string helpers, grouped by task. They cover decoding bytes to text, entity conversion,
 * unique names for copies, search and replace, file-type lookup, small display strings, ISBN
 * conversion, name splitting and percent escaping. Replacement checks its range first and then
 * takes one of two paths. A regular-expression search goes to replacedMatches, which expands "$n"
 * templates. Any other search goes to replacedOccurrences, which compares an OccurrenceKeys form
 * of the text, so that canonically equal or case-folded text matches. The drawing functions only
 * build attributes and pass the work to BRTNSAttributedStringExtension.
 */
#include "tabwright/FoundationExtensions/Strings/BRTNSStringExtension.h"

#include "tabwright/FoundationExtensions/Strings/BRTMutableStringExtension.h"
#include "tabwright/FoundationExtensions/AttributedStrings/BRTNSAttributedStringExtension.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/FoundationExtensions/CSV/StreamingTextDecoder.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UniformTypes.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <vector>

using namespace tabwright;

namespace BRTNSStringExtension {

namespace {

// The string is taken by value, so the caller's copy is never changed.
QString converted(QString string, void (*conversion)(QString &))
{
    conversion(string);
    return string;
}

// Adds one to a decimal number held as text, so no count ever overflows.
QString incrementedDecimal(QString digits)
{
    // Trailing nines roll over to zero and the carry moves left: "129" becomes "130", "99" becomes
    // "100" and "" becomes "1". Only ASCII digits are expected.
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits.at(i) == QLatin1Char('9'))
        digits[i--] = QLatin1Char('0');
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    else
        digits[i] = QChar(digits.at(i).unicode() + 1);
    return digits;
}

QString withoutLeadingZeros(const QString &digits)
{
    qsizetype i = 0;
    // The last character is kept even when it is a zero, so "007" becomes "7" and "000" becomes
    // "0".
    while (i + 1 < digits.size() && digits.at(i) == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

// (base, extension) of a file name; the extension is empty when there is none.
std::pair<QString, QString> splitExtension(const QString &filename)
{
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    // A dot at the start (".profile") or at the end ("a.") means there is no extension. "a.b.txt"
    // splits into ("a.b", "txt").
    if (dot <= 0 || dot == filename.size() - 1)
        return {filename, QString()};
    return {filename.left(dot), filename.mid(dot + 1)};
}

// Whether the first `c` is there and neither the first nor the last character.
bool isInside(const QString &string, QChar c)
{
    const qsizetype i = string.indexOf(c);
    // indexOf returns -1 when c is absent, and that fails the first test.
    return i > 0 && i < string.size() - 1;
}

// Made on first use and kept for the life of the process.
template<char32_t character>
const QString &cachedCharacter()
{
    // fromUcs4 lets characters beyond the basic plane become a surrogate pair.
    static const char32_t units[1] = {character};
    static const QString string = QString::fromUcs4(units, 1);
    return string;
}

TextAttributes attributesFor(const std::optional<QFont> &font, const QColor &color)
{
    TextAttributes attributes;
    // A missing font or an invalid colour leaves that attribute out, rather than setting a
    // default.
    if (font)
        attributes.insert(TextAttribute::Font, *font);
    if (color.isValid())
        attributes.insert(TextAttribute::ForegroundColor, color);
    return attributes;
}

// `replacement` with "$n" filled from the match and backslash escapes
// resolved. The longest run of digits that names a capture counts.
QString expandedTemplate(const QString &replacement, const QRegularExpressionMatch &match)
{
    QString result;
    // A run of digits is extended only while the longer number stays within this limit. With 12
    // captures, "$123" is group 12 followed by the literal "3". With 5 captures, "$12" is group 1
    // followed by "2". The first digit is always taken, and captured() on a group beyond the range
    // returns a null string, which adds nothing.
    const int captures = match.lastCapturedIndex();
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        // A backslash escapes the next character, including '$'. A trailing lone backslash is kept
        // as it is.
        if (c == u'\\' && i + 1 < replacement.size()) {
            result += replacement.at(++i);
        } else if (c == u'$' && i + 1 < replacement.size() && replacement.at(i + 1).isDigit()) {
            int group = replacement.at(++i).digitValue();
            while (i + 1 < replacement.size() && replacement.at(i + 1).isDigit()
                   && group * 10 + replacement.at(i + 1).digitValue() <= captures)
                group = group * 10 + replacement.at(++i).digitValue();
            result += match.captured(group);
        } else {
            result += c;
        }
    }
    return result;
}

// Every match of the pattern in `text` replaced by its expanded template;
// anchored, only a match at the very start.
QString replacedMatches(const QString &text, const QString &pattern, const QString &replacement, quint32 options)
{
    QRegularExpression expression(pattern, (options & CaseInsensitiveSearch)
                                               ? QRegularExpression::CaseInsensitiveOption
                                               : QRegularExpression::NoPatternOption);
    // An invalid pattern leaves the text unchanged and raises no error.
    if (!expression.isValid())
        return text;
    QString result;
    qsizetype copied = 0;
    const auto replace = [&](const QRegularExpressionMatch &match) {
        // Copies the text between the previous match and this one.
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += expandedTemplate(replacement, match);
        copied = match.capturedEnd();
    };
    if (options & AnchoredSearch) {
        const QRegularExpressionMatch match =
            expression.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (match.hasMatch())
            replace(match);
    } else {
        for (auto matches = expression.globalMatch(text); matches.hasNext();)
            replace(matches.next());
    }
    // Copies what follows the last match.
    result += QStringView(text).mid(copied);
    return result;
}

// What a search for occurrences compares: a key text with the positions in
// it where a match may begin or end. A literal search compares the UTF-16
// units themselves (folded to one case when asked). Otherwise the text is
// taken as user-perceived characters, each canonically decomposed, so "é"
// written as one character or as "e" and an accent are the same, and a
// match never splits an accent from its letter.
class OccurrenceKeys
{
public:
    OccurrenceKeys(QStringView text, bool literal, bool caseInsensitive)
        : m_literal(literal), m_caseInsensitive(caseInsensitive)
    {
        if (literal) {
            m_key = caseInsensitive ? folded(text) : text.toString();
            return;
        }
        // Key index 0 maps to text index 0.
        m_textIndex.assign(1, 0);
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        // toNextBoundary returns -1 after the last character, which ends the loop. Empty text
        // gives an empty key and the index table {0}.
        for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
            m_key += keyOf(text.mid(start, end - start));
            // Key positions inside one character's decomposition stay -1, and only its end maps
            // back to the text. For example, "é" as the single character U+00E9 gives the key "e"
            // followed by U+0301, and the table {0, -1, 1}.
            m_textIndex.resize(std::size_t(m_key.size()) + 1, -1);
            m_textIndex.back() = end;
            start = end;
        }
    }

    // The target as the keys compare it.
    QString keyOf(QStringView target) const
    {
        if (m_literal)
            return m_caseInsensitive ? folded(target) : target.toString();
        const QString decomposed = target.toString().normalized(QString::NormalizationForm_D);
        return m_caseInsensitive ? folded(decomposed) : decomposed;
    }

    const QString &key() const { return m_key; }
    // In a literal search every key position is a boundary, because the key has the same length as
    // the text.
    bool isBoundary(qsizetype keyIndex) const { return m_literal || m_textIndex[std::size_t(keyIndex)] >= 0; }
    qsizetype textIndex(qsizetype keyIndex) const { return m_literal ? keyIndex : m_textIndex[std::size_t(keyIndex)]; }

private:
    // Simple case folding, one code point for one (it keeps to its plane), so
    // the key keeps the text's length.
    static QString folded(QStringView text)
    {
        QString result;
        result.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                const char32_t code = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[i + 1]));
                result += QChar(QChar::highSurrogate(code));
                result += QChar(QChar::lowSurrogate(code));
                ++i;
            } else {
                // A unit outside a pair is folded alone, so lone surrogates pass through
                // unchanged.
                result += c.toCaseFolded();
            }
        }
        return result;
    }

    bool m_literal;
    bool m_caseInsensitive;
    QString m_key;
    std::vector<qsizetype> m_textIndex; // text index at each key boundary, -1 inside a character
};

// Every occurrence of `target` replaced, found one after the other from the
// start or, searching backwards, from the end, each search going on where
// the last match ended; so overlapping occurrences pair up from that side
// ("aaa" holds "aa" at 0 forwards, at 1 backwards). Anchored, each match
// must begin where the search goes on: the run of occurrences at the start
// (or the end) is replaced.
QString replacedOccurrences(const QString &text, const QString &target, const QString &replacement, quint32 options)
{
    const OccurrenceKeys keys(text, options & LiteralSearch, options & CaseInsensitiveSearch);
    const QString &key = keys.key();
    // The target is keyed the same way as the text, so a decomposed "é" in the target finds a
    // composed one in the text.
    const QString wanted = keys.keyOf(target);
    const qsizetype length = wanted.size();
    const bool anchored = options & AnchoredSearch;
    const auto matchesAt = [&](qsizetype at) {
        // Both ends must be character boundaries. Searching for "e" in the keyed "é" finds "e" at
        // 0, but key position 1 is -1, so the match is rejected.
        return at >= 0 && at + length <= key.size() && keys.isBoundary(at) && keys.isBoundary(at + length)
            && QStringView(key).mid(at, length) == wanted;
    };
    std::vector<std::pair<qsizetype, qsizetype>> found; // key ranges, in search order
    if (options & BackwardsSearch) {
        for (qsizetype end = key.size(); end >= length;) {
            qsizetype at = end - length;
            if (!anchored) {
                // lastIndexOf finds an occurrence that starts at or before at. While that spot
                // fails the boundary test, the search steps one position further back.
                at = key.lastIndexOf(wanted, at);
                while (at > 0 && !matchesAt(at))
                    at = key.lastIndexOf(wanted, at - 1);
            }
            // When anchored, the target must sit right at end. A miss, like a failed unanchored
            // search (-1), ends the loop.
            if (!matchesAt(at))
                break;
            found.emplace_back(at, at + length);
            // The next search must end where this match began, so matches never overlap.
            end = at;
        }
        // Matches were gathered from the end backwards, so they are reversed into text order
        // before the result is rebuilt.
        std::reverse(found.begin(), found.end());
    } else {
        for (qsizetype from = 0; from + length <= key.size();) {
            qsizetype at = from;
            if (!anchored) {
                at = key.indexOf(wanted, from);
                // A candidate that splits a character is skipped by searching again one position
                // later.
                while (at >= 0 && !matchesAt(at))
                    at = key.indexOf(wanted, at + 1);
            }
            if (!matchesAt(at))
                break;
            found.emplace_back(at, at + length);
            // The next search starts after this match, so matches never overlap.
            from = at + length;
        }
    }
    QString result;
    qsizetype copied = 0;
    for (const auto &[start, end] : found) {
        // matchesAt only accepts boundaries, so these lookups never return -1. The replacement is
        // inserted literally, and no "$n" expansion happens on this path.
        const qsizetype textStart = keys.textIndex(start);
        result += QStringView(text).mid(copied, textStart - copied);
        result += replacement;
        copied = keys.textIndex(end);
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace

QString stringWithDataEncoding(const QByteArray &data, StringEncoding encoding)
{
    StreamingTextDecoder decoder(StringEncodings::icuConverterName(encoding));
    QString text;
    // A failure in either the data or the final flush gives a null string.
    if (decoder.decode(data.constData(), data.size(), text) != StreamingTextDecoder::Status::Decoded
        || decoder.finish(text) != StreamingTextDecoder::Status::Decoded)
        return QString();
    // A successful decode of nothing returns an empty but non-null string, so callers can tell it
    // apart from a failure.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

QString stringByConvertCharactersToHTML(const QString &string)
{
    return converted(string, BRTMutableStringExtension::HTMLEntities);
}

QString stringByConvertCharactersToXML(const QString &string)
{
    return converted(string, BRTMutableStringExtension::XMLEntities);
}

QString stringByConvertXMLToChars(const QString &string)
{
    return converted(string, BRTMutableStringExtension::XMLEntitiesToChars);
}

QString stringByConvertXMLToChars(const QString &, const QString &string)
{
    // The first argument is ignored.
    return stringByConvertXMLToChars(string);
}

QString stringWithStringRepeatTimes(const QString &string, qint64 times)
{
    // A count of zero or less gives a null string.
    return times <= 0 ? QString() : string.repeated(times);
}

QString stringWithStrings(std::initializer_list<QString> strings)
{
    QString result;
    for (const QString &string : strings) {
        // The first null string ends the list, and every item after it is ignored. Empty but
        // non-null strings do not stop it.
        if (string.isNull())
            break;
        result += string;
    }
    return result;
}

QString uniqueStringWithStringForStringArray(const QString &string, const QStringList &names)
{
    // A name that is not already taken comes back unchanged.
    if (!names.contains(string))
        return string;
    // The number that ends the name; its first character never counts.
    qsizetype runStart = string.size();
    // Only ASCII digits count, because isDigit also accepts digits from other scripts.
    while (runStart > 1 && string.at(runStart - 1).isDigit() && string.at(runStart - 1).unicode() < 0x80)
        --runStart;
    QString base = string;
    QString counter = QStringLiteral("0");
    // Without a trailing number the counter starts at 0, so "Track" becomes "Track 1". "Track 007"
    // continues from 7 and becomes "Track 8", dropping the leading zeros.
    if (runStart < string.size()) {
        counter = withoutLeadingZeros(string.mid(runStart));
        base = string.left(runStart);
        // Spaces before the number are dropped here, and exactly one is put back at 743, so both
        // "Track2" and "Track 2" become "Track 3".
        while (!base.isEmpty() && base.back().isSpace())
            base.chop(1);
    }
    const QSet<QString> taken(names.cbegin(), names.cend());
    QString candidate;
    do {
        counter = incrementedDecimal(counter);
        candidate = base + QLatin1Char(' ') + counter;
    } while (taken.contains(candidate));
    return candidate;
}

QString uniqueCopyStringWithStringForStringArray(const QString &string, const QStringList &names)
{
    const QString copyWord = StringsTable::localizedString(QStringLiteral("BRTNSStringExtensions"),
                                                           QStringLiteral("ACopyString"), QString(QLatin1String("")));
    QString name = string;
    // The copy word is added only if it appears nowhere in the name. The result is then numbered
    // like any other name, so a taken "Song W" (with W the copy word) becomes "Song W 1".
    if (!name.contains(copyWord))
        name = name.trimmed() + QLatin1Char(' ') + copyWord;
    return uniqueStringWithStringForStringArray(name, names);
}

QString uniqueFilenameWithStringForFilenameArray(const QString &filename, const QStringList &filenames)
{
    // Only base names are compared, so "a.txt" clashes with "a.pdf". The new base gets the
    // original extension back.
    auto [base, extension] = splitExtension(filename);
    QStringList bases;
    bases.reserve(filenames.size());
    for (const QString &name : filenames)
        bases.append(splitExtension(name).first);
    if (bases.contains(base))
        base = uniqueCopyStringWithStringForStringArray(base, bases);
    return extension.isEmpty() ? base : base + QLatin1Char('.') + extension;
}

QString UUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString universalTypeForFile(const QString &path)
{
    const QFileInfo info(path);
    // An empty path or a file that does not exist gives a null string.
    if (path.isEmpty() || !info.exists())
        return QString();
    // The type from the extension is tried first, and the MIME type from the file is used only
    // when there is none.
    const QString type = UniformTypes::preferredIdentifierForFilenameExtension(info.suffix());
    if (!type.isEmpty())
        return type;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    return mime.isValid() ? mime.name() : QString();
}

QString stringForKeyEquivalentAndModifierMask(const QString &keyEquivalent, quint64 modifierMask)
{
    // Symbols always appear in this order (command, alternate, control, shift), whatever the order
    // of the mask bits.
    static const std::pair<quint64, char16_t> modifiers[] = {
        {CommandKeyMask, u'\u2318'}, {AlternateKeyMask, u'\u2325'}, {ControlKeyMask, u'^'}, {ShiftKeyMask, u'\u21E7'}};
    QString result;
    for (const auto &[mask, symbol] : modifiers)
        if (modifierMask & mask)
            result += QChar(symbol);
    return result + keyEquivalent;
}

QString timeStampForFileOperation()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The offset is in seconds and is formatted as signed hours and minutes: -16200 seconds is 270
    // minutes, which gives "-0430". The three-digit milliseconds follow the offset.
    const int offset = now.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return now.toString(QStringLiteral("yyyyMMddHHmmss"))
        + QStringLiteral("%1%2%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'))
        + now.toString(QStringLiteral("zzz"));
}

QString stringForRating(quint64 rating)
{
    // A rating of 0 shows "-", and ratings above 5 are capped at five stars.
    if (rating == 0)
        return QStringLiteral("-");
    return QString(qsizetype(std::min<quint64>(rating, 5)), QChar(0x272D));
}

bool validateEMailAddress(const QString &address)
{
    return isInside(address, QLatin1Char('@')) && isInside(address, QLatin1Char('.'));
}

bool validateURL(const QString &url)
{
    return isInside(url, QLatin1Char('.'));
}

QString completedURLStringForString(const QString &string)
{
    // Any "://" anywhere in the string counts as a scheme, and the string is kept as it is.
    if (string.contains(QLatin1String("://")))
        return string;
    return QStringLiteral("http://%1").arg(string);
}

QString convertToURLConformString(const QString &string)
{
    // Decoding first means text that is already escaped is not escaped twice: "%20" decodes to a
    // space and is written back as "%20".
    const QByteArray decoded = QByteArray::fromPercentEncoding(string.toUtf8());
    // Reserved characters keep their meaning; what a URL cannot hold is escaped.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(decoded), ":/?#[]@!$&'()*+,;="));
}

QString horizontalEllipsisString() { return cachedCharacter<0x2026>(); }

QString leftPointingDoubleAngleQuotationMarkString() { return cachedCharacter<0x00AB>(); }

QString rightPointingDoubleAngleQuotationMarkString() { return cachedCharacter<0x00BB>(); }

QString emdashString() { return cachedCharacter<0x2014>(); }

QString endashString() { return cachedCharacter<0x2013>(); }

QString commandKeyIndicatorString() { return cachedCharacter<0x2318>(); }

QString alternateKeyIndicatorString() { return cachedCharacter<0x2325>(); }

QString shiftKeyIndicatorString() { return cachedCharacter<0x21E7>(); }

QString stringWithCharacter(quint64 character)
{
    // Values above the Unicode range become the replacement character U+FFFD.
    if (character > 0x10FFFF)
        return QString(QChar(QChar::ReplacementCharacter));
    // Basic-plane values, including lone surrogate values, become one UTF-16 unit.
    if (character < 0x10000)
        return QString(QChar(char16_t(character)));
    // A value beyond the basic plane is split into a surrogate pair: 0x1F600 becomes D83D DE00.
    const char16_t pair[2] = {char16_t(0xD800 + (((character - 0x10000) >> 10) & 0x3FF)),
                              char16_t(0xDC00 + (character & 0x3FF))};
    return QString(reinterpret_cast<const QChar *>(pair), 2);
}

QString stringByReplacNotFilenameConformCharacters(const QString &self)
{
    QString result = self;
    // Slash, colon and backslash each become '-'.
    result.replace(QLatin1Char('/'), QLatin1Char('-'));
    result.replace(QLatin1Char(':'), QLatin1Char('-'));
    result.replace(QLatin1Char('\\'), QLatin1Char('-'));
    return result;
}

QString stringByRemovingCharactersInSetOptions(const QString &self, const CharacterSet &set, quint32 options)
{
    const bool caseInsensitive = options & CaseInsensitiveSearch;
    const bool anchored = options & AnchoredSearch;
    // When case is ignored, the lower, upper and case-folded forms of the character are also
    // tested against the set.
    const auto inSet = [&](char32_t c) {
        return set(c)
            || (caseInsensitive
                && (set(QChar::toLower(c)) || set(QChar::toUpper(c)) || set(QChar::toCaseFolded(c))));
    };
    QString result;
    result.reserve(self.size());
    qsizetype i = 0;
    for (; i < self.size(); ++i) {
        const QChar c = self.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < self.size() && self.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, self.at(i + 1)) : c.unicode();
        if (!inSet(code)) {
            // When anchored, the first character outside the set stops the loop, so only a leading
            // run is removed. The rest is copied at 904.
            if (anchored)
                break;
            result += c;
            if (pair)
                result += self.at(i + 1);
        }
        // A surrogate pair is tested as one code point and skipped as two units.
        if (pair)
            ++i;
    }
    // Unanchored, i has reached the end here, so nothing more is appended.
    result += QStringView(self).mid(i);
    return result;
}

QString stringByRemovingCharactersInSet(const QString &self, const CharacterSet &set)
{
    return stringByRemovingCharactersInSetOptions(self, set, 0);
}

QString stringByRemovingCharacter(const QString &self, QChar character)
{
    // The comparison is with one UTF-16 unit, so only basic-plane characters can be removed.
    return stringByRemovingCharactersInSet(self, [character](char32_t c) { return c == character.unicode(); });
}

QString stringByAppendingEllipsis(const QString &self)
{
    return self + horizontalEllipsisString();
}

QString stringByReplaceOccurrencesOfStringWithStringOptionsRange(const QString &self, const QString &target,
                                                                 const QString &replacement, quint32 options,
                                                                 TextRange range)
{
    // The range must lie inside the string. Location equal to the size with length 0 is allowed,
    // and anything else outside raises an error.
    if (range.location < 0 || range.length < 0 || range.location > self.size() || range.length > self.size() - range.location)
        ProgrammerError::raise(QStringLiteral("NSRangeException"),
                               QStringLiteral("replaceOccurrencesOfString:withString:options:range: Range {%1, %2} out of bounds; string length %3")
                                   .arg(range.location)
                                   .arg(range.length)
                                   .arg(self.size()));
    // An empty target leaves the string unchanged.
    if (target.isEmpty())
        return self;
    QString inside = self.mid(range.location, range.length);
    if (options & RegularExpressionSearch)
        inside = replacedMatches(inside, target, replacement, options);
    else
        inside = replacedOccurrences(inside, target, replacement, options);
    // Only the text inside the range is searched, and the text on either side is kept as it was.
    return self.left(range.location) + inside + self.mid(range.end());
}

void drawWithFontAttributesAlignmentVerticallyCenterInRectangle(const QString &self, QPainter &painter,
                                                                const TextAttributes &attributes, quint64 alignment,
                                                                bool verticallyCenter, const QRectF &rectangle)
{
    BRTNSAttributedStringExtension::drawInRectangleAlignmentVerticallyCentered(AttributedString(self, attributes), painter,
                                                                              rectangle, alignment, verticallyCenter);
}

void drawWithFontColorAlignmentVerticallyCenterInRectangle(const QString &self, QPainter &painter,
                                                           const std::optional<QFont> &font, const QColor &color,
                                                           quint64 alignment, bool verticallyCenter,
                                                           const QRectF &rectangle)
{
    // The font and colour variants build attributes first and then take the same drawing path.
    drawWithFontAttributesAlignmentVerticallyCenterInRectangle(self, painter, attributesFor(font, color), alignment,
                                                               verticallyCenter, rectangle);
}

void drawWithFontAttributesAlignmentRectangle(const QString &self, QPainter &painter, const TextAttributes &attributes,
                                              quint64 alignment, const QRectF &rectangle)
{
    // These rectangle variants never centre the text vertically.
    drawWithFontAttributesAlignmentVerticallyCenterInRectangle(self, painter, attributes, alignment, false, rectangle);
}

void drawWithFontColorAlignmentRectangle(const QString &self, QPainter &painter, const std::optional<QFont> &font,
                                         const QColor &color, quint64 alignment, const QRectF &rectangle)
{
    drawWithFontAttributesAlignmentVerticallyCenterInRectangle(self, painter, attributesFor(font, color), alignment,
                                                               false, rectangle);
}

QString displayStringForRangeWithMaxCharacters(const QString &self, TextRange range, qint64 maxCharacters)
{
    const qint64 length = self.size();
    // A short enough string, or a range of NotFound, is returned whole, with its line breaks kept.
    if (length <= maxCharacters || range.location == NotFound)
        return self;
    const qint64 len = std::min(range.length, maxCharacters);
    TextRange window{range.location, maxCharacters};
    if (len < maxCharacters) {
        const qint64 spare = maxCharacters - len;
        // The window tries to centre the range. For a 100-character string, max 20 and range {50,
        // 5}: spare is 15, so the window starts at 43 and covers 43 to 63, with an ellipsis on
        // each side. A range at 0, or a spare at least as large as the location, starts the window
        // at 0.
        window.location = (range.location != 0 && spare < range.location) ? range.location - spare / 2 : 0;
    }
    // A window that runs past the end is shifted back so that it ends at the end of the string.
    if (window.end() > length)
        window.location = length - maxCharacters;
    QString result = self.mid(window.location, window.length);
    if (window.location > 0)
        result.prepend(horizontalEllipsisString());
    if (window.end() < length)
        result.append(horizontalEllipsisString());
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Each pair of spaces is replaced once, left to right, so four spaces become two rather than
    // one.
    result.replace(QLatin1String("  "), QLatin1String(" "));
    return result;
}

QString convertISBN10ToISBN13(const QString &self)
{
    if (self.size() < 10)
        return QString(QLatin1String(""));
    // The "978" prefix is followed by the first nine characters, and the old check digit is
    // dropped. The characters are not checked to be digits.
    QString result = QStringLiteral("9780000000000");
    result.replace(3, 9, self.left(9));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (result.at(i).unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    // Weights alternate 1 and 3. For "0306406152" the sum is 93, so the check digit is 7, giving
    // "9780306406157".
    result[12] = QChar(u'0' + (10 - sum % 10) % 10);
    return result;
}

QString convertISBN13ToISBN10(const QString &self)
{
    if (self.size() < 13)
        return QString(QLatin1String(""));
    QString result = QStringLiteral("0000000000");
    // The three-character prefix is skipped and the next nine characters are kept.
    result.replace(0, 9, self.mid(3, 9));
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (i + 1) * (result.at(i).unicode() - '0');
    const int check = sum % 11;
    // Weights run from 1 to 9, and a check value of 10 is written as 'X'. "9780306406157" gives a
    // sum of 145, 145 mod 11 is 2, so the result is "0306406152".
    result[9] = check == 10 ? QLatin1Char('X') : QChar(u'0' + check);
    return result;
}

QStringList firstAndLastNameOfNameString(const QString &self)
{
    if (self.isEmpty())
        return {QString(QLatin1String("")), QString(QLatin1String(""))};
    // The result is always {first, last}. A comma is tried before a semicolon, so "Doe, Jane"
    // gives {"Jane", "Doe"}.
    for (const QChar separator : {QLatin1Char(','), QLatin1Char(';')}) {
        const qsizetype at = self.indexOf(separator);
        if (at >= 0)
            return {self.mid(at + 1).trimmed(), self.left(at).trimmed()};
    }
    const qsizetype von = self.indexOf(QLatin1String(" von "), 0, Qt::CaseInsensitive);
    // A " von " particle stays with the last name: "Anna von Berg" gives {"Anna", "von Berg"}.
    if (von >= 0)
        return {self.left(von).trimmed(), self.mid(von).trimmed()};
    // The last whitespace splits the name: "Mary Ann Lee" gives {"Mary Ann", "Lee"}. With no
    // whitespace, the whole string is the last name.
    for (qsizetype i = self.size() - 1; i >= 0; --i) {
        if (self.at(i).isSpace())
            return {self.left(i).trimmed(), self.mid(i + 1).trimmed()};
    }
    return {QString(QLatin1String("")), self};
}

QString percentEncodedRfc3986String(const QString &self)
{
    static const QString reserved = QStringLiteral("%;/?:@&=+$,[]#!'()*");
    QString result;
    result.reserve(self.size());
    for (const QChar c : self) {
        // Only '%' and the listed characters are escaped, so '/' becomes "%2F". Spaces and
        // non-ASCII characters are kept as they are.
        if (reserved.contains(c))
            result += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            result += c;
    }
    return result;
}

QString decodeAllPercentEscapes(const QString &self)
{
    // Escapes are decoded as UTF-8 bytes.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(self.toUtf8()));
}

bool UTIConformsTo(const QString &self, const QString &type)
{
    // A shared type hierarchy is checked first, and MIME inheritance is only a fallback.
    if (UniformTypes::typeConformsTo(self, type))
        return true;
    const QMimeType mime = QMimeDatabase().mimeTypeForName(self);
    return mime.isValid() && mime.inherits(type);
}

bool UTIConformsToUTIOf(const QString &self, const QStringList &types)
{
    // An empty list gives false.
    return std::any_of(types.cbegin(), types.cend(), [&](const QString &type) { return UTIConformsTo(self, type); });
}

} // namespace BRTNSStringExtension
