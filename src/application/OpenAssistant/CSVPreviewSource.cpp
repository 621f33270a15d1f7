#include "tabwright/application/OpenAssistant/CSVPreviewSource.h"

#include "tabwright/platform/StringEncodings.h"

#include <QFile>

#include <unicode/ucnv.h>

#include <memory>
#include <vector>

using namespace tabwright;

namespace {

// The number of bytes at the end of `bytes` that belong to a character the
// bytes do not finish, as the converter of `encoding` sees them. Stateful
// encodings are walked from the start, so the whole head is converted.
qsizetype incompleteTailLength(const QByteArray &bytes, StringEncoding encoding)
{
    const QByteArray converterName = StringEncodings::icuConverterName(encoding);
    if (converterName.isEmpty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(converterName.constData(), &status),
                                                                 &ucnv_close);
    if (U_FAILURE(status))
        return 0;
    std::vector<UChar> scratch(64 * 1024);
    const char *source = bytes.constData();
    const char *sourceLimit = source + bytes.size();
    while (source < sourceLimit) {
        UChar *target = scratch.data();
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, scratch.data() + scratch.size(), &source, sourceLimit,
                       nullptr, false, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
            return 0;
    }
    status = U_ZERO_ERROR;
    const int pending = ucnv_toUCountPending(converter.get(), &status);
    return U_SUCCESS(status) && pending > 0 ? qMin<qsizetype>(pending, bytes.size()) : 0;
}

} // namespace

CSVPreviewSource::CSVPreviewSource(const QString &path, qint64 byteLimit)
    : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_head = file.read(byteLimit);
    m_readable = true;
    // One byte more tells whether the file ends here without trusting size(),
    // which special files do not know.
    char probe;
    m_truncated = file.read(&probe, 1) == 1;
}

QByteArray CSVPreviewSource::headForEncoding(StringEncoding encoding) const
{
    if (!m_truncated)
        return m_head;
    return m_head.left(m_head.size() - incompleteTailLength(m_head, encoding));
}
