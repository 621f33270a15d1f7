/*
 * Checks the reader against whole event traces in CSVTrace's notation: S for the start of the
 * document, Ln and En for the start and end of line n (En carries a q when the line was a lone
 * pair of quotes), F: followed by each field's text, D for the end, and X with a code and a reason
 * for a failure. Most groups go through expectTraces, which reads each input twice: once at the
 * default chunk size and once a byte at a time. The other groups drive a BRTCSVParser directly,
 * with a CSVTrace::Recorder as its delegate, and then check what the reader keeps after a parse:
 * the comment count, the delimiter, the error, the detected line end and the encoding flag. The
 * failure, cancel and restart tests show that a failing read still finishes the open line before
 * X, and that parse can be called again on the same reader.
 */
#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "CSVReferenceReader.h"
#include "CSVTrace.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/TextEncoder.h"
#include "TestSupport.h"
#include "TestWatchdog.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

using namespace tabwright;

using CSVTrace::Options;
using CSVTrace::parseBytes;
using CSVTrace::parseText;

namespace {

// The last event when bytes cannot be decoded: code 1 with the reader's reason, written after the
// events of the lines that were complete.
const char *const kDecodeFailure = "X1:unable to interpret current chunk as a string";

// One expected trace. The name labels a failing expectation, input is given as text, and expected
// is the whole trace including S and D.
struct TraceCase
{
    const char *name;
    QString input;
    QString expected;
    // The cases write Options{";"}, which shows the delimiter is the first member; a default
    // Options reads with a comma and lets a backslash escape.
    Options options = {};
};

// Each read takes milliseconds: one that never ends (a step that takes no
// byte) fails within seconds.
void expectTraces(const std::vector<TraceCase> &cases)
{
    // The limit covers the whole loop of cases, so a reader that makes no progress fails here
    // instead of hanging the suite.
    TestWatchdog::limitThisTest(std::chrono::seconds(10));
    for (const TraceCase &c : cases) {
        EXPECT_EQ(parseText(c.input, c.options), c.expected) << c.name;
        // The same input read one byte at a time gives the same events.
        Options tiny = c.options;
        // A chunk of one byte puts every byte on a read boundary, so a CR LF pair, a multi-byte
        // character or a doubled quote is split between reads; the trace must not change.
        tiny.chunkSize = 1;
        EXPECT_EQ(parseText(c.input, tiny), c.expected) << c.name << " (1-byte chunks)";
    }
}

// Default options with trimSpaces set, for cases that expect white space cut from both ends of
// each field.
Options withTrim()
{
    Options options;
    options.trimSpaces = true;
    return options;
}

} // namespace

TEST(CSVReaderTrace, LinesAndFields)
{
    // A trailing delimiter adds an empty last field ("a," gives F:a|F:), a final line break adds
    // no line, and empty input gives no line at all, only S|D.
    expectTraces({
        {"empty input", "", "S|D"},
        {"no final line break", "a,b", "S|L1|F:a|F:b|E1|D"},
        {"final line break", "a,b\n", "S|L1|F:a|F:b|E1|D"},
        {"trailing delimiter", "a,", "S|L1|F:a|F:|E1|D"},
        {"trailing delimiter, line break", "a,\n", "S|L1|F:a|F:|E1|D"},
        {"leading delimiter", ",a", "S|L1|F:|F:a|E1|D"},
        {"two delimiters alone", ",,", "S|L1|F:|F:|F:|E1|D"},
        {"input begins with a line break", "\na", "S|L1|F:|E1|L2|F:a|E2|D"},
        {"NUL is data", QString::fromUtf8("a\0b,c", 5), QString::fromUtf8("S|L1|F:a\0b|F:c|E1|D", 19)},
        {"semicolon delimiter", "a;b,c", "S|L1|F:a|F:b,c|E1|D", Options{";"}},
        {"TAB delimiter", "a\tb", "S|L1|F:a|F:b|E1|D", Options{"\t"}},
    });
}

TEST(CSVReaderTrace, BlankLinesAndComments)
{
    // A blank line between lines adds no line, but a blank line just before the end shows up as a
    // line of one empty field; a # at the start of a line after a plain line end makes a comment,
    // while after a blank line it is data.
    expectTraces({
        {"blank line vanishes", "a\n\nb\n", "S|L1|F:a|E1|L2|F:b|E2|D"},
        {"blank line at the end", "a\n\n", "S|L1|F:a|E1|L2|F:|E2|D"},
        {"CR only", "a\rb\r", "S|L1|F:a|E1|L2|F:b|E2|D"},
        {"CR LF is one line break", "a\r\nb\r\n", "S|L1|F:a|E1|L2|F:b|E2|D"},
        {"comment line", "#note,x\na", "S|L1|F:a|E1|D"},
        {"comment after CR LF", "a\r\n#c\r\nb", "S|L1|F:a|E1|L2|F:b|E2|D"},
        {"# after a blank line is data", "a\n\n#c\n", "S|L1|F:a|E1|L2|F:#c|E2|D"},
        {"# inside a line is data", "a#b,#", "S|L1|F:a#b|F:#|E1|D"},
        {"# with a mark is data", QString::fromUtf8("#\u0301x"), QString::fromUtf8("S|L1|F:#\u0301x|E1|D")},
        {"comment to the end of input", "a\n#c", "S|L1|F:a|E1|D"},
    });
}

