// libFuzzer target for the CSV reader. The first two bytes choose the chunk
// size, delimiter, trimming, encoding, dialect (whether a backslash escapes)
// and an event to cancel at; the rest is
// the input. Checks the order of events on every input and that the events
// equal those of the plain reference reader of the tests, in every encoding
// (a cancelled run: up to the cancel), so no character can go missing.
#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "CSVReaderCheck.h"
#include "CSVTrace.h"
#include "tabwright/platform/StringEncodings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, QString trace)
{
    // A NUL in a field would cut the message short.
    trace.replace(QChar(0), QStringLiteral("\\0"));
    std::fprintf(stderr, "invariant broken: %s\ntrace: %s\n", what, qPrintable(trace));
    std::abort();
}

// Checks the grammar S (L F* E)* [L F*] (D | X) while the events come.
class CheckingRecorder : public CSVTrace::Recorder
{
public:
    int cancelAt = -1;
    bool cancelled = false;

    void check(BRTCSVParser *parser)
    {
        const QStringList &e = events;
        if (e.isEmpty() || e.first() != "S")
            fail("no start of document", trace());
        if (e.count("S") != 1)
            fail("start of document twice", trace());
        const QString &last = e.last();
        if (last != "D" && !last.startsWith(u'X'))
            fail("no end of document", trace());
        if (e.count("D") + std::count_if(e.begin(), e.end(), [](const QString &s) { return s.startsWith(u'X'); }) != 1)
            fail("more than one end", trace());
        quint64 line = 0;
        bool open = false;
        QStringList lineFields;
        for (int i = 1; i + 1 < e.size(); ++i) {
            const QString &event = e[i];
            if (event.startsWith(u'L')) {
                if (open || event.mid(1).toULongLong() != ++line)
                    fail("line start out of order", trace());
                open = true;
                lineFields.clear();
            } else if (event.startsWith(u'E')) {
                // "E<line>q": the line was one empty field in quotes.
                QStringView number = QStringView(event).mid(1);
                const bool quotedEmptyField = number.endsWith(u'q');
                if (quotedEmptyField)
                    number.chop(1);
                if (!open || number.toULongLong() != line)
                    fail("line end out of order", trace());
                if (quotedEmptyField && lineFields != QStringList{QStringLiteral("F:")})
                    fail("a line marked as one quoted empty field holds other fields", trace());
                open = false;
            } else if (event.startsWith(QStringLiteral("F:"))) {
                if (!open)
                    fail("field outside a line", trace());
                lineFields.append(event);
            } else {
                fail("unknown event", trace());
            }
        }
        if (open && !cancelled)
            fail("line left open without a cancel", trace());
        if ((last == "D") == parser->error().has_value())
            fail("error state does not match the last event", trace());
        if (parser->encodingErrorOccured() && last != QStringLiteral("X1:unable to interpret current chunk as a string")
            && !cancelled)
            fail("encoding error without its failure", trace());
    }
};

const quint64 kChunkSizes[] = {1, 2, 3, 7, 64, 1000, 4096, 16384};
// The second four are characters that segmentation would join to their
// neighbours: a combining mark, a joiner, a prepend character, and one whose
// code equals a UTF-8 lead byte.
const char16_t *const kDelimiters[] = {u",", u";", u"\t", u"|", u"\u0301", u"\u200D", u"\u0600", u"\u00E6"};
const StringEncoding kEncodings[] = {
    StringEncodings::UTF8, StringEncodings::UTF8, StringEncodings::UTF8, StringEncodings::UTF8,
    StringEncodings::UTF16, StringEncodings::UTF16LittleEndian, StringEncodings::UTF32,
    StringEncodings::ISOLatin1, StringEncodings::WindowsCP1252, StringEncodings::ShiftJIS,
    StringEncodings::GB18030, StringEncodings::MacOSRoman, StringEncodings::ASCII,
    StringEncodings::UTF16BigEndian, StringEncodings::UTF32LittleEndian, 0xDEADBEEF,
};

// The events of a reader limited to bytes [begin, end) of `input`, line
// numbers left out (a later piece counts its lines from 1).
QStringList pieceEvents(const QByteArray &input, const CSVTrace::Options &options, qsizetype begin, qsizetype end,
                        bool last, bool *endedAfterLineBreak)
{
    auto parser = CSVTrace::readerOnBytes(input, options.encoding);
    CSVTrace::configure(*parser, options);
    parser->setByteRange(begin, end, last);
    CSVTrace::Recorder recorder;
    parser->setParserDelegate(&recorder);
    parser->parse();
    *endedAfterLineBreak = parser->endedAfterLineBreak();
    QStringList events;
    for (const QString &event : recorder.events)
        events << (event.startsWith(u'L') || event.startsWith(u'E') ? event.left(1) : event);
    return events;
}

// Reading in two pieces cut after a line feed past the middle gives the
// events of reading at once whenever the first piece ends in the state the
// second assumes.
void checkPieces(const QByteArray &input, const CSVTrace::Options &options, const QStringList &whole)
{
    const qsizetype lineFeed = input.indexOf('\n', input.size() / 2);
    if (lineFeed < 0 || lineFeed + 1 >= input.size())
        return;
    const qsizetype cut = lineFeed + 1;
    bool firstEnded = false;
    bool lastEnded = false;
    QStringList first = pieceEvents(input, options, 0, cut, false, &firstEnded);
    if (!firstEnded)
        return;
    const QStringList second = pieceEvents(input, options, cut, input.size(), true, &lastEnded);
    first.removeLast();   // the first piece's end of document
    first += second.mid(1);   // ... and the second's start
    QStringList expected;
    for (const QString &event : whole)
        expected << (event.startsWith(u'L') || event.startsWith(u'E') ? event.left(1) : event);
    if (first != expected)
        fail(qPrintable("two pieces differ from reading at once, which gives " + expected.join(u'|')),
             first.join(u'|'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t config = data[0];
    const uint8_t more = data[1];
    CSVTrace::Options options;
    options.chunkSize = kChunkSizes[config & 7];
    options.delimiter = QString::fromUtf16(kDelimiters[((config >> 3) & 3) | ((config >> 4) & 4)]);
    options.trimSpaces = config & 0x20;
    options.encoding = kEncodings[more & 15];
    // Half the runs read backslashes as ordinary characters.
    options.backslashEscapes = !((more >> 4) & 1);
    const int cancelAt = (more >> 4) >= 12 ? (more >> 4) - 10 : -1;   // a quarter of the runs cancel
    const QByteArray input(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    auto parser = CSVTrace::readerOnBytes(input, options.encoding);
    if (!parser)
        fail("no reader on a memory buffer", {});
    CSVTrace::configure(*parser, options);
    CheckingRecorder recorder;
    int seen = 0;
    recorder.onEvent = [&](BRTCSVParser *p, const QString &event) {
        // Cancelling inside the last event has nothing left to stop.
        if (seen++ == cancelAt && event != "D" && !event.startsWith(u'X')) {
            p->cancelParsing();
            recorder.cancelled = true;
        }
    };
    parser->setParserDelegate(&recorder);
    parser->parse();
    recorder.check(parser.get());

    const QString difference =
        CSVReaderCheck::differenceFromReference(input, options, recorder.events, recorder.cancelled);
    if (!difference.isEmpty())
        fail("the reader and the reference differ", difference);
    // Pieces are cut after a line feed byte, which is one only in UTF-8.
    if (options.encoding == StringEncodings::UTF8 && cancelAt < 0 && (config & 0x80))
        checkPieces(input, options, recorder.events);
    return 0;
}
