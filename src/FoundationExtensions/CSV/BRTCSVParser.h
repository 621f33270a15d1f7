// The CSV reader: reads bytes from a device in chunks, decodes them and sends
// lines and fields to its delegate. States: configured, parsing (inside
// parse(), where the delimiter is locked), finished (the next parse starts
// over on the file). It owns its device; the delegate is borrowed.
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVParserDelegate.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVTypes.h"
#include "tabwright/platform/Error.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class StreamingTextDecoder;
struct UBreakIterator;

// Watches a parse from another thread: asked before each read of the
// device whether to stop, told how many bytes each read brought. Called on
// the parsing thread; one observer may watch several parses at once.
class BRTCSVReadObserver
{
public:
    virtual ~BRTCSVReadObserver() = default;
    virtual bool parserShouldStop() = 0;
    virtual void parserDidReadBytes(qint64 count) = 0;
    // The reading begins again at the start of the file (for example on one
    // thread after a read in pieces gave up): the bytes read so far count
    // no more.
    virtual void readingStartsOver() {}
};

class BRTCSVParser
{
public:
    // The separator found in the first line of raw bytes, or NotFound.
    static BRTCSVSeparatorType autodetectSeparatorForCSVFile(const QString &path);
    // The same for bytes already read; only the first
    // SeparatorDetectionLength of them count, as for a file.
    static BRTCSVSeparatorType autodetectSeparatorForCSVData(QByteArrayView data);
    static constexpr qsizetype SeparatorDetectionLength = 2048;

    // Each answers null, with code 1 "Unable to open file for reading" in
    // `error`, when the bytes cannot be opened.
    static std::unique_ptr<BRTCSVParser> initWithStreamEncodingError(std::unique_ptr<QIODevice> stream,
                                                                     StringEncoding encoding,
                                                                     Error *error);
    static std::unique_ptr<BRTCSVParser> initWithContentsOfCSVFileEncodingError(const QString &path,
                                                                                StringEncoding encoding,
                                                                                Error *error);
    static std::unique_ptr<BRTCSVParser> initWithCSVStringEncodingError(const QString &string,
                                                                        StringEncoding encoding,
                                                                        Error *error);
    ~BRTCSVParser();
    BRTCSVParser(const BRTCSVParser &) = delete;
    BRTCSVParser &operator=(const BRTCSVParser &) = delete;

    QString delimiter() const { return m_delimiter; }
    // Throws ProgrammerError during a parse and for a string that is not one
    // code unit, is a line break or begins with '#', '"' or '\'.
    void setDelimiter(const QString &delimiter);
    void setSeparatorType(BRTCSVSeparatorType separatorType);
    BRTCSVSeparatorType separatorType() const;

    // Whether a backslash escapes the character after it (the default, and
    // how files were always read here) or is an ordinary character, as in
    // files written the common way (RFC 4180). Throws ProgrammerError
    // during a parse.
    bool backslashEscapes() const { return m_backslashEscapes; }
    void setBackslashEscapes(bool backslashEscapes);

    void setEncoding(StringEncoding encoding);
    bool trimSpaces() const { return m_trimSpaces; }
    void setTrimSpaces(bool trimSpaces) { m_trimSpaces = trimSpaces; }
    quint64 chunkSize() const { return m_chunkSize; }
    void setChunkSize(quint64 chunkSize) { m_chunkSize = chunkSize; }
    BRTCSVParserDelegate *parserDelegate() const { return m_delegate; }
    void setParserDelegate(BRTCSVParserDelegate *delegate) { m_delegate = delegate; }

    // Runs the whole parse and sends every event before it returns.
    void parse();

    // Reading a UTF-8 file in pieces on several threads: the next parse
    // reads only bytes [begin, end) of the file, a piece cut right after a
    // line feed. A piece that begins past 0 starts as reading does right
    // after that line feed; one that is not `last` leaves its last line
    // open at its end (its events stop there) instead of finishing it.
    void setByteRange(qint64 begin, qint64 end, bool last);
    // After the parse of a piece that is not last: whether it ended in the
    // state it assumes at its start (after a line break that ended a line,
    // nothing pending, no failure), so that the next piece, read as if
    // from there, sent exactly the events reading on would have sent.
    bool endedAfterLineBreak() const { return m_endedAfterLineBreak; }
    // Called from inside an event: the events due for the character in hand
    // are still sent, then the failure with code 3.
    void cancelParsing();
    // An observer (borrowed) that may stop the parse from outside: the input
    // then ends at the next read, and the parse with the failure with code 3
    // (a line cut there is still sent).
    void setReadObserver(BRTCSVReadObserver *observer) { m_readObserver = observer; }

