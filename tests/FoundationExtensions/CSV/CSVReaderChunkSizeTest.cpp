#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/platform/StringEncodings.h"

#include <QIODevice>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// `size` bytes of 'a' made as they are read, so a large input costs no
// memory of its own.
class GeneratedBytes : public QIODevice
{
public:
    explicit GeneratedBytes(qint64 size) : m_size(size) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_size - m_at);
        std::memset(data, 'a', size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_size;
    qint64 m_at = 0;
};

// Notes the bytes of the first read and stops the parse after it.
struct FirstRead : BRTCSVReadObserver
{
    qint64 bytes = -1;
    bool parserShouldStop() override { return bytes >= 0; }
    void parserDidReadBytes(qint64 count) override
    {
        if (bytes < 0)
            bytes = count;
    }
};

} // namespace

// One read asks for chunkSize bytes, however many that is, and holds only
// those the input has.
TEST(CSVReaderChunkSize, OneReadTakesAsManyBytesAsAsked)
{
    constexpr qint64 large = (qint64(1) << 26) + 10;
    const struct
    {
        qint64 input;
        quint64 chunkSize;
        qint64 firstRead;
    } cases[] = {
        {large, quint64(1) << 27, large},          // past 64 MiB
        {large, quint64(1) << 26, qint64(1) << 26}, // exactly as asked
        {100, quint64(1) << 40, 100},               // a terabyte asked of 100 bytes
        {100, ~quint64(0), 100},
        {100, 7, 7},
        {100, 0, 1},                                 // at least one byte, or it never ends
    };
    for (const auto &c : cases) {
        auto parser = BRTCSVParser::initWithStreamEncodingError(std::make_unique<GeneratedBytes>(c.input),
                                                                StringEncodings::UTF8, nullptr);
        ASSERT_TRUE(parser);
        parser->setChunkSize(c.chunkSize);
        FirstRead observer;
        parser->setReadObserver(&observer);
        parser->parse();
        EXPECT_EQ(observer.bytes, c.firstRead) << c.input << " " << c.chunkSize;
    }
}
