// What the writer writes, the reader reads back: random fields over every
// character that means something to the reader, in both dialects, with and
// without forced quotes, every separator and line ending, a few encodings
// and both of the writer's UTF-8 roads, trimming on and off. And files a
// plain RFC 4180 writer (made here) writes read back with their rows where
// a backslash escapes nothing.
#include "tabwright/FoundationExtensions/CSV/BRTCSVExport.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVAdditions.h"
#include "tabwright/platform/StringEncodings.h"
#include "CSVReferenceReader.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <random>

namespace {

using Rows = QList<QStringList>;

struct Settings
{
    bool backslashEscapes = true;
    bool forceQuotes = false;
    bool trimSpaces = false;
    BRTCSVSeparatorType separator = BRTCSVSeparatorComma;
    BRTCSVLineEndType lineEnd = BRTCSVLineEndCRLF;
    StringEncoding encoding = StringEncodings::UTF8;
    qsizetype pieceSize = BRTCSVExport::DefaultPieceSize;

    std::string describe() const
    {
        return QStringLiteral("escapes %1 quotes %2 trim %3 separator %4 line end %5 encoding %6 piece %7")
            .arg(backslashEscapes)
            .arg(forceQuotes)
            .arg(trimSpaces)
            .arg(separator)
            .arg(lineEnd)
            .arg(encoding)
            .arg(pieceSize)
            .toStdString();
    }
};

// Rows as a document keeps them: a blank line is no row, `""` alone is one.
class RowReader : public BRTCSVParserDelegate
{
public:
    Rows rows;
    bool failed = false;

    void parserDidStartDocument(BRTCSVParser *, const QString &) override {}
    void parserDidStartLine(BRTCSVParser *, quint64) override { m_row.clear(); }
    void parserDidReadField(BRTCSVParser *, const QString &field) override { m_row << field; }
    void parserDidEndLine(BRTCSVParser *parser, quint64) override
    {
        if (!(m_row.size() == 1 && m_row.first().isEmpty()) || parser->lineHadQuotedField())
            rows << m_row;
    }
    void parserDidEndDocument(BRTCSVParser *, const QString &) override {}
    void parserDidFailWithError(BRTCSVParser *, const Error &) override { failed = true; }

private:
    QStringList m_row;
};

Rows readBack(const QByteArray &bytes, const Settings &settings, quint64 chunkSize)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    auto parser = BRTCSVParser::initWithStreamEncodingError(std::move(buffer), settings.encoding, nullptr);
    parser->setSeparatorType(settings.separator);
    parser->setTrimSpaces(settings.trimSpaces);
    parser->setBackslashEscapes(settings.backslashEscapes);
    parser->setChunkSize(chunkSize);
    RowReader reader;
    parser->setParserDelegate(&reader);
    parser->parse();
    EXPECT_FALSE(reader.failed);
    return reader.rows;
}

struct Written
{
    QByteArray bytes;
    bool ok = false;
    Error error;
};

Written write(const Rows &rows, const Settings &settings)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BRTCSVExport writer(&buffer);
    writer.setBackslashEscapes(settings.backslashEscapes);
    writer.setForceQuotes(settings.forceQuotes);
    writer.setSeparatorType(settings.separator);
    writer.setLineEndType(settings.lineEnd);
    writer.setEncoding(settings.encoding);
    writer.setPieceSize(settings.pieceSize);
    Written written;
    written.ok = writer.writeRows(rows, &written.error);
    written.bytes = buffer.data();
    return written;
}

// Every character with a meaning to the reader: the three separators,
// quotes (alone and doubled), the backslash, "#", every line break, spaces
// and other white space, a combining mark (which joins a backslash or a
// quote before it), a prepend character (which joins a quote after it),
// JSON text, a path, and plain text around them.
const QString kAlphabet[] = {
    "a", "b", ",", ";", "\t", "\"", "\"\"", "\\", "\\\\", "#", " ", "  ", "\r", "\n", "\r\n", "\x0B", "\x0C",
    QStringLiteral("\u0085"), QStringLiteral("\u2028"), QStringLiteral("\u2029"), QStringLiteral("\u00A0"),
    QStringLiteral("\u0301"), QStringLiteral("\u00E9"), QStringLiteral("{\"k\":\"v\\\"w\"}"), "C:\\temp\\",
    QStringLiteral("\u0600"),
};