    // Why the last parse stopped early; empty after a complete parse.
    const std::optional<Error> &error() const { return m_error; }
    QString csvFile() const { return m_csvFile; }
    // Bytes of the last parse failed to decode: the parse ended with that
    // failure, or the delegate cancelled after the reader had met them.
    bool encodingErrorOccured() const { return m_encodingError; }
    BRTCSVLineEndType detectedLineEnd() const { return m_detectedLineEnd; }
    // Lines of the last parse that began with "#" and were skipped as
    // comments: they reach no delegate and no row.
    quint64 commentLineCount() const { return m_commentLineCount; }
    // Inside parserDidEndLine(): whether a field of the line that ends was
    // enclosed in quotes. A line read as one empty field is a blank line,
    // which documents drop, unless this holds: `""` alone on a line is a
    // row of one empty field.
    bool lineHadQuotedField() const { return m_lineHadQuotedField; }

private:
    enum class State { LineNotBegun, BetweenFields, InField, Comment, Cancelled };

    BRTCSVParser(std::unique_ptr<QIODevice> stream, StringEncoding encoding);

    void startOver();
    void resetParseState();
    void readByteOrderMark();
    void readNextChunk();
    qint64 readBytes(QByteArray &buffer, qsizetype at);
    void extractStringFromBytes(const char *bytes, qsizetype size);
    void readUtf8Bytes();
    void failInput(const Error &error);
    void failDecoding();
    template<typename Unit>
    void detectLineEnd(const Unit *piece, qsizetype size);
    void compactText();
    void compactBytes();
    void fillText(qsizetype wanted);
    bool textFinal() const;
    qsizetype characterEnd();
    qsizetype breakAfter(qsizetype limit);

    // Reading UTF-8 straight from the bytes.
    void runByteLoop();
    bool byteStep();
    bool simpleFieldsFromBytes();
    template<bool TrimSpaces>
    bool simpleFieldsFromBytesOf();
    bool beginLineForField();
    void sendWholeField(QStringView field, bool endsLine);
    char16_t *fieldTextOfSize(qsizetype size);
    static void widenField(const uchar *s, qsizetype length, qsizetype available, char16_t *out);
    void sendFieldText();
    bool beginFieldFromBytes(const uchar *s, qsizetype size);
    bool stepInFieldFromBytes(const uchar *s, qsizetype size);
    qsizetype scanFieldRun(const uchar *s, qsizetype from, qsizetype size);
    qsizetype nextSpecialByte(qsizetype from);
    // Of one 64-byte block: the bytes the steps must look at, and every
    // byte of a character beyond ASCII.
    struct ByteMasks
    {
        quint64 special = 0;
        quint64 nonAscii = 0;
    };
    ByteMasks byteMasks(qsizetype block) const;
    bool endsByteRun(char32_t codePoint) const;
    bool characterEndsByteRun(const uchar *s, qsizetype at, int &length) const;
    void openWindow();
    void extendWindow(qsizetype bytes);
    void closeWindow();

    void runParseLoop();
    // Whole fields from decoded text, found from a mask of the units that
    // matter in each block of 32.
    bool simpleFieldsFromText();
    template<bool TrimSpaces>
    bool simpleFieldsFromTextOf();
    quint32 textStopMask(const char16_t *text, qsizetype block, qsizetype size) const;
    bool beginPlainField();
    bool consumeFieldRun();
    bool finishFieldAtPlainBreak();
    bool previousFieldUnitIsQuote(qsizetype at) const;
    bool skipCommentText();
    void processNextCharacter();
    void beginCurrentLine();
    void beginCurrentField(qsizetype at);
    void finishCurrentField(qsizetype end);
    void finishCurrentLine();
    void finishOpenLine();
    void rebuildUnitClasses();
    void rebuildStopRanges();

