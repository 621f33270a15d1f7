// Turns a byte stream into UTF-16 text piece by piece with one ICU converter.
// It keeps the bytes of a character that a piece cuts in two until the next
// piece and stops for good at the first sequence that does not decode.
// Owned by the CSV reader, one per parse.
#pragma once

#include <QByteArray>
#include <QString>

struct UConverter;

class StreamingTextDecoder
{
public:
    enum class Status {
        Decoded,    // every complete character went out
        Invalid,    // an illegal or unmappable sequence; the text before it went out
        Truncated,  // the input ended inside a character
    };

    // `icuConverter` empty or unknown gives a decoder that refuses any byte.
    explicit StreamingTextDecoder(const QByteArray &icuConverter);
    ~StreamingTextDecoder();
    StreamingTextDecoder(const StreamingTextDecoder &) = delete;
    StreamingTextDecoder &operator=(const StreamingTextDecoder &) = delete;

    // Appends the text of every complete character of `bytes` to `out`.
    Status decode(const char *bytes, qsizetype size, QString &out);

    // The input has ended: anything still held is an incomplete character.
    Status finish(QString &out);

private:
    Status convert(const char *bytes, qsizetype size, bool flush, QString &out);

    UConverter *m_converter = nullptr;
    bool m_failed = false;
};
