// The CSV reader: reads bytes from a device in chunks, decodes them and sends
// lines and fields to its delegate. States: configured, parsing (inside
// parse(), where the delimiter is locked), finished (the next parse starts
// over on the file). It owns its device; the delegate is borrowed.
#pragma once

#include "BRTCSVParserDelegate.h"
#include "BRTCSVTypes.h"
#include "Error.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class StreamingTextDecoder;
struct UBreakIterator;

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

    void setEncoding(StringEncoding encoding);
    bool trimSpaces() const { return m_trimSpaces; }
    void setTrimSpaces(bool trimSpaces) { m_trimSpaces = trimSpaces; }
    quint64 chunkSize() const { return m_chunkSize; }
    void setChunkSize(quint64 chunkSize) { m_chunkSize = chunkSize; }
    BRTCSVParserDelegate *parserDelegate() const { return m_delegate; }
    void setParserDelegate(BRTCSVParserDelegate *delegate) { m_delegate = delegate; }

    // Runs the whole parse and sends every event before it returns.
    void parse();
    // Called from inside an event: the events due for the character in hand
    // are still sent, then the failure with code 3.
    void cancelParsing();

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

private:
    enum class State { LineNotBegun, BetweenFields, InField, Comment, Cancelled };

    BRTCSVParser(std::unique_ptr<QIODevice> stream, StringEncoding encoding);

    void startOver();
    void resetParseState();
    void readByteOrderMark();
    void readNextChunk();
    qint64 readBytes();
    void extractStringFromBytes(const char *bytes, qsizetype size);
    void failInput(const Error &error);
    void failDecoding();
    void detectLineEnd(qsizetype pieceStart);
    void compactText();
    void fillText(qsizetype wanted);
    qsizetype characterEnd();

    void runParseLoop();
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

    // Configuration, kept across parses.
    std::unique_ptr<QIODevice> m_stream;
    QString m_csvFile;
    StringEncoding m_fileEncoding;
    StringEncoding m_fileEncodingIntern;
    QString m_delimiter = QStringLiteral(",");
    char16_t m_delimiterCharacter = u',';
    quint64 m_chunkSize = 16384;
    bool m_trimSpaces = false;
    BRTCSVParserDelegate *m_delegate = nullptr;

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
    UBreakIterator *m_breaker = nullptr;
    bool m_breakerStale = true;

    // The character machine.
    State m_state = State::LineNotBegun;
    quint64 m_currentLine = 0;
    quint64 m_commentLineCount = 0;
    bool m_balancedQuotes = true;
    bool m_balancedEscapes = true;
    bool m_previousIsLineBreak = false;
    qsizetype m_fieldBegin = 0;           // the open field is m_fieldSpill + m_text[m_fieldBegin, m_pos)
    QString m_fieldSpill;
    QString m_fieldText;                  // the finished field handed to the delegate
    bool m_fieldHasQuotePair = false;     // two quotes met side by side in the open field
    std::vector<quint8> m_unitClasses;   // per code unit: what the shortcuts may skip
};