    // Configuration, kept across parses.
    std::unique_ptr<QIODevice> m_stream;
    QString m_csvFile;
    StringEncoding m_fileEncoding;
    StringEncoding m_fileEncodingIntern;
    QString m_delimiter = QStringLiteral(",");
    char16_t m_delimiterCharacter = u',';
    quint64 m_chunkSize = 16384;
    bool m_trimSpaces = false;
    bool m_backslashEscapes = true;
    // The backslash while it escapes; else the quote, which every test for
    // an escape stands beside. Also in every lane of a vector, for the scans
    // of 16 bytes or 8 units at a time: loaded as a constant would be.
    char16_t m_escapeOrQuote = u'\\';
    alignas(16) std::array<uchar, 16> m_escapeOrQuoteBytes{};
    alignas(16) std::array<char16_t, 8> m_escapeOrQuoteUnits{};
    BRTCSVParserDelegate *m_delegate = nullptr;
    BRTCSVReadObserver *m_readObserver = nullptr;

    // Outcome of the last parse.
    std::optional<Error> m_error;
    bool m_encodingError = false;
    BRTCSVLineEndType m_detectedLineEnd = NotFound;
    bool m_hasStarted = false;
    bool m_needsRestart = false;

    // Input side: undecoded bytes wait inside the decoder; `m_text` holds
    // only text not yet parsed, from `m_pos` on, plus the open field.
    std::unique_ptr<StreamingTextDecoder> m_decoder;
    QByteArray m_sniffedBytes;
    QByteArray m_readBuffer;
    QString m_text;
    qsizetype m_pos = 0;
    bool m_endOfStreamReached = false;
    bool m_inputFinal = false;            // no more text will come
    std::optional<Error> m_inputError;    // read or decoding failure, reported after the text before it
    bool m_byteOrderMarkChecked = false;
    qint64 m_rangeBegin = 0;
    qint64 m_rangeEnd = -1;                 // -1: to the end of the device
    bool m_rangeIsLast = true;
    qint64 m_rangeLeft = 0;
    bool m_endedAfterLineBreak = false;
    UBreakIterator *m_breaker = nullptr;

    // UTF-8 input is parsed from the bytes: `m_bytes` holds well-formed whole
    // characters not parsed yet, from `m_bytePos` on. A character that needs
    // the general rule is decoded into `m_text` (the window, the bytes
    // [m_windowStart, m_windowEnd)) and handled there.
    bool m_byteMode = false;
    QByteArray m_bytes;
    qsizetype m_bytePos = 0;
    qsizetype m_windowStart = 0;
    qsizetype m_windowEnd = 0;
    // Which bytes of one 64-byte block of m_bytes the steps must look at.
    qsizetype m_maskBlock = -1;
    ByteMasks m_masks;
    // The first bytes beyond ASCII the masks mark: those of m_leadMayEndRun,
    // as a few values and the four-byte ones; too many of them mark all.
    static constexpr int kMaxMarkedLeads = 8;
    std::array<uchar, kMaxMarkedLeads> m_markedLeads{};
    int m_markedLeadCount = -1;   // -1: every first byte
    // The units beyond ASCII a scan for whole fields of decoded text stops
    // at (those that end a byte run and the surrogates), as ranges [first,
    // first + count); -1 when they make too many, and no field is taken so.
    struct UnitRange
    {
        char16_t first = 0;
        char16_t count = 0;
    };
    static constexpr int kMaxStopRanges = 12;
    std::array<UnitRange, kMaxStopRanges> m_stopRanges{};
    int m_stopRangeCount = -1;

    // The character machine.
    State m_state = State::LineNotBegun;
    quint64 m_currentLine = 0;
    quint64 m_commentLineCount = 0;
    bool m_balancedQuotes = true;
    bool m_balancedEscapes = true;
    bool m_previousIsLineBreak = false;
    qsizetype m_fieldBegin = 0;           // the open field is m_fieldSpill + m_text[m_fieldBegin, m_pos)
    // Reused field after field: the open field's text as far as it no longer
    // lies in m_text.
    BRTCSVTextBuffer m_fieldSpill;
    BRTCSVTextBuffer m_fieldText;         // the finished field handed to the delegate
    bool m_fieldHasQuotePair = false;     // two quotes met side by side in the open field
    bool m_lineHadQuotedField = false;    // a field of the open line was enclosed in quotes
    std::vector<quint8> m_unitClasses;   // per code unit: what the shortcuts may skip
    // Per first byte of a UTF-8 character: whether some character that
    // begins with it ends a byte run (most begin none, and are skipped
    // without being decoded).
    std::array<bool, 256> m_leadMayEndRun{};
};
