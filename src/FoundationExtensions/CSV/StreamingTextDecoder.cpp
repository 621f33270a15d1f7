#include "tabwright/FoundationExtensions/CSV/StreamingTextDecoder.h"

#include "tabwright/FoundationExtensions/Encodings/Utf8Sequence.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

StreamingTextDecoder::StreamingTextDecoder(const QByteArray &icuConverter)
{
    if (icuConverter.isEmpty())
        return;
    if (icuConverter == "UTF-8") {
        m_utf8 = true;
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    m_converter = ucnv_open(icuConverter.constData(), &status);
    if (U_FAILURE(status)) {
        m_converter = nullptr;
        return;
    }
    // Stop at the first bad sequence instead of substituting U+FFFD: bad
    // bytes must surface as an error, never as quietly altered text.
    ucnv_setToUCallBack(m_converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
}

StreamingTextDecoder::~StreamingTextDecoder()
{
    if (m_converter)
        ucnv_close(m_converter);
}

StreamingTextDecoder::Status StreamingTextDecoder::decode(const char *bytes, qsizetype size,
                                                          QString &out)
{
    return convert(bytes, size, false, out);
}

StreamingTextDecoder::Status StreamingTextDecoder::finish(QString &out)
{
    return convert(nullptr, 0, true, out);
}

StreamingTextDecoder::Status StreamingTextDecoder::convert(const char *bytes, qsizetype size,
                                                           bool flush, QString &out)
{
    if (m_failed)
        return Status::Invalid;
    if (m_utf8) {
        if (!flush)
            return decodeUtf8(bytes, size, out);
        m_failed = !m_pendingBytes.isEmpty();
        return m_failed ? Status::Truncated : Status::Decoded;
    }
    if (!m_converter) {
        if (size == 0)
            return Status::Decoded;
        m_failed = true;
        return Status::Invalid;
    }

    const char *source = bytes;
    const char *sourceLimit = bytes + size;
    qsizetype room = size + 32;
    for (;;) {
        // Decode straight into the tail of `out`, then cut it back to what
        // was written.
        const qsizetype used = out.size();
        if (out.capacity() < used + room)
            out.reserve(std::max(used + room, out.capacity() * 2));
        out.resize(used + room);
        auto *target = reinterpret_cast<UChar *>(out.data()) + used;
        UChar *const targetStart = target;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(m_converter, &target, targetStart + room, &source, sourceLimit, nullptr,
                       flush, &status);
        out.resize(used + (target - targetStart));
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            room *= 2;
            continue;
        }
        if (status == U_TRUNCATED_CHAR_FOUND) {
            m_failed = true;
            return Status::Truncated;
        }
        if (U_FAILURE(status)) {
            m_failed = true;
            return Status::Invalid;
        }
        return Status::Decoded;
    }
}

StreamingTextDecoder::Status StreamingTextDecoder::decodeUtf8(const char *bytes, qsizetype size,
                                                              QString &out)
{
    QByteArray joined;
    if (!m_pendingBytes.isEmpty()) {
        joined = m_pendingBytes + QByteArray::fromRawData(bytes, size);
        m_pendingBytes.clear();
        bytes = joined.constData();
        size = joined.size();
    }
    Status status = Status::Decoded;
    const qsizetype valid = validPrefix(bytes, size, status);
    appendValidUtf8(bytes, valid, out);
    return status;
}

qsizetype StreamingTextDecoder::takeHeldBytes(char *out)
{
    const qsizetype count = m_pendingBytes.size();
    std::copy_n(m_pendingBytes.constData(), count, out);
    m_pendingBytes.clear();
    return count;
}

StreamingTextDecoder::Status StreamingTextDecoder::validateInPlace(const char *bytes, qsizetype size,
                                                                   qsizetype &valid)
{
    valid = 0;
    if (m_failed)
        return Status::Invalid;
    Status status = Status::Decoded;
    valid = validPrefix(bytes, size, status);
    return status;
}

namespace {

#if defined(__SSE2__)
// Whether the 64 bytes at `s` are ASCII, continuation bytes and the first
// bytes of two- and three-byte characters other than C0, C1, E0 and ED (the
// first bytes whose next byte has narrower bounds), each first byte followed
// by exactly its continuation bytes. `carry` marks the bytes at the block's
// start (bits 0 and 1) that end a character begun before it, and takes those
// of the next block. False, leaving `carry`, for any other block: the
// caller checks it one character at a time. Most text with characters
// beyond ASCII (Latin, Greek, Cyrillic, CJK) is made of such blocks; taken
// whole, they spare a mispredicted branch at each change of length.
bool isCommonWellFormedBlock(const uchar *s, quint32 &carry)
{
    const auto equal = [](__m128i bytes, int keep, int value) {
        return _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(char(keep))), _mm_set1_epi8(char(value)));
    };
    quint64 nonAscii = 0;
    quint64 continuation = 0;
    quint64 twoByte = 0;
    quint64 threeByte = 0;
    quint64 narrow = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16 * part));
        const auto bits = [part](__m128i matches) { return quint64(unsigned(_mm_movemask_epi8(matches))) << (16 * part); };
        nonAscii |= bits(bytes);
        continuation |= bits(equal(bytes, 0xC0, 0x80));
        twoByte |= bits(equal(bytes, 0xE0, 0xC0));
        threeByte |= bits(equal(bytes, 0xF0, 0xE0));
        narrow |= bits(_mm_or_si128(equal(bytes, 0xFE, 0xC0),
                                    _mm_or_si128(equal(bytes, 0xFF, 0xE0), equal(bytes, 0xFF, 0xED))));
    }
    const quint64 required = carry | (twoByte << 1) | (threeByte << 1) | (threeByte << 2);
    const quint64 others = nonAscii & ~(continuation | twoByte | threeByte);
    if (narrow | others | (required ^ continuation))
        return false;
    carry = quint32((twoByte >> 63) | (threeByte >> 63) | ((threeByte >> 62) & 1)) | quint32(threeByte >> 63) << 1;
    return true;
}
#endif

} // namespace

