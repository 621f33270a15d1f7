// Reads CBOR items (RFC 8949) from bytes that came from outside, one item
// at a time, checking each as it goes: heads that fit in the bytes left,
// container counts no larger than the bytes left could hold, strings no
// longer than the bytes left, chunks of an indefinite string of its own
// major type. Anything else (tags, reserved heads, a stray break, a wrong
// type) fails; the first failure sticks and every later read answers false.
// A value over bytes owned by the caller, which must outlive it.
//
// Text comes back as a view of the UTF-8 bytes in place; only a string sent
// in chunks is gathered into a buffer of the reader's. Nothing read from the
// data decides an allocation beyond the bytes that are there.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class StrictCborReader
{
public:
    // Entries left in a container being read: a count, or -1 until a break
    // for a container of indefinite length.
    struct Container
    {
        qint64 remaining = 0;
    };

    explicit StrictCborReader(QByteArrayView data, qsizetype offset = 0);

    bool ok() const { return m_ok; }
    // Marks the data as refused; answers false for `return reader.fail();`.
    bool fail()
    {
        m_ok = false;
        return false;
    }
    // The same for data that is well formed but holds more than is taken.
    bool failForSize()
    {
        m_tooLarge = m_ok;
        return fail();
    }
    // The first failure was one of size.
    bool refusedForSize() const { return m_tooLarge; }
    qsizetype offset() const { return m_next - m_begin; }
    bool isAtEnd() const { return m_ok && m_next == m_end; }

    // Enters an array (entries are items) or a map (entries are key and
    // value pairs).
    bool enterArray(Container &container) { return enterContainer(ArrayType, container); }
    bool enterMap(Container &container) { return enterContainer(MapType, container); }
    // Whether `container` holds another entry; at its end, steps past the
    // break of an indefinite container. False also after a failure, so
    // callers check ok() after the loop.
    bool nextEntry(Container &container)
    {
        if (m_ok && container.remaining > 0) {
            --container.remaining;
            return true;
        }
        return nextEntryOrEnd(container);
    }

    // The UTF-8 bytes of a text string (not checked for validity; the
    // caller decodes them). Valid until the next read.
    bool readText(QByteArrayView &text)
    {
        // Most fields: a text string of fewer than 24 bytes, its length in
        // its one-byte head.
        if (m_ok && m_next != m_end) {
            const quint8 initial = quint8(*m_next);
            const qsizetype length = qsizetype(initial) - kShortTextHead;
            if (length >= 0 && length < 24 && length < remaining()) {
                text = QByteArrayView(m_next + 1, length);
                m_next += 1 + length;
                return true;
            }
        }
        return readAnyText(text);
    }
    // A number: an unsigned integer, or a half, single or double float.
    bool readDouble(double &value);
    bool readUnsigned(quint64 &value);

private:
    enum MajorType : quint8 { UnsignedType = 0, TextType = 3, ArrayType = 4, MapType = 5, SimpleType = 7 };
    struct Head
    {
        quint8 major = 0;
        quint8 info = 0; // the additional information: 24-27 carry an argument of 1-8 bytes
        quint64 argument = 0;
        bool indefinite = false;
    };

    // The head of a text string of length 0; up to 23 is added to it.
    static constexpr quint8 kShortTextHead = TextType << 5;

    bool readHead(Head &head);
    bool nextEntryOrEnd(Container &container);
    bool readAnyText(QByteArrayView &text);
    bool enterContainer(MajorType type, Container &container);
    qsizetype remaining() const { return m_end - m_next; }

    const char *m_begin;
    const char *m_next;
    const char *m_end;
    QByteArray m_chunks; // a string sent in chunks, gathered
    bool m_ok = true;
    bool m_tooLarge = false;
};