QString randomField(std::mt19937 &random, const QString *alphabet, int alphabetSize)
{
    std::uniform_int_distribution<int> length(0, 6);
    std::uniform_int_distribution<int> pick(0, alphabetSize - 1);
    QString field;
    for (int n = length(random); n > 0; --n)
        field += alphabet[pick(random)];
    return field;
}

Rows randomRows(std::mt19937 &random, const QString *alphabet, int alphabetSize)
{
    std::uniform_int_distribution<int> count(1, 4);
    Rows rows;
    for (int r = count(random); r > 0; --r) {
        QStringList row;
        for (int f = count(random); f > 0; --f)
            row << randomField(random, alphabet, alphabetSize);
        rows << row;
    }
    return rows;
}

// Whether the writer puts the field in quotes (the rule the writer's own
// tests hold it to).
bool writtenInQuotes(const QString &field, bool firstOfRow, bool forceQuotes)
{
    return forceQuotes || (firstOfRow && field.startsWith(u'#'))
           || std::any_of(field.begin(), field.end(), [](QChar c) {
                  return c == u'"' || c == u',' || c == u';' || c == u'\t' || c == u' '
                         || BRTCSVAdditions::isLineBreak_csv(c.unicode());
              });
}

// Whether reading the field's text leaves a backslash's escape pending at
// its end.
bool endsInPendingEscape(const QString &field, QChar delimiter)
{
    bool pending = false;
    bool previousIsBreak = false;
    for (const QString &character : CSVReference::characters(field, delimiter.unicode(), false)) {
        const char16_t first = character.at(0).unicode();
        const bool isBreak = BRTCSVAdditions::isLineBreak_csv(first);
        const bool endsLine = isBreak && !previousIsBreak;
        previousIsBreak = isBreak;
        if (pending)
            pending = endsLine;
        else
            pending = first == u'\\';
    }
    return pending;
}

// Where a backslash escapes, whether no spelling of the field reads back as
// it is, by the reader's rules: a backslash escapes the next character,
// unless that is a line break ending the line (one after no line break),
// which leaves the escape pending to the field's end; and a closing quote
// after a prepend character joins it. Only such a field may be refused.
bool unwritable(const QString &field, QChar delimiter, bool inQuotes)
{
    // A prepend character joins whatever follows it.
    const QList<uint> codePoints = field.toUcs4();
    if (inQuotes && !codePoints.isEmpty()
        && u_getIntPropertyValue(UChar32(codePoints.back()), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_PREPEND)
        return true;
    return endsInPendingEscape(field, delimiter);
}

QString trimmed(const QString &field)
{
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && field[begin].isSpace())
        ++begin;
    while (end > begin && field[end - 1].isSpace())
        --end;
    return field.mid(begin, end - begin);
}

// Rows on one line, for a failure's message.
std::string shown(const Rows &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << u'[' + row.join(u'|') + u']';
    return lines.join(u' ').toHtmlEscaped().replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r")).toStdString();
}

// The settings of round `round`: every combination comes round in turn.
Settings settingsOfRound(int round)
{
    static const StringEncoding encodings[] = {StringEncodings::UTF8, StringEncodings::UTF16,
                                               StringEncodings::UTF32LittleEndian};
    Settings settings;
    settings.backslashEscapes = round % 2;
    settings.forceQuotes = (round / 2) % 2;
    settings.trimSpaces = (round / 4) % 2;
    settings.separator = (round / 8) % 3;
    settings.lineEnd = (round / 24) % 3;
    const int road = (round / 72) % 4;
    if (road < 3)
        settings.encoding = encodings[road];
    else
        settings.pieceSize = 16;   // UTF-8 in pieces on every core
    return settings;
}

} // namespace