// A line of one empty field is a blank line unless its field was quoted:
// `""` alone on a line is a row of one empty field, which the line's end
// tells ("q"), on every path of the reader and after every kind of line end.
TEST(CSVReaderTrace, APairOfQuotesAloneIsALineOfOneEmptyField)
{
    // With trimming, quoted spaces leave an empty field that still counts as quoted; two fields on
    // a line, or one followed by a delimiter, do not get the q mark.
    expectTraces({
        {"between lines", "a\n\"\"\nb\n", "S|L1|F:a|E1|L2|F:|E2q|L3|F:b|E3|D"},
        {"after CR LF", "a\r\n\"\"\r\nb", "S|L1|F:a|E1|L2|F:|E2q|L3|F:b|E3|D"},
        {"after CR", "a\r\"\"\rb", "S|L1|F:a|E1|L2|F:|E2q|L3|F:b|E3|D"},
        {"first line", "\"\"\na", "S|L1|F:|E1q|L2|F:a|E2|D"},
        {"without a final line end", "a\n\"\"", "S|L1|F:a|E1|L2|F:|E2q|D"},
        {"after a blank line", "a\n\n\"\"\nb", "S|L1|F:a|E1|L2|F:|E2q|L3|F:b|E3|D"},
        {"blank lines stay blank", "\na\n\n", "S|L1|F:|E1|L2|F:a|E2|L3|F:|E3|D"},
        {"quoted spaces trimmed away", "a\n\"  \"\n", "S|L1|F:a|E1|L2|F:|E2q|D", withTrim()},
        {"not a lone field", "\"\",\"\"\n\"\",\n", "S|L1|F:|F:|E1|L2|F:|F:|E2|D"},
        {"the mark is of its own line", "\"a\"\n\n", "S|L1|F:a|E1|L2|F:|E2|D"},
    });
    // The same text in three encodings checks the q mark whether the reader starts from decoded
    // text or from UTF-8 bytes, after CR LF and before a blank line.
    for (const StringEncoding encoding : {StringEncodings::UTF16, StringEncodings::ISOLatin1, StringEncodings::UTF8}) {
        Options options;
        options.encoding = encoding;
        QByteArray bytes;
        // The test stops if the text cannot be encoded, since the bytes would then prove nothing.
        ASSERT_TRUE(TextEncoder(encoding).encode(QStringLiteral("x\r\n\"\"\r\n\r\ny"), bytes, true));
        EXPECT_EQ(parseBytes(bytes, options), "S|L1|F:x|E1|L2|F:|E2q|L3|F:y|E3|D") << encoding;
    }
}

TEST(CSVReaderTrace, CountsTheCommentLinesItSkips)
{
    const struct
    {
        const char *input;
        quint64 comments;
    } cases[] = {{"a\nb\n", 0}, {"#1,x\na\n#2,y\n", 2}, {"a#b\n\n#c\n", 0}, {"#only", 1}};
    for (const auto &c : cases) {
        // A reader built on a string; commentLineCount is read only after parse has run over it.
        std::unique_ptr<BRTCSVParser> parser =
            BRTCSVParser::initWithCSVStringEncodingError(QString::fromUtf8(c.input), StringEncodings::UTF8, nullptr);
        ASSERT_TRUE(parser);
        CSVTrace::Recorder recorder;
        parser->setParserDelegate(&recorder);
        parser->parse();
        EXPECT_EQ(parser->commentLineCount(), c.comments) << c.input;
    }
}

