/*
 * Converts special characters to entities and back, working on a QString in place. Both encoders
 * walk the text once and copy each run of characters that stays the same in one append. A
 * character that needs an entity ends the current run, and its entity is written out in its place.
 * The decoder checks each '&' against the same five-entry XmlEntities table that XMLEntities uses
 * to encode. Each function builds a new string and assigns it to self at the end.
 */
#include "tabwright/FoundationExtensions/Strings/BRTMutableStringExtension.h"

#include <array>

namespace {

// HTML 4 names of U+00A0 ... U+00FF, in order.
constexpr std::array<const char *, 96> Latin1EntityNames = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// Pairs a character with its entity. No entity is a prefix of another, so the order of the table
// does not affect decoding.
struct XmlEntity
{
    QChar character;
    QLatin1String entity;
};

constexpr std::array<XmlEntity, 5> XmlEntities = {{{u'"', QLatin1String("&quot;")},
                                                  {u'&', QLatin1String("&amp;")},
                                                  {u'<', QLatin1String("&lt;")},
                                                  {u'>', QLatin1String("&gt;")},
                                                  {u'\'', QLatin1String("&apos;")}}};

// The entity of an XML special character, or empty.
QLatin1String xmlEntity(QChar c)
{
    // All five characters are at or below '>', so anything above it returns without scanning the
    // table.
    if (c.unicode() > u'>')
        return {};
    for (const XmlEntity &e : XmlEntities)
        if (e.character == c)
            return e.entity;
    return {};
}

} // namespace

void BRTMutableStringExtension::HTMLEntities(QString &self)
{
    QString out;
    // The extra quarter is only a starting guess, and out still grows if the entities make the
    // text longer.
    out.reserve(self.size() + self.size() / 4);
    const QChar *data = self.constData();
    const qsizetype size = self.size();
    qsizetype plainStart = 0; // characters that stay are copied a run at a time
    // Appends the unchanged units from plainStart up to, but not including, i.
    const auto flush = [&](qsizetype i) { out.append(data + plainStart, i - plainStart); };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = data[i].unicode();
        // Below U+00A0 only line feed, '"', '&', '<' and '>' are replaced. The apostrophe stays,
        // even though xmlEntity knows an entity for it.
        if (u < 0xA0 && u != u'\n' && u != u'"' && u != u'&' && u != u'<' && u != u'>')
            continue;
        // Units above U+FFEF stay as they are, but high surrogates go on so that their pair can be
        // joined. Lone low surrogates lie below this limit, so each one gets its own numeric
        // reference.
        if (u > 0xFFEF && !data[i].isHighSurrogate())
            continue;
        flush(i);
        if (u == u'\n') {
            out.append(QLatin1String("<br>"));
        } else if (u < 0xA0) {
            out.append(xmlEntity(data[i]));
        } else if (u <= 0xFF) {
            // The table is indexed from U+00A0, so U+00A9 is index 9 and becomes "&copy;".
            out.append(QLatin1Char('&')).append(QLatin1String(Latin1EntityNames[u - 0xA0])).append(QLatin1Char(';'));
        } else {
            char32_t codePoint = u;
            // A well-formed pair becomes one code point, so U+1F600 is written as "&#128512;" and
            // both of its units are consumed. An unpaired high surrogate is written as its own
            // unit value.
            if (data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()) {
                codePoint = QChar::surrogateToUcs4(data[i], data[i + 1]);
                ++i;
            }
            out.append(QLatin1String("&#")).append(QString::number(uint(codePoint))).append(QLatin1Char(';'));
        }
        // When a pair was joined, i already points at the low surrogate, so the next run starts
        // after both units.
        plainStart = i + 1;
    }
    // Copies the run after the last replaced character, or the whole text if nothing was replaced.
    flush(size);
    self = out;
}

void BRTMutableStringExtension::XMLEntities(QString &self)
{
    QString out;
    // Only the five XML characters grow, so an eighth of the size is reserved as a guess.
    out.reserve(self.size() + self.size() / 8);
    const QChar *data = self.constData();
    qsizetype plainStart = 0;
    for (qsizetype i = 0; i < self.size(); ++i) {
        const QLatin1String entity = xmlEntity(data[i]);
        if (entity.isEmpty())
            continue;
        // Copies the plain run before the special character, then writes its entity in its place.
        out.append(data + plainStart, i - plainStart).append(entity);
        plainStart = i + 1;
    }
    // Copies the tail after the last entity.
    out.append(data + plainStart, self.size() - plainStart);
    self = out;
}

void BRTMutableStringExtension::XMLEntitiesToChars(QString &self)
{
    // Text without any '&' is left untouched, and no copy is made.
    if (!self.contains(QLatin1Char('&')))
        return;
    QString out;
    out.reserve(self.size());
    for (qsizetype i = 0; i < self.size();) {
        bool decoded = false;
        if (self.at(i) == QLatin1Char('&')) {
            for (const XmlEntity &e : XmlEntities) {
                // Only the five named entities are matched. Any other '&' sequence, such as
                // "&copy;" or "&#38;", is copied unchanged, one character at a time.
                if (QStringView(self).mid(i).startsWith(e.entity)) {
                    out += e.character;
                    // Skips past the whole entity, so its text is never read again.
                    i += e.entity.size();
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded)
            out += self.at(i++);
    }
    self = out;
}
