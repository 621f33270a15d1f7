#include "BRTMutableStringExtension.h"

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
    for (const XmlEntity &e : XmlEntities)
        if (e.character == c)
            return e.entity;
    return {};
}

} // namespace

void BRTMutableStringExtension::HTMLEntities(QString &self)
{
    QString out;
    out.reserve(self.size() + self.size() / 8);
    for (qsizetype i = 0; i < self.size(); ++i) {
        const QChar c = self.at(i);
        const char16_t u = c.unicode();
        if (u == u'\n') {
            out += QLatin1String("<br>");
        } else if (u == u'"' || u == u'&' || u == u'<' || u == u'>') {
            out += xmlEntity(c);
        } else if (u >= 0xA0 && u <= 0xFF) {
            out += QLatin1Char('&') + QLatin1String(Latin1EntityNames[u - 0xA0]) + QLatin1Char(';');
        } else if (c.isHighSurrogate() && i + 1 < self.size() && self.at(i + 1).isLowSurrogate()) {
            out += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(c, self.at(i + 1)));
            ++i;
        } else if (u >= 0x100 && u <= 0xFFEF) {
            out += QStringLiteral("&#%1;").arg(int(u));
        } else {
            out += c;
        }
    }
    self = out;
}

void BRTMutableStringExtension::XMLEntities(QString &self)
{
    QString out;
    out.reserve(self.size() + self.size() / 8);
    for (const QChar c : std::as_const(self)) {
        const QLatin1String entity = xmlEntity(c);
        if (entity.isEmpty())
            out += c;
        else
            out += entity;
    }
    self = out;
}

void BRTMutableStringExtension::XMLEntitiesToChars(QString &self)
{
    if (!self.contains(QLatin1Char('&')))
        return;
    QString out;
    out.reserve(self.size());
    for (qsizetype i = 0; i < self.size();) {
        bool decoded = false;
        if (self.at(i) == QLatin1Char('&')) {
            for (const XmlEntity &e : XmlEntities) {
                if (QStringView(self).mid(i).startsWith(e.entity)) {
                    out += e.character;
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