TEST(CSVReaderTrace, EveryLineBreakCharacterEndsALine)
{
    // LF, CR, vertical tab, form feed, NEL, line separator and paragraph separator; the int cast
    // prints the code of a failing character.
    for (const char16_t lineBreak : {u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'}) {
        const QString input = QStringLiteral("a") + QChar(lineBreak) + QStringLiteral("b");
        EXPECT_EQ(parseText(input), "S|L1|F:a|E1|L2|F:b|E2|D") << int(lineBreak);
    }
}

TEST(CSVReaderTrace, QuotesAndEscapes)
{
    // The trace writes a line break inside a field as \n, so "F:a,b\\nc" is a field holding a real
    // line break. Four quotes give one quote and no q mark. An escaped character keeps its
    // backslash, and an unclosed quote stays in the field text.
    expectTraces({
        {"quoted delimiter, line break, doubled quote", "\"a,b\nc\"\"d\",e", "S|L1|F:a,b\\nc\"d|F:e|E1|D"},
        {"quoted field begins with the delimiter", "\",a\",b", "S|L1|F:,a|F:b|E1|D"},
        {"two quotes", "\"\"", "S|L1|F:|E1q|D"},
        {"four quotes", "\"\"\"\"", "S|L1|F:\"|E1|D"},
        {"quote opens a stretch mid-field", "ab\"c,d\"e", "S|L1|F:ab\"c,d\"e|E1|D"},
        {"backslash stays", "a\\,b", "S|L1|F:a\\,b|E1|D"},
        {"escaped quote inside quotes", "\"a\\\"b\",c", "S|L1|F:a\\\"b|F:c|E1|D"},
        {"escaped line break keeps the escape pending", "a\\\n,b\nc", "S|L1|F:a\\\\n,b|E1|L2|F:c|E2|D"},
        {"lone quote at the end", "a,\"", "S|L1|F:a|F:|E1|D"},
        {"lone quote before line breaks", "\"\n\n", "S|L1|F:|E1q|D"},
        {"unclosed quote runs to the end", "\"abc\nd", "S|L1|F:\"abc\\nd|E1|D"},
        {"quote after CR LF inside quotes", "\"a\r\n\"", "S|L1|F:a\\r\\n|E1|D"},
    });
}

// Files written the common way, where a backslash is an ordinary character:
// JSON in a cell (as Python's csv module writes it), a Windows path ending
// in a backslash before the delimiter, the line end or a quote.
TEST(CSVReaderTrace, ABackslashIsOrdinaryWhereItEscapesNothing)
{
    // A backslash is read as data here; every other case in the file keeps the default, where it
    // escapes.
    Options plain;
    plain.backslashEscapes = false;
    // One quoted cell whose doubled quotes stand for single ones, with a backslash right before a
    // doubled quote; read plainly, it gives {"k":"v\"w"}.
    const QString json = "\"{\"\"k\"\":\"\"v\\\"\"w\"\"}\"";
    expectTraces({
        {"JSON rows", json + "\n" + json + "\n" + json + "\n" + json + "\n",
         "S|L1|F:{\"k\":\"v\\\"w\"}|E1|L2|F:{\"k\":\"v\\\"w\"}|E2|L3|F:{\"k\":\"v\\\"w\"}|E3|"
         "L4|F:{\"k\":\"v\\\"w\"}|E4|D",
         plain},
        {"path before the delimiter", "C:\\temp\\,one\n", "S|L1|F:C:\\temp\\|F:one|E1|D", plain},
        {"path before the line end", "one,C:\\temp\\\r\ntwo", "S|L1|F:one|F:C:\\temp\\|E1|L2|F:two|E2|D", plain},
        {"quoted path", "\"C:\\temp\\\",\"a\\\"\"b\"", "S|L1|F:C:\\temp\\|F:a\\\"b|E1|D", plain},
        {"backslash opening a field", "\\,\\\\\n", "S|L1|F:\\|F:\\\\|E1|D", plain},
    });
    // The same JSON rows where a backslash escapes: the escaped quote leaves
    // a quoted stretch open over the next line, as files were read before.
    EXPECT_EQ(parseText(json + "\n" + json + "\n" + json + "\n" + json + "\n").count(QStringLiteral("|E")), 2);
}

TEST(CSVReaderTrace, TrimmingSpaces)
{
    // With trimming, spaces and tabs go from both ends, even inside quotes; a quote after leading
    // spaces does not open a quoted field, so the quotes stay as data.
    expectTraces({
        {"no trimming by default", " a ,b", "S|L1|F: a |F:b|E1|D"},
        {"trimmed", " a ,\tb\t", "S|L1|F:a|F:b|E1|D", withTrim()},
        {"spaces inside quotes trimmed too", "\" a \",b", "S|L1|F:a|F:b|E1|D", withTrim()},
        {"spaces before the opening quote keep the quotes", "  \"a\"  ,b", "S|L1|F:\"a\"|F:b|E1|D", withTrim()},
    });
}

TEST(CSVReaderTrace, MarksJoinedToTheDelimiterBeginTheNextField)
{
    // A mark after the delimiter goes to the next field; inside quotes, or after an escaped
    // delimiter, the delimiter and its mark stay in one field.
    expectTraces({
        {"after a field", QString::fromUtf8("a,\u0301b"), QString::fromUtf8("S|L1|F:a|F:\u0301b|E1|D")},
        {"after an empty field", QString::fromUtf8(",\u0301"), QString::fromUtf8("S|L1|F:|F:\u0301|E1|D")},
        {"inside quotes kept whole", QString::fromUtf8("\"a,\u0301\""), QString::fromUtf8("S|L1|F:a,\u0301|E1|D")},
        {"escaped delimiter kept whole", QString::fromUtf8("a\\,\u0301b"), QString::fromUtf8("S|L1|F:a\\,\u0301b|E1|D")},
    });
}

// A delimiter that segmentation would join to the text around it is still a
// character of its own, and what follows it is acted on.
TEST(CSVReaderTrace, JoiningDelimitersStandAlone)
{
    // Options whose only set member is the delimiter, built from a UTF-16 literal.
    const auto with = [](const char16_t *delimiter) { return Options{QString::fromUtf16(delimiter)}; };
    expectTraces({
        {"combining mark after a letter", QStringLiteral("a\u0301b"), "S|L1|F:a|F:b|E1|D", with(u"\u0301")},
        {"quote after a combining mark", QStringLiteral("x\u0301\"q\u0301r\"\u0301s"), QStringLiteral("S|L1|F:x|F:q\u0301r|F:s|E1|D"), with(u"\u0301")},
        {"second delimiter after a combining mark", QStringLiteral("a\u0301\u0301b"), "S|L1|F:a|F:|F:b|E1|D", with(u"\u0301")},
        {"backslash after a combining mark", QStringLiteral("a\u0301\\\u0301b"), QStringLiteral("S|L1|F:a|F:\\\u0301b|E1|D"), with(u"\u0301")},
        {"joiner between emoji", QStringLiteral("\U0001F600\u200D\U0001F600"), QStringLiteral("S|L1|F:\U0001F600|F:\U0001F600|E1|D"),
         with(u"\u200D")},
        {"quote after a prepend character", QStringLiteral("a\u0600\"b\u0600c\""), QStringLiteral("S|L1|F:a|F:b\u0600c|E1|D"), with(u"\u0600")},
        {"prepend character before a line break", QStringLiteral("a\u0600\nb"), "S|L1|F:a|F:|E1|L2|F:b|E2|D", with(u"\u0600")},
        {"comma after a prepend character", QStringLiteral("\u0600,b"), QStringLiteral("S|L1|F:\u0600|F:b|E1|D"), with(u",")},
    });
}

// Characters of four bytes in UTF-8 (first byte F0): one that joins the
// next character as a prepend one does (U+110BD), and others that join
// nothing.
TEST(CSVReaderTrace, CharactersOfFourBytes)
{
    // U+110BD takes the quote after it, so that quote opens nothing. In "a\U000110BD\"b,c\"\nd"
    // the comma splits the line, then the quote after c opens a stretch that is never closed and
    // runs over the line feed, giving the field c"\nd.
    expectTraces({
        {"quoted, with a delimiter", QStringLiteral("\"\U0001F600,\U00010348\",x"), QStringLiteral("S|L1|F:\U0001F600,\U00010348|F:x|E1|D")},
        {"after a quoted stretch", QStringLiteral("\"\U0001F600,\U00010348\"\U0001F600,x"), QStringLiteral("S|L1|F:\"\U0001F600,\U00010348\"\U0001F600|F:x|E1|D")},
        {"before a line separator", QStringLiteral("\U0001F600\u2028\U00010348"), QStringLiteral("S|L1|F:\U0001F600|E1|L2|F:\U00010348|E2|D")},
        {"trimmed", QStringLiteral(" \U0001F600 ,\U000110BD "), QStringLiteral("S|L1|F:\U0001F600|F:\U000110BD|E1|D"), withTrim()},
        {"prepend before a comma", QStringLiteral("\U000110BD,b"), QStringLiteral("S|L1|F:\U000110BD|F:b|E1|D")},
        {"prepend before a line feed", QStringLiteral("a\U000110BD\nb"), QStringLiteral("S|L1|F:a\U000110BD|E1|L2|F:b|E2|D")},
        {"prepend takes the quote after it", QStringLiteral("a\U000110BD\"b,c\"\nd"), QStringLiteral("S|L1|F:a\U000110BD\"b|F:c\"\\nd|E1|D")},
    });
}

TEST(CSVReaderTrace, ByteOrderMarks)
{
    // "a,b" in four byte orders, each without a mark.
    const QByteArray utf16le("a\0,\0b\0", 6);
    const QByteArray utf16be("\0a\0,\0b", 6);
    const QByteArray utf32le("a\0\0\0,\0\0\0b\0\0\0", 12);
    const QByteArray utf32be("\0\0\0a\0\0\0,\0\0\0b", 12);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        StringEncoding encoding;
        QString expected;
    };
    const QString ab = "S|L1|F:a|F:b|E1|D";
    // Only the first UTF-8 mark is dropped, so the second one stays as U+FEFF. UTF-16 with no mark
    // is read big-endian, and an explicit little-endian encoding keeps the mark as data.
    const Case cases[] = {
        {"UTF-8 mark dropped", "\xEF\xBB\xBF" "a,b", StringEncodings::UTF8, ab},
        {"only the first UTF-8 mark is dropped", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", StringEncodings::UTF8,
         QString::fromUtf8("S|L1|F:\uFEFFa|E1|D")},
        {"UTF-16 FF FE", "\xFF\xFE" + utf16le, StringEncodings::UTF16, ab},
        {"UTF-16 FE FF", "\xFE\xFF" + utf16be, StringEncodings::UTF16, ab},
        {"UTF-16 without a mark is big-endian", utf16be, StringEncodings::UTF16, ab},
        {"UTF-32 FF FE 00 00", QByteArray("\xFF\xFE\0\0", 4) + utf32le, StringEncodings::UTF32, ab},
        {"UTF-32 00 00 FE FF", QByteArray("\0\0\xFE\xFF", 4) + utf32be, StringEncodings::UTF32, ab},
        {"UTF-16 input shorter than a mark", QByteArray("\0a", 2), StringEncodings::UTF16, "S|L1|F:a|E1|D"},
        {"UTF-32 empty input", "", StringEncodings::UTF32, "S|D"},
        {"explicit little-endian keeps the mark", "\xFF\xFE" + utf16le, StringEncodings::UTF16LittleEndian,
         QString::fromUtf8("S|L1|F:\uFEFFa|F:b|E1|D")},
    };
    for (const Case &c : cases) {
        // With one-byte chunks the mark itself is split between reads.
        for (quint64 chunkSize : {1ull, 16384ull}) {
            Options options;
            options.encoding = c.encoding;
            options.chunkSize = chunkSize;
            EXPECT_EQ(parseBytes(c.bytes, options), c.expected) << c.name << " chunk " << chunkSize;
        }
    }
}

