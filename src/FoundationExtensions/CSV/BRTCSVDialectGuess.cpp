#include "tabwright/FoundationExtensions/CSV/BRTCSVDialectGuess.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"

#include <QBuffer>
#include <QFile>
#include <QList>
#include <QStringList>

namespace BRTCSVDialectGuess {

namespace {

// Rows past these tell nothing more, and keep a guess quick on a sample of
// any shape.
constexpr qsizetype kRowLimit = 2000;
constexpr qsizetype kFieldLengthLimit = 4096;

class RowCollector : public BRTCSVParserDelegate
{
public:
    QList<QStringList> rows;

    void parserDidStartDocument(BRTCSVParser *, const QString &) override {}
    void parserDidStartLine(BRTCSVParser *, quint64) override { m_row.clear(); }
    void parserDidReadField(BRTCSVParser *, const QString &field) override
    {
        m_row.append(field.left(kFieldLengthLimit));
    }
    void parserDidEndLine(BRTCSVParser *parser, quint64) override
    {
        // A blank line is no row, as for a document; `""` alone is one.
        if (!(m_row.size() == 1 && m_row.first().isEmpty()) || parser->lineHadQuotedField())
            rows.append(std::exchange(m_row, {}));
        if (rows.size() > kRowLimit)
            parser->cancelParsing();
    }
    void parserDidEndDocument(BRTCSVParser *, const QString &) override {}
    void parserDidFailWithError(BRTCSVParser *, const Error &) override {}

private:
    QStringList m_row;
};

// The complete rows of the sample read one way: the last is left out when
// the file goes on or the reading stopped at the limit.
QList<QStringList> rowsOfSample(QByteArrayView sample, StringEncoding encoding, BRTCSVSeparatorType separator,
                                bool backslashEscapes, bool truncated)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(sample.toByteArray());
    std::unique_ptr<BRTCSVParser> parser =
        BRTCSVParser::initWithStreamEncodingError(std::move(buffer), encoding, nullptr);
    if (!parser)
        return {};
    parser->setSeparatorType(separator);
    parser->setBackslashEscapes(backslashEscapes);
    RowCollector collector;
    parser->setParserDelegate(&collector);
    parser->parse();
    if ((truncated || parser->error()) && !collector.rows.isEmpty())
        collector.rows.removeLast();
    return collector.rows;
}

// The rows of a sample read in one dialect: how many, whether they hold as
// many fields each (a single row tells nothing), and whether a field holds
// a backslash right before a quote (a doubled quote in the file, read the
// common way).
struct SampleShape
{
    qsizetype rows = 0;
    bool fieldCountsAgree = false;
    bool backslashBeforeQuote = false;
};

SampleShape shapeOf(const QList<QStringList> &rows)
{
    SampleShape shape;
    shape.rows = rows.size();
    shape.fieldCountsAgree = rows.size() >= 2;
    for (const QStringList &row : rows) {
        shape.fieldCountsAgree = shape.fieldCountsAgree && row.size() == rows.first().size();
        for (const QString &field : row)
            shape.backslashBeforeQuote = shape.backslashBeforeQuote || field.contains(QStringLiteral("\\\""));
    }
    return shape;
}

} // namespace

bool backslashEscapesInSample(QByteArrayView sample, StringEncoding encoding, BRTCSVSeparatorType separator,
                              bool truncated, bool fallback)
{
    // Every encoding the reader knows writes the backslash with this byte.
    if (!sample.contains('\\'))
        return fallback;
    const QList<QStringList> escaping = rowsOfSample(sample, encoding, separator, true, truncated);
    const QList<QStringList> plain = rowsOfSample(sample, encoding, separator, false, truncated);
    if (escaping == plain)
        return fallback;
    const SampleShape escapingShape = shapeOf(escaping);
    const SampleShape plainShape = shapeOf(plain);
    // Rows that agree only one way: a backslash before a separator or a
    // line end that escaped it would have run fields or lines together.
    if (plainShape.fieldCountsAgree != escapingShape.fieldCountsAgree)
        return escapingShape.fieldCountsAgree;
    // Both agree: a backslash before a doubled quote (JSON in a cell, say)
    // that escaped the first quote ran lines together until another quote
    // came.
    if (plainShape.fieldCountsAgree && plainShape.backslashBeforeQuote && plainShape.rows > escapingShape.rows)
        return false;
    return fallback;
}

bool backslashEscapesInFile(const QString &path, StringEncoding encoding, BRTCSVSeparatorType separator,
                            bool fallback)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    const QByteArray sample = file.read(SampleLength);
    return backslashEscapesInSample(sample, encoding, separator, !file.atEnd(), fallback);
}

} // namespace BRTCSVDialectGuess
