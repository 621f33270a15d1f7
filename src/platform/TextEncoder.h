// Converts UTF-16 text to the bytes of one text encoding over successive calls,
// without ever replacing a character: a character the encoding cannot hold
// stops the conversion. One encoder carries the state of one output stream
// (a byte-order mark is written once, at its start); the caller owns it.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>

struct UConverter;

namespace tabwright {


class TextEncoder
{
public:
    // An encoder for `encoding`; isValid() is false when the encoding table
    // has no converter for it.
    explicit TextEncoder(StringEncoding encoding);
    ~TextEncoder();
    TextEncoder(const TextEncoder &) = delete;
    TextEncoder &operator=(const TextEncoder &) = delete;

    bool isValid() const { return m_converter != nullptr; }
    StringEncoding encoding() const { return m_encoding; }

    // Appends the bytes of `text` to `out`. With `flush` the stream ends
    // here: pending state is written out and the next call starts a new
    // stream. Returns false when `text` holds a character the encoding
    // cannot represent (or a lone surrogate); `out` then keeps the bytes
    // before it and failedCharacter() names it.
    bool encode(QStringView text, QByteArray &out, bool flush = false);

    // The character that stopped the last failed encode(), as text.
    QString failedCharacter() const { return m_failedCharacter; }
    // Where that character starts in the text given to the failed encode().
    qsizetype failedPosition() const { return m_failedPosition; }

    // `character` as an error message names it: "the character “中”
    // (U+4E2D)", "an unpaired surrogate (U+D800)", or "a character" when
    // it is empty.
    static QString describeCharacter(const QString &character);

    // Forgets any stream state, so the next encode() starts a new stream.
    void reset();

private:
    struct ConverterCloser
    {
        void operator()(UConverter *converter) const;
    };

    StringEncoding m_encoding;
    std::unique_ptr<UConverter, ConverterCloser> m_converter;
    int m_maxBytesPerUnit = 4;
    QString m_failedCharacter;
    qsizetype m_failedPosition = -1;
};

} // namespace tabwright