TEST(CSVReaderDelimiter, RefusesWithExactReasonsAndStaysUnchanged)
{
    auto parser = BRTCSVParser::initWithCSVStringEncodingError("a;b", StringEncodings::UTF8, nullptr);
    ASSERT_TRUE(parser);
    parser->setDelimiter(";");
    // More than one character, nothing, line break characters, the comment sign, the quote and the
    // backslash are all refused; each time the exact reason comes with the exception and ";"
    // stays.
    for (const QString &refused : {QString("ab"), QString(""), QString("\n"), QString("\r"), QString("#"),
                                   QString("\""), QString("\\"), QString::fromUtf8("\u2028")}) {
        try {
            parser->setDelimiter(refused);
            // Reached only if setDelimiter returned without throwing.
            ADD_FAILURE() << "accepted " << refused.toStdString();
        } catch (const ProgrammerError &e) {
            EXPECT_EQ(e.name(), "NSInvalidArgumentException");
            EXPECT_EQ(e.reason(), refused + " cannot be used as a delimiter");
        }
        EXPECT_EQ(parser->delimiter(), ";");
    }

    // The exception is caught inside the callback and never reaches parse, so the reason is kept
    // on the recorder and checked afterwards.
    struct DuringParse : CSVTrace::Recorder
    {
        QString reason;
    } recorder;
    // Called with each event name; on L1 it tries to change the separator while the parse is
    // running.
    recorder.onEvent = [&recorder](BRTCSVParser *p, const QString &event) {
        if (event != "L1")
            return;
        try {
            p->setSeparatorType(BRTCSVSeparatorTab);
        } catch (const ProgrammerError &e) {
            recorder.reason = e.reason();
        }
    };
    parser->setParserDelegate(&recorder);
    parser->parse();
    EXPECT_EQ(recorder.reason, "You cannot set a delimiter after parsing has started");
    // The refused change leaves the running parse alone: the semicolon still splits "a;b".
    EXPECT_EQ(recorder.trace(), "S|L1|F:a|F:b|E1|D");
    EXPECT_EQ(parser->delimiter(), ";");
    // Once parse has returned, the same change is accepted.
    parser->setSeparatorType(BRTCSVSeparatorTab); // allowed again between parses
    EXPECT_EQ(parser->separatorType(), BRTCSVSeparatorTab);
}