qsizetype StreamingTextDecoder::validPrefix(const char *bytes, qsizetype size, Status &status)
{
    const auto *s = reinterpret_cast<const uchar *>(bytes);
    qsizetype i = 0;
    status = Status::Decoded;
    for (;;) {
        // Whole blocks while they are common text; `i` stays where the last
        // character checked ends.
        qsizetype checkedTo = i;
#if defined(__SSE2__)
        quint32 carry = 0;
        for (qsizetype block = i; block + 64 <= size; block += 64) {
            if (carry == 0) {
                const auto *parts = reinterpret_cast<const __m128i *>(s + block);
                const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(parts), _mm_loadu_si128(parts + 1)),
                                                 _mm_or_si128(_mm_loadu_si128(parts + 2), _mm_loadu_si128(parts + 3)));
                if (_mm_movemask_epi8(any) == 0) {
                    i = checkedTo = block + 64;
                    continue;
                }
            }
            if (!isCommonWellFormedBlock(s + block, carry))
                break;
            checkedTo = block + 64;
            // Where the character that the next block ends begins.
            i = carry == 0 ? checkedTo : checkedTo - (s[checkedTo - 1] >= 0xC0 ? 1 : 2);
        }
#endif
        // Then one character at a time, to the end of the block the
        // blocks stopped at.
        const qsizetype limit = std::min(size, checkedTo + 64);
        while (i < limit) {
            if (s[i] < 0x80) {
                ++i;
                continue;
            }
            const int length = size - i >= 4 ? Utf8Sequence::lengthWithRoom(s + i) : Utf8Sequence::length(s + i, size - i);
            if (length == 0) {
                m_pendingBytes = QByteArray(bytes + i, size - i);
                return i;
            }
            if (length < 0) {
                m_failed = true;
                status = Status::Invalid;
                return i;
            }
            i += length;
        }
        if (i >= size)
            return i;
    }
}

void StreamingTextDecoder::appendValidUtf8(const char *bytes, qsizetype size, QString &out)
{
    const qsizetype used = out.size();
    if (out.capacity() < used + size)
        out.reserve(std::max(used + size, out.capacity() * 2));
    out.resize(used + size);   // never more units than bytes
    const qsizetype written = decodeValidUtf8(bytes, size, reinterpret_cast<char16_t *>(out.data()) + used);
    out.resize(used + written);
}

qsizetype StreamingTextDecoder::decodeValidUtf8(const char *bytes, qsizetype size, char16_t *out)
{
    const auto *s = reinterpret_cast<const uchar *>(bytes);
    char16_t *target = out;
    qsizetype i = 0;
    while (i < size) {
#if defined(__SSE2__)
        // ASCII sixteen or eight bytes at a time. A step widens all of its
        // bytes and keeps the units before the first non-ASCII one: `out`
        // has room for them all, as it has for a unit per byte.
        const __m128i zero = _mm_setzero_si128();
        if (i + 16 <= size) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target + 8), _mm_unpackhi_epi8(chunk, zero));
            const unsigned high = unsigned(_mm_movemask_epi8(chunk));
            const int ascii = high ? std::countr_zero(high) : 16;
            target += ascii;
            i += ascii;
            if (!high)
                continue;
        } else if (i + 8 <= size) {
            const __m128i chunk = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target), _mm_unpacklo_epi8(chunk, zero));
            const unsigned high = unsigned(_mm_movemask_epi8(chunk)) & 0xFF;
            const int ascii = high ? std::countr_zero(high) : 8;
            target += ascii;
            i += ascii;
            if (!high)
                continue;
        }
#endif
        const uchar lead = s[i];
        if (lead < 0x80) {
            *target++ = lead;
            ++i;
            continue;
        }
        // Characters of one length come in runs (a word of Greek, Cyrillic
        // or Chinese): each run in a loop of its own.
        if (lead < 0xE0) {
#if defined(__SSE2__)
            // Eight two-byte characters at a time.
            const __m128i form = _mm_set1_epi16(short(0xC0E0));
            const __m128i expected = _mm_set1_epi16(short(0x80C0));
            while (i + 16 <= size) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(chunk, form), expected)) != 0xFFFF)
                    break;
                const __m128i high = _mm_slli_epi16(_mm_and_si128(chunk, _mm_set1_epi16(0x1F)), 6);
                const __m128i low = _mm_and_si128(_mm_srli_epi16(chunk, 8), _mm_set1_epi16(0x3F));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(target), _mm_or_si128(high, low));
                target += 8;
                i += 16;
            }
#endif
            while (i < size && (s[i] & 0xE0) == 0xC0) {
                *target++ = char16_t(((s[i] & 0x1F) << 6) | (s[i + 1] & 0x3F));
                i += 2;
            }
            continue;
        }
        if (lead < 0xF0) {
            do {
                *target++ = char16_t(((s[i] & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
                i += 3;
            } while (i < size && (s[i] & 0xF0) == 0xE0);
            continue;
        }
        // Four bytes: a pair of surrogates.
        char32_t codePoint = lead & 0x07;
        for (int k = 1; k < 4; ++k)
            codePoint = (codePoint << 6) | (s[i + k] & 0x3F);
        *target++ = QChar::highSurrogate(codePoint);
        *target++ = QChar::lowSurrogate(codePoint);
        i += 4;
    }
    return target - out;
}
