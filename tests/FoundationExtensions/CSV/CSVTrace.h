// Test helpers for the CSV reader: a delegate that writes the events as one
// string such as "S|L1|F:a|F:b|E1|D", and runners that parse bytes with it.
// A failure ends the trace with "X<code>" and, when there is one, ":<text>".
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace CSVTrace {

// Field texts show CR, LF, TAB and '|' escaped so that a trace stays on one line.
QString escapeField(const QString &field);
// "E<line>", with "q" after it for a line of one empty field that was
// enclosed in quotes (`""` alone on a line: a row, where a blank line is none).
QString lineEndEvent(quint64 line, const QStringList &fields, bool hadQuotedField);

class Recorder : public BRTCSVParserDelegate
{
public:
    QStringList events;
    quint64 lineEndCount = 0;
    // Runs after each event is recorded, e.g. to cancel.
    std::function<void(BRTCSVParser *, const QString &event)> onEvent;

    QString trace() const { return events.join(u'|'); }

    void parserDidStartDocument(BRTCSVParser *parser, const QString &csvFile) override;
    void parserDidStartLine(BRTCSVParser *parser, quint64 line) override;
    void parserDidReadField(BRTCSVParser *parser, const QString &field) override;
    void parserDidEndLine(BRTCSVParser *parser, quint64 line) override;
    void parserDidEndDocument(BRTCSVParser *parser, const QString &csvFile) override;
    void parserDidFailWithError(BRTCSVParser *parser, const Error &error) override;

private:
    void record(BRTCSVParser *parser, const QString &event);

    QStringList m_lineFields;
};

struct Options
{
    QString delimiter = QStringLiteral(",");
    bool trimSpaces = false;
    bool backslashEscapes = true;
    quint64 chunkSize = 16384;
    StringEncoding encoding = 4;
};

// Gives `parser` the delimiter, trimming, escaping and chunk size of `options`.
void configure(BRTCSVParser &parser, const Options &options);

// A reader on `bytes` held in memory.
std::unique_ptr<BRTCSVParser> readerOnBytes(const QByteArray &bytes, StringEncoding encoding = 4);

// Parses `bytes` from a memory device and answers the trace.
QString parseBytes(const QByteArray &bytes, const Options &options = {});

// Shorthand for UTF-8 text.
inline QString parseText(const QString &text, const Options &options = {})
{
    return parseBytes(text.toUtf8(), options);
}

} // namespace CSVTrace