TEST(CSVReaderDelimiter, SeparatorTypes)
{
    auto parser = BRTCSVParser::initWithCSVStringEncodingError("", StringEncodings::UTF8, nullptr);
    ASSERT_TRUE(parser);
    // A new reader reads with a comma. NotFound as a type leaves the delimiter as it was, and a
    // delimiter that matches no type reads back as NotFound.
    EXPECT_EQ(parser->separatorType(), BRTCSVSeparatorComma);
    parser->setSeparatorType(BRTCSVSeparatorSemicolon);
    EXPECT_EQ(parser->delimiter(), ";");
    parser->setSeparatorType(NotFound);
    EXPECT_EQ(parser->delimiter(), ";");
    parser->setDelimiter("|");
    EXPECT_EQ(parser->separatorType(), NotFound);
}

TEST(CSVReaderFailure, InvalidBytesAfterManyValidOnesReportEveryLineFirst)
{
    QByteArray bytes;
    int lines = 0;
    while (bytes.size() < 100000) {
        // Each row is one line, because its line break lies inside quotes, and each row holds a
        // two-byte é; the loop stops after about 100000 bytes.
        bytes += QByteArray::number(lines++) + ",\"q\nx\",t\xC3\xA9\n";
    }
    bytes += "tail,\xFF" "after\nmore\n";
    for (quint64 chunkSize : {7ull, 16384ull}) {
        auto parser = CSVTrace::readerOnBytes(bytes);
        CSVTrace::Recorder recorder;
        parser->setParserDelegate(&recorder);
        parser->setChunkSize(chunkSize);
        parser->parse();
        // Every row plus the tail line ends before the failure, which makes lines + 1 line ends.
        EXPECT_EQ(recorder.lineEndCount, quint64(lines + 1));
        const QStringList tail = recorder.events.mid(recorder.events.size() - 5);
        // The last five events: the tail line's start, F:tail, an empty field where the bad byte
        // stood, the line's end, and then the failure.
        EXPECT_EQ(tail.join(u'|'), QStringLiteral("L%1|F:tail|F:|E%1|").arg(lines + 1) + kDecodeFailure);
        EXPECT_TRUE(parser->encodingErrorOccured());
        ASSERT_TRUE(parser->error());
        EXPECT_EQ(parser->error()->domain(), "net.brightmoor.net");
        EXPECT_EQ(parser->error()->code(), 1);
        // Apart from the counts, the whole trace must equal the reference reader's trace on the
        // same bytes.
        EXPECT_EQ(recorder.trace(), CSVReference::trace(bytes));
    }
}

