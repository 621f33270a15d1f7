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

    // UTF-8 only, for readers that work on the bytes themselves and read
    // into their own buffer. A piece goes in two steps: first the bytes of
    // the character the last piece cut off are put in front of it (`out` has
    // room for 3; answers how many), then validateInPlace() answers in
    // `valid` how many bytes at the start of the whole are complete,
    // well-formed characters; a character cut off at the end is held again.
    qsizetype takeHeldBytes(char *out);
    Status validateInPlace(const char *bytes, qsizetype size, qsizetype &valid);
    bool isUtf8() const { return m_utf8; }

    // The input has ended: anything still held is an incomplete character.
    Status finish(QString &out);

    // Appends the UTF-16 form of `size` bytes of well-formed UTF-8 that end
    // on a character boundary (as validateInPlace() passes them).
    static void appendValidUtf8(const char *bytes, qsizetype size, QString &out);
    // The same into `out`, which has room for `size` units; answers the
    // number of units written.
    static qsizetype decodeValidUtf8(const char *bytes, qsizetype size, char16_t *out);

private:
    Status convert(const char *bytes, qsizetype size, bool flush, QString &out);
    Status decodeUtf8(const char *bytes, qsizetype size, QString &out);
    // Length of the well-formed prefix of whole characters of `bytes`, with
    // what stopped it; keeps a cut-off character in m_pendingBytes.
    qsizetype validPrefix(const char *bytes, qsizetype size, Status &status);

    UConverter *m_converter = nullptr;
    bool m_utf8 = false;          // UTF-8 is decoded here: the bulk of all files, and ICU is slow at it
    QByteArray m_pendingBytes;    // UTF-8 only: the start of a character cut by the end of a piece
    bool m_failed = false;
};
