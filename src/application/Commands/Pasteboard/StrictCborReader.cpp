/*
 * Carries out the checked reads declared in the header, all built on readHead, which splits an
 * item's first byte into its major type and additional information and reads the big-endian
 * argument that follows. The container, text and number reads then check the head's type and
 * compare its argument with the bytes left before moving on. Every refusal goes through fail(), so
 * the first one sticks and the later reads stop at once.
 */
#include "tabwright/application/Commands/Pasteboard/StrictCborReader.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr quint8 kIndefinite = 31;
constexpr quint8 kBreak = 0xff;
// Additional information of the floats among the simple values.
constexpr quint8 kHalfFloat = 25;
constexpr quint8 kSingleFloat = 26;
constexpr quint8 kDoubleFloat = 27;

// Converts IEEE half-precision bits by hand. For example 0x3C00 has exponent 15 and mantissa 0, so
// the normal branch gives ldexp(0x400, -10) = 1.0, while 0x0001 takes the subnormal branch and
// gives 2^-24.
double doubleOfHalf(quint16 bits)
{
    const int exponent = (bits >> 10) & 0x1f;
    const int mantissa = bits & 0x3ff;
    double value;
    if (exponent == 0)
        value = std::ldexp(mantissa, -24);
    else if (exponent == 0x1f)
        value = mantissa ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    else
        value = std::ldexp(mantissa + 0x400, exponent - 25);
    return bits & 0x8000 ? -value : value;
}

} // namespace

// The offset is clamped into [0, size], so an offset out of range starts reading at the first or
// the last byte and never outside the data.
StrictCborReader::StrictCborReader(QByteArrayView data, qsizetype offset)
    : m_begin(data.data())
    , m_next(data.data() + std::clamp<qsizetype>(offset, 0, data.size()))
    , m_end(data.data() + data.size())
{
}

bool StrictCborReader::readHead(Head &head)
{
    // Having no byte left and an earlier failure are both refused here, so a stuck failure also
    // stops every later head.
    if (!m_ok || m_next == m_end)
        return fail();
    const quint8 initial = quint8(*m_next++);
    head.major = initial >> 5;
    head.info = initial & 0x1f;
    head.indefinite = false;
    if (head.info < 24) {
        head.argument = head.info;
        return true;
    }
    if (head.info <= 27) {
        // Info 24 to 27 means 1, 2, 4 or 8 argument bytes; for example 0x19 0x01 0x00 has info 25,
        // two bytes and argument 256.
        const qsizetype bytes = qsizetype(1) << (head.info - 24);
        if (remaining() < bytes)
            return fail();
        head.argument = 0;
        for (qsizetype i = 0; i < bytes; ++i)
            head.argument = head.argument << 8 | quint8(m_next[i]);
        m_next += bytes;
        return true;
    }
    // Only strings and containers may be of indefinite length; a break
    // outside one, and the reserved values 28-30, are errors.
    if (head.info == kIndefinite && head.major >= 2 && head.major <= MapType) {
        head.indefinite = true;
        return true;
    }
    return fail();
}

bool StrictCborReader::enterContainer(MajorType type, Container &container)
{
    Head head;
    if (!readHead(head) || head.major != type)
        return fail();
    if (head.indefinite) {
        container.remaining = -1;
        return true;
    }
    // Every item takes at least one byte.
    const quint64 bytesPerEntry = type == MapType ? 2 : 1;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow. A map claiming
    // 10 pairs with 15 bytes left fails because 10 > 15 / 2 = 7.
    if (head.argument > quint64(remaining()) / bytesPerEntry)
        return fail();
    container.remaining = qint64(head.argument);
    return true;
}

bool StrictCborReader::nextEntryOrEnd(Container &container)
{
    if (!m_ok)
        return false;
    if (container.remaining >= 0) {
        if (container.remaining == 0)
            return false;
        --container.remaining;
        return true;
    }
    if (m_next == m_end)
        return fail();
    // The byte is only peeked at: unless it is a break, it belongs to the entry, which the caller
    // reads next.
    if (quint8(*m_next) != kBreak)
        return true;
    ++m_next;
    // Setting the count to zero makes any later call answer false without reading past the
    // container.
    container.remaining = 0;
    return false;
}

bool StrictCborReader::readAnyText(QByteArrayView &text)
{
    Head head;
    if (!readHead(head) || head.major != TextType)
        return fail();
    if (!head.indefinite) {
        if (head.argument > quint64(remaining()))
            return fail();
        text = QByteArrayView(m_next, qsizetype(head.argument));
        m_next += head.argument;
        return true;
    }
    // Chunks: definite text strings up to a break. Together they are no
    // longer than the data, so neither is the buffer.
    m_chunks.truncate(0);
    for (;;) {
        if (m_next == m_end)
            return fail();
        if (quint8(*m_next) == kBreak) {
            ++m_next;
            // The answer views the reader's own buffer, which the next string sent in chunks
            // overwrites.
            text = m_chunks;
            return true;
        }
        Head chunk;
        // A chunk must itself be a definite text string, so nested indefinite chunks and chunks of
        // another type are refused.
        if (!readHead(chunk) || chunk.major != TextType || chunk.indefinite || chunk.argument > quint64(remaining()))
            return fail();
        m_chunks.append(m_next, qsizetype(chunk.argument));
        m_next += chunk.argument;
    }
}

bool StrictCborReader::readDouble(double &value)
{
    Head head;
    if (!readHead(head))
        return false;
    if (head.major == UnsignedType) {
        // Integers above 2^53 are rounded by this conversion.
        value = double(head.argument);
        return true;
    }
    if (head.major != SimpleType)
        return fail();
    switch (head.info) {
    case kHalfFloat:
        value = doubleOfHalf(quint16(head.argument));
        return true;
    case kSingleFloat:
        value = std::bit_cast<float>(quint32(head.argument));
        return true;
    case kDoubleFloat:
        value = std::bit_cast<double>(head.argument);
        return true;
    // Other simple values, such as false, true and null, are not numbers here and are refused.
    default:
        return fail();
    }
}

bool StrictCborReader::readUnsigned(quint64 &value)
{
    Head head;
    if (!readHead(head) || head.major != UnsignedType)
        return fail();
    value = head.argument;
    return true;
}