TEST(CSVReaderFailure, IncompleteLastCharacterIsAnError)
{
    for (quint64 chunkSize : {1ull, 2ull, 16384ull}) {
        Options options;
        options.chunkSize = chunkSize;
        auto parser = CSVTrace::readerOnBytes("a,b\xC3");
        CSVTrace::Recorder recorder;
        parser->setParserDelegate(&recorder);
        parser->setChunkSize(chunkSize);
        parser->parse();
        EXPECT_EQ(recorder.trace(), QStringLiteral("S|L1|F:a|F:b|E1|") + kDecodeFailure);
        EXPECT_TRUE(parser->encodingErrorOccured());
    }
}

TEST(CSVReaderFailure, UnopenableFile)
{
    Error error;
    // A file that cannot be opened gives no reader, and the error is filled in with code 1 and
    // this description.
    EXPECT_FALSE(BRTCSVParser::initWithContentsOfCSVFileEncodingError(TestSupport::scratchDirectory() + "/missing.csv",
                                                                      StringEncodings::UTF8, &error));
    EXPECT_EQ(error.domain(), "net.brightmoor.net");
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(error.localizedDescription(), "Unable to open file for reading");

    // A string that cannot be put into the encoding is refused with the same description.
    EXPECT_FALSE(BRTCSVParser::initWithCSVStringEncodingError(QString::fromUtf8("é"), StringEncodings::ASCII, &error));
    EXPECT_EQ(error.localizedDescription(), "Unable to open file for reading");
}

TEST(CSVReaderFailure, UnencodableStringNamesTheCharacter)
{
    Error error;
    EXPECT_FALSE(BRTCSVParser::initWithCSVStringEncodingError(QString::fromUtf8("ab,c\nd中"), StringEncodings::ASCII, &error));
    EXPECT_EQ(error.domain(), "net.brightmoor.net");
    EXPECT_EQ(error.code(), 1);
    ASSERT_NE(error.underlyingError(), nullptr);
    // The underlying error names the character that ASCII cannot hold, in quotes and with its code
    // point.
    EXPECT_TRUE(error.underlyingError()->localizedDescription().contains(QString::fromUtf8("“中” (U+4E2D)")))
        << error.underlyingError()->localizedDescription().toStdString();
}

TEST(CSVReaderFailure, FileGoneBeforeARestartIsReported)
{
    const QString path = TestSupport::writeScratchFile("gone.csv", "a,b\n");
    auto parser = BRTCSVParser::initWithContentsOfCSVFileEncodingError(path, StringEncodings::UTF8, nullptr);
    ASSERT_TRUE(parser);
    CSVTrace::Recorder first;
    parser->setParserDelegate(&first);
    parser->parse();
    EXPECT_EQ(first.trace(), "S|L1|F:a|F:b|E1|D");
    // Removing the file between the two parses makes the second parse fail at its start: S, then
    // X1, with no D. This shows the file is opened again on each parse.
    QFile::remove(path);
    CSVTrace::Recorder second;
    parser->setParserDelegate(&second);
    parser->parse();
    EXPECT_EQ(second.trace(), "S|X1:Unable to open file for reading");
}

namespace {

// A device that delivers some bytes, then fails or throws.
class BrokenDevice : public QIODevice
{
public:
    // Hands out the good bytes, then fails on the next read.
    BrokenDevice(QByteArray good, bool throws) : m_good(std::move(good)), m_throws(throws) {}

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Once the good bytes are gone, each read throws or reports -1 with an error string.
        if (m_good.isEmpty()) {
            if (m_throws)
                throw std::runtime_error("disk vanished");
            setErrorString("device broke");
            return -1;
        }
        // Copies at most maxSize bytes and removes what it hands out, so no byte is delivered
        // twice.
        const qint64 n = std::min<qint64>(maxSize, m_good.size());
        memcpy(data, m_good.constData(), n);
        m_good.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    bool isSequential() const override { return true; }
    // Never at its end, so the reader keeps asking until the failure comes.
    bool atEnd() const override { return false; }

private:
    QByteArray m_good;
    bool m_throws;
};

} // namespace

TEST(CSVReaderFailure, ReadFailureAndExceptionFinishTheOpenLineFirst)
{
    for (bool throws : {false, true}) {
        auto device = std::make_unique<BrokenDevice>("a,b\nc,d", throws);
        auto parser = BRTCSVParser::initWithStreamEncodingError(std::move(device), StringEncodings::UTF8, nullptr);
        ASSERT_TRUE(parser);
        CSVTrace::Recorder recorder;
        parser->setParserDelegate(&recorder);
        parser->parse();
        // A -1 read gives the reader's own reason, and the device's error string goes to the
        // underlying error; an exception's text is used for both.
        const QString reason = throws ? "disk vanished" : "Unable to read from input stream";
        EXPECT_EQ(recorder.trace(), "S|L1|F:a|F:b|E1|L2|F:c|F:d|E2|X1:" + reason);
        ASSERT_TRUE(parser->error() && parser->error()->underlyingError());
        EXPECT_EQ(parser->error()->underlyingError()->localizedDescription(),
                  throws ? "disk vanished" : "device broke");
        // A failing read is not counted as an encoding error.
        EXPECT_FALSE(parser->encodingErrorOccured());
    }
}

