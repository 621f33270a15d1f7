#include "StreamingTextDecoder.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>

StreamingTextDecoder::StreamingTextDecoder(const QByteArray &icuConverter)
{
    if (icuConverter.isEmpty())
        return;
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