TEST(CSVRoundTrip, RandomFieldsReadBackAsWrittenOrAreRefused)
{
    std::mt19937 random(8501);
    std::uniform_int_distribution<int> chunk(1, 64);
    int refused = 0;
    int failures = 0;
    for (int round = 0; round < 6000 && failures < 5; ++round) {
        const Settings settings = settingsOfRound(round);
        const Rows rows = randomRows(random, kAlphabet, int(std::size(kAlphabet)));
        const QChar delimiter = BRTCSVDelimiterOfSeparatorType(settings.separator).value_or(u',');
        // The first field, in row order, that leaves an escape pending.
        qint64 firstRow = -1;
        qint64 firstField = -1;
        for (qsizetype r = 0; r < rows.size() && firstRow < 0; ++r) {
            for (qsizetype f = 0; f < rows[r].size() && firstRow < 0; ++f) {
                if (settings.backslashEscapes
                    && unwritable(rows[r][f], delimiter, writtenInQuotes(rows[r][f], f == 0, settings.forceQuotes))) {
                    firstRow = r;
                    firstField = f;
                }
            }
        }
        const Written written = write(rows, settings);
        if (firstRow >= 0) {
            ++refused;
            const bool rightRefusal = !written.ok && written.error.code() == BRTCSVExportUnwritableFieldError
                                      && written.error.userInfo().value(BRTCSVExportRowIndexKey).toLongLong() == firstRow
                                      && written.error.userInfo().value(BRTCSVExportFieldIndexKey).toLongLong()
                                             == firstField;
            if (!rightRefusal) {
                ++failures;
                ADD_FAILURE() << "not refused at row " << firstRow << " field " << firstField << ": "
                              << written.error.localizedDescription().toStdString() << "\n"
                              << settings.describe() << "\nrows " << shown(rows);
            }
            continue;
        }
        if (!written.ok) {
            ++failures;
            ADD_FAILURE() << "refused: " << written.error.localizedDescription().toStdString() << "\n"
                          << settings.describe() << "\nrows " << shown(rows);
            continue;
        }
        Rows expected = rows;
        if (settings.trimSpaces) {
            for (QStringList &row : expected)
                for (QString &field : row)
                    field = trimmed(field);
        }
        const Rows read = readBack(written.bytes, settings, quint64(chunk(random)));
        if (read != expected) {
            ++failures;
            ADD_FAILURE() << "written " << written.bytes.toHex(' ').constData() << "\n"
                          << settings.describe() << "\nexpected " << shown(expected) << "\nread     " << shown(read);
        }
    }
    // Both outcomes were met many times.
    EXPECT_GT(refused, 100);
}

// A plain RFC 4180 writer, as most programs have one: a field is quoted when
// it holds the delimiter, a quote, CR or LF, its quotes doubled; a row of
// one empty field is `""`.
QByteArray rfc4180(const Rows &rows, QChar delimiter, const QString &lineEnd)
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &field : row) {
            const bool quote = field.contains(delimiter) || field.contains(u'"') || field.contains(u'\r')
                               || field.contains(u'\n') || (row.size() == 1 && field.isEmpty());
            fields << (quote ? QStringLiteral("\"%1\"").arg(QString(field).replace(u'"', QStringLiteral("\"\""))) : field);
        }
        text += fields.join(delimiter) + lineEnd;
    }
    return text.toUtf8();
}

// Everything such a writer writes as it stands, where this reader's own
// rules (kept for every file) agree: no line begins with "#" (a comment line)
// and no field holds a vertical tab, form feed or Unicode line break
// unquoted (each ends a line here).
TEST(CSVRoundTrip, FilesOfAPlainRfc4180WriterReadBackWithTheirRows)
{
    const QString alphabet[] = {
        "a", "b", ",", ";", "\t", "\"", "\"\"", "\\", "\\\\", " ", "\r", "\n", "\r\n", "#",
        QStringLiteral("\u0301"), QStringLiteral("\u00E9"), QStringLiteral("{\"k\":\"v\\\"w\"}"), "C:\\temp\\",
        "\\\"", "\\\"\"",
    };
    std::mt19937 random(4180);
    std::uniform_int_distribution<int> chunk(1, 64);
    int failures = 0;
    for (int round = 0; round < 3000 && failures < 5; ++round) {
        Rows rows = randomRows(random, alphabet, int(std::size(alphabet)));
        for (QStringList &row : rows) {
            if (row.first().startsWith(u'#'))
                row.first().prepend(u'x');
        }
        Settings settings;
        settings.backslashEscapes = false;
        settings.separator = round % 3;
        const QChar delimiter = BRTCSVDelimiterOfSeparatorType(settings.separator).value_or(u',');
        const QByteArray bytes = rfc4180(rows, delimiter, round % 2 ? "\r\n" : "\n");
        const Rows read = readBack(bytes, settings, quint64(chunk(random)));
        if (read != rows) {
            ++failures;
            ADD_FAILURE() << "file " << bytes.toHex(' ').constData() << "\nrows " << rows.size() << ", read "
                          << read.size();
        }
    }
}