TEST(CSVReaderCancel, StopsAfterTheEventsDueAndRestartsFromLineOne)
{
    QByteArray text;
    // One hundred lines, r1,x to r100,x.
    for (int i = 1; i <= 100; ++i)
        text += "r" + QByteArray::number(i) + ",x\n";
    const QString path = TestSupport::writeScratchFile("hundred.csv", text);
    auto parser = BRTCSVParser::initWithContentsOfCSVFileEncodingError(path, StringEncodings::UTF8, nullptr);
    ASSERT_TRUE(parser);
    CSVTrace::Recorder first;
    first.onEvent = [](BRTCSVParser *p, const QString &event) {
        if (event == "E51")
            p->cancelParsing();
    };
    parser->setParserDelegate(&first);
    parser->parse();
    EXPECT_EQ(first.lineEndCount, 51u);
    EXPECT_TRUE(first.trace().endsWith("|L51|F:r51|F:x|E51|X3"));
    ASSERT_TRUE(parser->error());
    EXPECT_EQ(parser->error()->code(), 3);
    EXPECT_TRUE(parser->error()->localizedDescription().isEmpty());

    CSVTrace::Recorder second;
    second.onEvent = first.onEvent;
    parser->setParserDelegate(&second);
    parser->parse();
    EXPECT_EQ(second.trace(), first.trace());

    CSVTrace::Recorder third;
    parser->setParserDelegate(&third);
    parser->parse();
    // Without a cancel, all 100 lines are read and the error from the last parse is cleared.
    EXPECT_EQ(third.lineEndCount, 100u);
    EXPECT_TRUE(third.trace().startsWith("S|L1|F:r1|F:x|E1|"));
    EXPECT_FALSE(parser->error());
}

TEST(CSVReaderCancel, WhereTheCancelHappens)
{
    struct Case
    {
        const char *cancelAt;
        QString expected;
    };
    const Case cases[] = {
        {"S", "S|X3"},
        {"L1", "S|L1|X3"},
        {"F:b", "S|L1|F:a|F:b|E1|X3"},   // the line break in hand still ends the line
        {"F:a", "S|L1|F:a|X3"},
        {"F:c", "S|L1|F:a|F:b|E1|L2|F:c|E2|X3"},   // at the end of input too
    };
    for (const Case &c : cases) {
        auto parser = BRTCSVParser::initWithCSVStringEncodingError("a,b\nc", StringEncodings::UTF8, nullptr);
        CSVTrace::Recorder recorder;
        const QString at = c.cancelAt;
        recorder.onEvent = [at](BRTCSVParser *p, const QString &event) {
            if (event == at)
                p->cancelParsing();
        };
        parser->setParserDelegate(&recorder);
        parser->parse();
        EXPECT_EQ(recorder.trace(), c.expected) << c.cancelAt;
    }
}

TEST(CSVReaderRestart, ReaderWithoutAFileGivesAnEmptyDocumentTheSecondTime)
{
    auto parser = BRTCSVParser::initWithCSVStringEncodingError("a", StringEncodings::UTF8, nullptr);
    CSVTrace::Recorder first, second;
    parser->setParserDelegate(&first);
    parser->parse();
    parser->setParserDelegate(&second);
    parser->parse();
    EXPECT_EQ(first.trace(), "S|L1|F:a|E1|D");
    // A reader on a string has nothing left to read the second time, unlike a file reader, which
    // opens its file again.
    EXPECT_EQ(second.trace(), "S|D");
}

TEST(CSVReaderStrings, EncodesTheStringInTheGivenEncoding)
{
    for (StringEncoding encoding : {StringEncodings::UTF8, StringEncodings::UTF16, StringEncodings::UTF16LittleEndian,
                                    StringEncodings::UTF32, StringEncodings::ISOLatin1}) {
        // The string is put into each encoding and read back, so é must come out whole every time.
        auto parser = BRTCSVParser::initWithCSVStringEncodingError(QString::fromUtf8("é,b\n"), encoding, nullptr);
        ASSERT_TRUE(parser) << encoding;
        CSVTrace::Recorder recorder;
        parser->setParserDelegate(&recorder);
        parser->parse();
        EXPECT_EQ(recorder.trace(), QString::fromUtf8("S|L1|F:é|F:b|E1|D")) << encoding;
        // A reader built on a string has no file path.
        EXPECT_TRUE(parser->csvFile().isNull());
    }
}

