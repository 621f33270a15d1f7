/*
 * Records the CSV reader's delegate callbacks as short event codes and joins them into one trace
 * string. `parseBytes` builds a reader on an in-memory buffer, applies the options, attaches a
 * local `Recorder` and parses, then reads the trace. Every callback goes through `record`, which
 * appends the event and then calls `onEvent`. The recorder keeps the fields of the current line so
 * that the line-end event can mark a lone quoted empty field.
 */
#include "CSVTrace.h"

#include <QBuffer>

namespace CSVTrace {

QString escapeField(const QString &field)
{
    QString out;
    // Escapes only ever lengthen a field, so the field's own size is a lower bound for the result.
    out.reserve(field.size());
    for (const QChar ch : field) {
        switch (ch.unicode()) {
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        // '|' must be escaped because `trace()` joins events with it; an unescaped bar in a field
        // would split one event into two.
        case u'|': out += QStringLiteral("\\|"); break;
        default: out += ch; break;
        }
    }
    return out;
}

QString lineEndEvent(quint64 line, const QStringList &fields, bool hadQuotedField)
{
    const bool quotedEmptyField = fields.size() == 1 && fields.first().isEmpty() && hadQuotedField;
    return QStringLiteral("E%1").arg(line) + (quotedEmptyField ? QStringLiteral("q") : QString());
}

void Recorder::record(BRTCSVParser *parser, const QString &event)
{
    events << event;
    if (onEvent)
        onEvent(parser, event);
}

void Recorder::parserDidStartDocument(BRTCSVParser *parser, const QString &)
{
    record(parser, QStringLiteral("S"));
}

void Recorder::parserDidStartLine(BRTCSVParser *parser, quint64 line)
{
    // Cleared at each line start, so the check at line end sees only this line's fields.
    m_lineFields.clear();
    record(parser, QStringLiteral("L%1").arg(line));
}

void Recorder::parserDidReadField(BRTCSVParser *parser, const QString &field)
{
    m_lineFields << field;
    record(parser, QStringLiteral("F:") + escapeField(field));
}

void Recorder::parserDidEndLine(BRTCSVParser *parser, quint64 line)
{
    ++lineEndCount;
    // `lineHadQuotedField` is asked at end-of-line time, so it describes the line that just ended.
    record(parser, lineEndEvent(line, m_lineFields, parser->lineHadQuotedField()));
}

void Recorder::parserDidEndDocument(BRTCSVParser *parser, const QString &)
{
    record(parser, QStringLiteral("D"));
}

void Recorder::parserDidFailWithError(BRTCSVParser *parser, const Error &error)
{
    // Gives "X5" for code 5 with no description, or "X5:text" when there is one.
    QString event = QStringLiteral("X%1").arg(error.code());
    if (!error.localizedDescription().isEmpty())
        event += u':' + error.localizedDescription();
    record(parser, event);
}

void configure(BRTCSVParser &parser, const Options &options)
{
    parser.setDelimiter(options.delimiter);
    parser.setTrimSpaces(options.trimSpaces);
    parser.setBackslashEscapes(options.backslashEscapes);
    parser.setChunkSize(options.chunkSize);
}

std::unique_ptr<BRTCSVParser> readerOnBytes(const QByteArray &bytes, StringEncoding encoding)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    return BRTCSVParser::initWithStreamEncodingError(std::move(buffer), encoding, nullptr);
}

QString parseBytes(const QByteArray &bytes, const Options &options)
{
    auto parser = readerOnBytes(bytes, options.encoding);
    // A failed reader gives a fixed string instead of a trace, so tests can still compare strings.
    if (!parser)
        return QStringLiteral("no reader");
    // The parser holds a pointer to this local recorder, which stays alive until after `trace()`
    // is read.
    Recorder recorder;
    configure(*parser, options);
    parser->setParserDelegate(&recorder);
    parser->parse();
    return recorder.trace();
}

} // namespace CSVTrace
