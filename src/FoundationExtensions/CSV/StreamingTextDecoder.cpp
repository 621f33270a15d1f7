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

qsizetype StreamingTextDecoder::validPrefix(const char *bytes, qsizetype size, Status &status)
{
    const auto *s = reinterpret_cast<const uchar *>(bytes);
    qsizetype i = 0;
    status = Status::Decoded;
    while (i < size) {
#if defined(__SSE2__)
        // ASCII 64 bytes at a time; a block of 16 that is not all ASCII
        // leads straight to its first non-ASCII byte.
        while (i + 64 <= size) {
            const auto *block = reinterpret_cast<const __m128i *>(s + i);
            const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                                             _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
            if (_mm_movemask_epi8(any) != 0)
                break;
            i += 64;
        }
        if (i + 16 <= size) {
            const unsigned high = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i))));
            if (high == 0) {
                i += 16;
                continue;
            }
            i += std::countr_zero(high);
        } else if (i == size) {
            break;
        }
#endif
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const int length = Utf8Sequence::length(s + i, size - i);
        if (length == 0) {
            m_pendingBytes = QByteArray(bytes + i, size - i);
            break;
        }
        if (length < 0) {
            m_failed = true;
            status = Status::Invalid;
            break;
        }
        i += length;
    }
    return i;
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
        // Sixteen ASCII bytes at a time.
        while (i + 16 <= size) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            if (_mm_movemask_epi8(chunk) != 0)
                break;
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(target + 8), _mm_unpackhi_epi8(chunk, zero));
            target += 16;
            i += 16;
        }
        if (i >= size)
            break;
#endif
        const uchar lead = s[i];
        if (lead < 0x80) {
            do
                *target++ = s[i++];
            while (i < size && s[i] < 0x80);
            continue;
        }
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t codePoint = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (s[i + k] & 0x3F);
        if (codePoint >= 0x10000) {
            *target++ = QChar::highSurrogate(codePoint);
            *target++ = QChar::lowSurrogate(codePoint);
        } else {
            *target++ = char16_t(codePoint);
        }
        i += length;
    }
    return target - out;
}