TEST(CSVReaderLineEnd, FirstLineBreakOfTheInputDecides)
{
    struct Case
    {
        const char *input;
        quint64 chunkSize;
        BRTCSVLineEndType expected;
    };
    // With chunk size 2, "a\r" is one piece, so the CR stands alone and CR is reported.
    // "a\rb\"\nc\"" reports CR LF because an LF comes later in the same piece; with no line break
    // at all the result is NotFound.
    const Case cases[] = {
        {"a\nb", 16384, BRTCSVLineEndLF},
        {"a\rb", 16384, BRTCSVLineEndCR},
        {"a\r\nb", 16384, BRTCSVLineEndCRLF},
        {"a\rb\"\nc\"", 16384, BRTCSVLineEndCRLF},   // any later LF of the same piece
        {"a\r\nb", 2, BRTCSVLineEndCR},              // CR ends one piece, LF starts the next
        {"abc", 16384, NotFound},
    };
    for (const Case &c : cases) {
        auto parser = CSVTrace::readerOnBytes(c.input);
        parser->setChunkSize(c.chunkSize);
        parser->parse();
        EXPECT_EQ(parser->detectedLineEnd(), c.expected) << c.input;
    }
}

TEST(CSVReaderAutodetect, LooksAtTheRawFirstLine)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        BRTCSVSeparatorType expected;
    };
    // The semicolon case shows that quotes are not honoured: the semicolon inside quotes is
    // reported. The UTF-16 bytes give NotFound even though a comma byte is among them.
    const Case cases[] = {
        {"empty", "", NotFound},
        {"no separator in the first line", "abc\nx,y", NotFound},
        {"comma", "ab,c;d", BRTCSVSeparatorComma},
        {"semicolon", "\"a;b\",c", BRTCSVSeparatorSemicolon},
        {"TAB", "a\tb", BRTCSVSeparatorTab},
        {"UTF-16 begins with a letter", QByteArray("a\0,\0", 4), NotFound},
    };
    for (const Case &c : cases) {
        const QString path = TestSupport::writeScratchFile("detect.csv", c.bytes);
        EXPECT_EQ(BRTCSVParser::autodetectSeparatorForCSVFile(path), c.expected) << c.name;
        EXPECT_EQ(BRTCSVParser::autodetectSeparatorForCSVData(c.bytes), c.expected) << c.name;
    }
    // Both forms look at the same number of bytes.
    const QByteArray late = QByteArray(BRTCSVParser::SeparatorDetectionLength, 'x') + ";";
    EXPECT_EQ(BRTCSVParser::autodetectSeparatorForCSVFile(TestSupport::writeScratchFile("late.csv", late)), NotFound);
    EXPECT_EQ(BRTCSVParser::autodetectSeparatorForCSVData(late), NotFound);
    EXPECT_EQ(BRTCSVParser::autodetectSeparatorForCSVData(late.mid(1)), BRTCSVSeparatorSemicolon);
    // A missing file gives NotFound and no error.
    EXPECT_EQ(BRTCSVParser::autodetectSeparatorForCSVFile(TestSupport::scratchDirectory() + "/none.csv"), NotFound);
}

TEST(CSVReaderLargeInput, LongFieldsAndUnclosedQuotes)
{
    // A 50 MiB field with a line break at offset 1000: quoted, that line break stays inside the
    // field.
    QByteArray field(50 * 1024 * 1024, 'x');
    field[1000] = '\n';
    // Keeps only field lengths, so that the 50 MiB text is not kept in a trace; last tells whether
    // the parse ended with D or X.
    struct LengthRecorder : BRTCSVParserDelegate
    {
        QList<qsizetype> lengths;
        QString last;
        void parserDidStartDocument(BRTCSVParser *, const QString &) override {}
        void parserDidStartLine(BRTCSVParser *, quint64) override {}
        void parserDidReadField(BRTCSVParser *, const QString &f) override { lengths << f.size(); }
        void parserDidEndLine(BRTCSVParser *, quint64) override {}
        void parserDidEndDocument(BRTCSVParser *, const QString &) override { last = "D"; }
        void parserDidFailWithError(BRTCSVParser *, const Error &) override { last = "X"; }
    };
    const std::pair<QByteArray, QList<qsizetype>> cases[] = {
        {"\"" + field + "\",b", {field.size(), 1}},
        {"a,\"" + field, {1, field.size() + 1}},   // unclosed: the quote stays
    };
    for (const auto &[input, lengths] : cases) {
        auto parser = CSVTrace::readerOnBytes(input);
        LengthRecorder recorder;
        parser->setParserDelegate(&recorder);
        parser->parse();
        EXPECT_EQ(recorder.last, "D");
        EXPECT_EQ(recorder.lengths, lengths);
    }
}

TEST(CSVReaderCancel, BadBytesAlreadyMetAreFlaggedEvenAfterACancel)
{
    // A preview that stops after its first rows still learns that the
    // encoding does not fit the bytes read so far.
    auto parser = CSVTrace::readerOnBytes("a\nb\n\xFF");
    CSVTrace::Recorder recorder;
    recorder.onEvent = [](BRTCSVParser *p, const QString &event) {
        if (event == "E1")
            p->cancelParsing();
    };
    parser->setParserDelegate(&recorder);
    parser->parse();
    EXPECT_EQ(recorder.trace(), "S|L1|F:a|E1|X3");
    EXPECT_TRUE(parser->encodingErrorOccured());
    // The cancel decides the error code (3), while the encoding flag still reports the bad byte
    // already read.
    EXPECT_EQ(parser->error()->code(), 3);
}
