/*
 * Tests that CSVReaderCheck::differenceFromReference tells a reader that is wrong in one known way
 * from the real reader, which it must let pass on the same input. readerRun drives the real parser
 * through a CSVTrace::Recorder and can cancel it inside a chosen event. Each case builds its wrong
 * reader from that same function by changing the input, the options or the recorded run. Every
 * case calls the check twice: the right run must give an empty difference, the wrong one a
 * non-empty one.
 */
#include "CSVReaderCheck.h"

#include "tabwright/platform/StringEncodings.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// The events a run recorded, and whether the callback cancelled the parse; `cancelled` is set only
// by that callback.
struct ReaderRun
{
    QStringList events;
    bool cancelled = false;
};

// The reader itself, with what it is told to read by and cancelled inside
// event `cancelAt` (none when negative).
ReaderRun readerRun(const QByteArray &input, const CSVTrace::Options &options, int cancelAt = -1)
{
    auto parser = CSVTrace::readerOnBytes(input, options.encoding);
    CSVTrace::configure(*parser, options);
    CSVTrace::Recorder recorder;
    ReaderRun run;
    // Counts events from 0, so `cancelAt` 4 cancels inside the fifth event, and the default -1
    // never matches because `seen` only grows.
    int seen = 0;
    // Captures by reference; `seen`, `run` and `recorder` all outlive `parse()`, which is the only
    // thing that calls this.
    recorder.onEvent = [&](BRTCSVParser *p, const QString &) {
        if (seen++ == cancelAt) {
            p->cancelParsing();
            run.cancelled = true;
        }
    };
    parser->setParserDelegate(&recorder);
    parser->parse();
    // Copied only after `parse()` has returned, so the list holds every event up to the end or the
    // cancel.
    run.events = recorder.events;
    return run;
}

CSVTrace::Options optionsWith(StringEncoding encoding, bool trimSpaces = false)
{
    CSVTrace::Options options;
    options.encoding = encoding;
    options.trimSpaces = trimSpaces;
    // Reads of three bytes split most fields and multi-byte characters of these short inputs
    // across reads.
    options.chunkSize = 3;
    return options;
}

QByteArray utf16LittleEndian(const QString &text)
{
    return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
}

// Each case is a reader known to be wrong in one way; the check must tell it
// from the reader, which it must let pass on the same input.
TEST(CSVReaderCheck, CatchesAWrongReaderInEveryWayItCompares)
{
    using Wrong = std::function<ReaderRun(const QByteArray &, const CSVTrace::Options &)>;
    struct Case
    {
        const char *name;
        QByteArray input;
        CSVTrace::Options options;
        Wrong wrongReader;
        int rightCancelAt = -1;
    };
    namespace E = StringEncodings;
    const QByteArray shiftJis("\x93\x8C,\x8B\x9E\n", 7);   // two kanji fields
    const Case cases[] = {
        {"reads UTF-16 in the other byte order", utf16LittleEndian(QStringLiteral("a,b\n")),
         optionsWith(E::UTF16LittleEndian),
         [](const QByteArray &input, CSVTrace::Options options) {
             // The same bytes taken in the other order give other characters, so the trace differs
             // from the reference.
             options.encoding = E::UTF16BigEndian;
             return readerRun(input, options);
         }},
        {"reads Shift JIS as Latin-1", shiftJis, optionsWith(E::ShiftJIS),
         [](const QByteArray &input, CSVTrace::Options options) {
             options.encoding = E::ISOLatin1;
             return readerRun(input, options);
         }},
        {"takes white space of other categories for text", QStringLiteral("\u3000a, b\u00A0\n").toUtf8(),
         optionsWith(E::UTF8, true),
         [](QByteArray input, const CSVTrace::Options &options) {
             // Each of these spaces is swapped for a letter that trimming keeps, so it shows up in
             // the fields the way it would if it were taken for text.
             input.replace(QStringLiteral("\u3000").toUtf8(), "x").replace(QStringLiteral("\u00A0").toUtf8(), "x");
             return readerRun(input, options);
         }},
        {"ends no line at a paragraph separator", QStringLiteral("a\u2029b,c").toUtf8(), optionsWith(E::UTF8),
         [](QByteArray input, const CSVTrace::Options &options) {
             // With the separator gone, `a` and `b` fall into one field of one line instead of two
             // lines.
             return readerRun(input.replace(QStringLiteral("\u2029").toUtf8(), "x"), options);
         }},
        {"keeps doubled quotes", QByteArray("\"say \"\"hi\"\"\",b\n"), optionsWith(E::UTF8),
         [](QByteArray input, const CSVTrace::Options &options) {
             // Each doubled quote is doubled again, so after undoubling, the field keeps two
             // quotes where the reference has one.
             return readerRun(input.replace("\"\"", "\"\"\"\""), options);
         }},
        {"loses a field before its cancel", QByteArray("a,b,c\nd,e\n"), optionsWith(E::UTF8),
         [](const QByteArray &input, const CSVTrace::Options &options) {
             // The run is cancelled inside event 4, and the recorded event at index 3 (the field
             // `b` for this input) is removed, so what comes before the cancel is no prefix of the
             // reference.
             ReaderRun run = readerRun(input, options, 4);
             run.events.removeAt(3);
             return run;
         },
         4},
        {"stops where nobody cancelled", QByteArray("a,b,c\nd,e\n"), optionsWith(E::UTF8),
         [](const QByteArray &input, const CSVTrace::Options &options) {
             ReaderRun run = readerRun(input, options, 4);
             // The run stopped early but claims to be complete, so the check compares it in full
             // and the short trace differs.
             run.cancelled = false;
             return run;
         },
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ReaderRun right = readerRun(c.input, c.options, c.rightCancelAt);
        EXPECT_EQ(CSVReaderCheck::differenceFromReference(c.input, c.options, right.events, right.cancelled), QString());
        const ReaderRun wrong = c.wrongReader(c.input, c.options);
        EXPECT_NE(CSVReaderCheck::differenceFromReference(c.input, c.options, wrong.events, wrong.cancelled), QString());
    }
}

} // namespace
