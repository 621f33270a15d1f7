// The field text buffer, and the reader handing long fields over in it: a
// delegate that takes the buffers sees the same events as one that reads
// views.
#include "tabwright/FoundationExtensions/CSV/BRTCSVTextBuffer.h"

#include "CSVTrace.h"
#include "tabwright/platform/StringEncodings.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace tabwright;

namespace {

BRTCSVTextBuffer bufferOf(const QString &text)
{
    BRTCSVTextBuffer buffer;
    buffer.append(QStringView(text));
    return buffer;
}

// Records as CSVTrace::Recorder does, but takes every buffer handed to it
// and reads the field from what it took.
class TakingRecorder : public CSVTrace::Recorder
{
public:
    int taken = 0;
    void parserDidReadFieldBuffer(BRTCSVParser *parser, BRTCSVTextBuffer &field) override
    {
        const BRTCSVTextBuffer kept = std::move(field);
        ++taken;
        parserDidReadField(parser, kept.view().toString());
    }
};

} // namespace

TEST(CSVTextBuffer, EditsAtBothEnds)
{
    BRTCSVTextBuffer buffer = bufferOf("\"quoted\"");
    buffer.dropFront(1);
    buffer.truncate(buffer.size() - 1);
    EXPECT_EQ(buffer.view(), u"quoted");
    buffer.prepend(u"x");   // into the room dropped at the front
    EXPECT_EQ(buffer.view(), u"xquoted");
    buffer.prepend(u"longer than any room: ");
    EXPECT_EQ(buffer.view(), u"longer than any room: xquoted");
    buffer.append(u'!');
    EXPECT_EQ(buffer.back(), u'!');

    BRTCSVTextBuffer moved = std::move(buffer);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(moved.view(), u"longer than any room: xquoted!");
    moved.clear();
    EXPECT_TRUE(moved.isEmpty());
    moved.append(u"again");
    EXPECT_EQ(moved.view(), u"again");
}

TEST(CSVTextBuffer, ReleasedMemoryHoldsTheTextBehindTheHeader)
{
    const QString text = QString(100000, u'a') + QStringLiteral("end");
    struct Case
    {
        qsizetype dropped;   // units dropped from the front first
        size_t header;       // bytes asked for before the text
    };
    for (const Case &c : {Case{0, 24}, Case{0, 0}, Case{2, 4}, Case{40, 24}, Case{1, 2}}) {
        BRTCSVTextBuffer buffer = bufferOf(text);
        buffer.dropFront(c.dropped);
        const QStringView expected = QStringView(text).mid(c.dropped);
        char *memory = static_cast<char *>(buffer.releaseInto(c.header));
        EXPECT_EQ(QStringView(reinterpret_cast<const QChar *>(memory + c.header), expected.size()), expected)
            << c.dropped << " " << c.header;
        EXPECT_TRUE(buffer.isEmpty());
        std::memset(memory, 0, c.header);   // the header is the caller's
        std::free(memory);
    }
    // An empty buffer gives memory for the header alone.
    BRTCSVTextBuffer empty;
    void *header = empty.releaseInto(16);
    ASSERT_NE(header, nullptr);
    std::free(header);
}

TEST(CSVReaderLongFields, ATakenBufferHoldsWhatAViewShows)
{
    // Long fields that span many reads go through the reader's own buffer:
    // quoted with doubled quotes and line breaks, trimmed, unclosed, after
    // and before other fields, and in an encoding read through the decoder.
    const QByteArray longText(12000, 'x');   // past what the reader looks ahead
    struct Case
    {
        QByteArray bytes;
        CSVTrace::Options options;
    };
    CSVTrace::Options trimmed;
    trimmed.trimSpaces = true;
    CSVTrace::Options latin1;
    latin1.encoding = StringEncodings::ISOLatin1;
    const Case cases[] = {
        {"a,\"" + longText + "\"\"" + longText + "\",b\n", {}},
        {"\"" + longText + "\nsecond line\"\r\nnext\n", {}},
        {"  " + longText + "\\,  ,\"" + longText + "\"  \n", trimmed},
        {"first,\"" + longText + "\"\"\n", {}},
        {"\"" + longText + "\xE9\"\",x\n\"" + longText, latin1},
    };
    for (const Case &c : cases) {
        for (const quint64 chunk : {7u, 64u, 16384u}) {
            CSVTrace::Options options = c.options;
            options.chunkSize = chunk;
            const QString viewed = CSVTrace::parseBytes(c.bytes, options);

            auto parser = CSVTrace::readerOnBytes(c.bytes, options.encoding);
            ASSERT_TRUE(parser);
            TakingRecorder taking;
            parser->setTrimSpaces(options.trimSpaces);
            parser->setChunkSize(chunk);
            parser->setParserDelegate(&taking);
            parser->parse();
            EXPECT_EQ(taking.trace(), viewed) << c.bytes.left(20).toStdString() << "... chunk " << chunk;
            if (chunk < 100)
                EXPECT_GT(taking.taken, 0) << c.bytes.left(20).toStdString() << "... chunk " << chunk;
        }
    }
}
