#include "FirstFile.h"

#include "UserCommands.h"

#include <algorithm>

namespace {

// A field's text with, now and then, what makes writing it a matter of care.
QString untidyField(Random &random)
{
    static const char *const awkward[] = {",", ";", "\t", "\"", "\r", "\n", "\r\n", " "};
    QString text = random.fieldText();
    if (random.chance(0.3)) {
        const qsizetype at = random.below(int(text.size()) + 1);
        text.insert(at, QString::fromLatin1(awkward[random.below(int(std::size(awkward)))]));
    }
    return text;
}

bool mustBeQuoted(const QString &field, bool firstOfLine, bool onlyField, const QString &separator)
{
    if (onlyField && field.isEmpty())
        return true; // else a blank line, which is no row
    if (firstOfLine && field.startsWith(QLatin1Char('#')))
        return true; // else a comment line
    if (field.contains(separator) || field.contains(QLatin1Char('"')))
        return true;
    return std::any_of(field.cbegin(), field.cend(), [](QChar ch) {
        const char16_t unit = ch.unicode();
        return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
    });
}

} // namespace

int FirstFile::lineEndFoundIn(const QString &text)
{
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    if (cr < 0 && lf < 0)
        return 0;
    if (lf >= 0 && (cr < 0 || lf < cr))
        return 2;
    return lf > cr ? 0 : 1;
}

FirstFile FirstFile::forSeed(quint32 seed)
{
    Random random(seed * 7919u + 13u);
    FirstFile file;
    FileSettings &settings = file.settings;
    settings.titleLine = random.chance(0.5);
    settings.separator = random.below(3);
    const int lineEnd = random.below(3);
    // UTF-8 three times in six, one of them with a mark; UTF-16 either way; Latin-1.
    const int form = random.below(6);
    settings.encoding = form < 3 ? PlainCsv::Utf8 : form < 5 ? PlainCsv::Utf16 : PlainCsv::Latin1;
    // Written the common way now and then: a backslash escapes nothing.
    settings.backslashEscapes = random.chance(0.7);
    const int columns = random.chance(0.2) ? 1 : 2 + random.below(3);
    const int rows = 2 + random.below(4) + (settings.titleLine ? 1 : 0);
    const bool uneven = random.chance(0.25);
    file.repair = random.chance(0.6);
    const int quoting = random.below(3); // where they must be, everywhere, now and then
    const QString separator = settings.separatorText();
    const QString lineEndText = lineEnd == 1 ? QStringLiteral("\r") : lineEnd == 2 ? QStringLiteral("\n")
                                                                                    : QStringLiteral("\r\n");

    QString text;
    for (int row = 0; row < rows; ++row) {
        const bool titles = row == 0 && settings.titleLine;
        int width = columns;
        if (uneven && random.chance(0.4))
            width = std::max(1, columns + random.below(4) - 2);
        QStringList fields;
        for (int column = 0; column < width; ++column) {
            fields.append(titles ? random.word() : untidyField(random));
            // A Latin-1 file holds only what Latin-1 can.
            if (settings.encoding == PlainCsv::Latin1)
                fields.last().replace(QString::fromUtf8("\xd0\xb6"), QStringLiteral("z"));
            // Nor can a file hold a field that ends in an escape.
            if (settings.backslashEscapes && PlainCsv::endsInEscape(fields.last()))
                fields.last() += QLatin1Char('x');
        }
        // Empty fields at the end of a line.
        if (!titles && width > 1 && random.chance(0.2))
            fields.last().clear();
        // Blank lines between the rows vanish.
        if (row > 0 && random.chance(0.12))
            text += lineEndText;
        QStringList written;
        for (int column = 0; column < width; ++column) {
            const QString &field = fields.at(column);
            const bool quote = mustBeQuoted(field, column == 0, width == 1, separator) || quoting == 1
                               || (quoting == 2 && random.chance(0.3));
            written.append(quote ? PlainCsv::enclosed(field, settings.backslashEscapes) : field);
        }
        text += written.join(separator);
        if (row + 1 < rows || random.chance(0.8))
            text += lineEndText;
        file.lines.append(fields);
    }
    for (const QStringList &line : std::as_const(file.lines))
        file.ragged = file.ragged || line.size() != file.lines.first().size();
    settings.lineEnd = lineEndFoundIn(text);

    if (form == 3 || form == 4) {
        // UTF-16 with its mark, little-endian or big-endian.
        const bool little = form == 3;
        file.bytes = little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        for (const QChar ch : std::as_const(text)) {
            const char low = char(ch.unicode() & 0xFF);
            const char high = char(ch.unicode() >> 8);
            file.bytes.append(little ? low : high).append(little ? high : low);
        }
    } else {
        file.bytes = PlainCsv::encoded(text, settings.encoding).value_or(QByteArray());
        if (form == 1)
            file.bytes.prepend("\xEF\xBB\xBF");
    }
    return file;
}
